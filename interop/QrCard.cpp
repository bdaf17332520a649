// The contact's QR card: the vCard writer's text, fitted to one code, and the code's modules and picture.
#include "interop/QrCard.h"

#include <qrencode.h>

#include <memory>

#include "interop/FieldMapping.h"
#include "interop/VCard.h"
#include "interop/ValueRules.h"

namespace interop {

namespace {

// The order whole fields leave a card too long for one code: the long free texts first, then the rest as the
// table has them. The name is what a phone files the contact under, so it always stays.
std::vector<size_t> LeaveOutOrder() {
  std::vector<size_t> order = {kOther, kAddress};
  for (const FieldMapping& m : kFieldMappings) {
    if (m.field != kName && m.field != kOther && m.field != kAddress && m.field != kPostalCode)
      order.push_back(m.field);
  }
  return order;
}

}  // namespace

QrCard QrCardOf(const Contact& c, size_t maxBytes) {
  CardOptions options;
  options.photo = false;
  options.fold = false;
  QrCard card;
  card.text = WriteVCard(c, nullptr, options);
  for (const size_t f : LeaveOutOrder()) {
    if (card.text.size() <= maxBytes) break;
    options.leftOut[f] = true;
    // Only what the card held is named (the writer trims all but 其他); 家庭地址 takes 邮政编码 with it, as one ADR.
    const auto held = [&c](size_t field) {
      return field == kOther ? !c.fields[field].empty() : !TrimValue(c.fields[field]).empty();
    };
    if (held(f)) card.leftOut.push_back(f);
    if (f == kAddress && held(kPostalCode)) card.leftOut.push_back(kPostalCode);
    card.text = WriteVCard(c, nullptr, options);
  }
  return card;
}

std::string LeftOutLabels(const std::vector<size_t>& fields) {
  std::string out;
  for (const size_t f : fields) {
    if (!out.empty()) out += "、";
    out += FieldLabel(f);
  }
  return out;
}

QrModules EncodeQr(std::string_view bytes) {
  QrModules m;
  if (bytes.empty() || bytes.size() > kQrMaxBytes) return m;
  struct Free {
    void operator()(QRcode* q) const { QRcode_free(q); }
  };
  // Version 0: the smallest version that holds the data. QRcode_encodeData writes byte mode only.
  const std::unique_ptr<QRcode, Free> q(
      QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.data()), 0,
                        QR_ECLEVEL_M));
  if (!q || q->width <= 0) return m;
  m.width = q->width;
  m.dark.resize(static_cast<size_t>(m.width) * m.width);
  for (size_t i = 0; i < m.dark.size(); ++i) m.dark[i] = (q->data[i] & 1) != 0;  // bit 0: dark (qrencode.h)
  return m;
}

picture::Image QrPicture(const QrModules& code, int moduleSize) {
  picture::Image image;
  if (code.width <= 0 || moduleSize <= 0) return image;
  const int side = (code.width + 2 * kQrQuietModules) * moduleSize;
  image.width = image.shownWidth = side;
  image.height = image.shownHeight = side;
  image.pixels.assign(static_cast<size_t>(side) * side, picture::Pixel{255, 255, 255, 255});
  for (int y = 0; y < code.width; ++y) {
    for (int x = 0; x < code.width; ++x) {
      if (!code.dark[static_cast<size_t>(y) * code.width + x]) continue;
      const int top = (y + kQrQuietModules) * moduleSize, left = (x + kQrQuietModules) * moduleSize;
      for (int py = top; py < top + moduleSize; ++py) {
        for (int px = left; px < left + moduleSize; ++px)
          image.pixels[static_cast<size_t>(py) * side + px] = picture::Pixel{0, 0, 0, 255};
      }
    }
  }
  return image;
}

}  // namespace interop
