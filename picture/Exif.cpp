// The EXIF orientation of a JPEG file: the Orientation tag (0x0112) of IFD0 in the first "Exif" APP1
// segment before the first scan. Every other tag is ignored; anything malformed means "as stored".
#include "picture/Exif.h"

#include <cstring>

#include "picture/Signature.h"

namespace picture {
namespace {

// Reads within [data, data + size) only; a read past the end gives false.
struct Tiff {
  const Byte* data;
  size_t size;
  bool bigEndian;

  bool U16(size_t at, uint16_t& v) const {
    if (at > size || size - at < 2) return false;
    v = bigEndian ? static_cast<uint16_t>(data[at] << 8 | data[at + 1])
                  : static_cast<uint16_t>(data[at] | data[at + 1] << 8);
    return true;
  }
  bool U32(size_t at, uint32_t& v) const {
    uint16_t a = 0, b = 0;
    if (!U16(at, a) || !U16(at + 2, b)) return false;
    v = bigEndian ? (uint32_t{a} << 16 | b) : (uint32_t{b} << 16 | a);
    return true;
  }
};

int OrientationInTiff(const Byte* data, size_t size) {
  if (size < 8) return 1;
  Tiff t{data, size, false};
  if (data[0] == 'M' && data[1] == 'M') t.bigEndian = true;
  else if (!(data[0] == 'I' && data[1] == 'I')) return 1;
  uint16_t magic = 0, count = 0;
  uint32_t ifd = 0;
  if (!t.U16(2, magic) || magic != 42 || !t.U32(4, ifd) || !t.U16(ifd, count)) return 1;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = size_t{ifd} + 2 + size_t{i} * 12;
    uint16_t tag = 0, type = 0, value = 0;
    uint32_t n = 0;
    if (!t.U16(entry, tag) || !t.U16(entry + 2, type) || !t.U32(entry + 4, n)) return 1;
    if (tag != 0x0112) continue;
    // SHORT, one value, held in the entry itself.
    if (type != 3 || n != 1 || !t.U16(entry + 8, value)) return 1;
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

}  // namespace

int ReadExifOrientation(const Byte* data, size_t size) {
  if (!HasSignature(Format::Jpeg, data, size)) return 1;
  size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return 1;
    const Byte marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 1;  // scan or end: no EXIF before the pixels
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      at += 2;
      continue;
    }
    const size_t length = static_cast<size_t>(data[at + 2] << 8 | data[at + 3]);
    if (length < 2 || length > size - at - 2) return 1;
    const Byte* body = data + at + 4;
    const size_t bodySize = length - 2;
    if (marker == 0xE1 && bodySize >= 6 && std::memcmp(body, "Exif\0\0", 6) == 0)
      return OrientationInTiff(body + 6, bodySize - 6);
    at += 2 + length;
  }
  return 1;
}

Oriented OrientedSize(int orientation, int storedWidth, int storedHeight) {
  if (orientation >= 5 && orientation <= 8) return {storedHeight, storedWidth};
  return {storedWidth, storedHeight};
}

void UprightToStored(int orientation, int storedWidth, int storedHeight, int u, int v, int& x, int& y) {
  const int w = storedWidth, h = storedHeight;
  switch (orientation) {
    case 2: x = w - 1 - u, y = v; break;
    case 3: x = w - 1 - u, y = h - 1 - v; break;
    case 4: x = u, y = h - 1 - v; break;
    case 5: x = v, y = u; break;
    case 6: x = v, y = h - 1 - u; break;
    case 7: x = w - 1 - v, y = h - 1 - u; break;
    case 8: x = w - 1 - v, y = u; break;
    default: x = u, y = v; break;
  }
}

}  // namespace picture
