// Handing a picture to the decoder of the form its leading bytes name (Signature.cpp).
#include "picture/Picture.h"

#include <utility>
#include <vector>

#include "picture/Limits.h"
#include "picture/Scale.h"

namespace picture {

Error DecodePicture(const Byte* data, size_t size, const Limits& limits, Image& out) {
  out = Image{};
  if (!data || size == 0) return Error::Empty;
  switch (SniffFormat(data, size)) {
    case Format::Jpeg: return DecodeJpeg(data, size, limits, out);
    case Format::Bmp: return DecodeBmp(data, size, limits, out);
    case Format::Gif: return DecodeGif(data, size, limits, out);
    case Format::Icon:
    case Format::Cursor: return DecodeIco(data, size, limits, out);
    case Format::Pcx: return DecodePcx(data, size, limits, out);
    case Format::Png: return DecodePng(data, size, limits, out);
    case Format::Webp: return DecodeWebp(data, size, limits, out);
    case Format::Unknown: break;
  }
  return Error::UnknownFormat;
}

static int ScaleEighthsToCover(int natural, int fit) {
  if (fit >= natural || natural <= 0) return 8;
  // The smallest n with ceil(natural * n / 8) >= fit.
  for (int n = 1; n < 8; ++n)
    if ((static_cast<int64_t>(natural) * n + 7) / 8 >= fit) return n;
  return 8;
}

Error DecodeWholePicture(const Byte* data, size_t size, int fitWidth, int fitHeight, Image& out) {
  out = Image{};
  if (!data || size == 0) return Error::Empty;
  if (SniffFormat(data, size) != Format::Jpeg) return DecodePicture(data, size, Limits{kMaxDibSide, kMaxDibSide}, out);
  Image header;
  const Error e = DecodeJpeg(data, size, Limits{0, 0}, header);
  if (header.width <= 0 || header.height <= 0) return e;
  // The picture fits the window with its sides in proportion: the scale that covers the fitted size.
  if (fitWidth < 1) fitWidth = 1;
  if (fitHeight < 1) fitHeight = 1;
  int fw = fitWidth, fh = fitHeight;
  if (static_cast<int64_t>(header.width) * fitHeight > static_cast<int64_t>(header.height) * fitWidth)
    fh = static_cast<int>((static_cast<int64_t>(header.height) * fitWidth + header.width - 1) / header.width);
  else
    fw = static_cast<int>((static_cast<int64_t>(header.width) * fitHeight + header.height - 1) / header.height);
  const int a = ScaleEighthsToCover(header.width, fw), b = ScaleEighthsToCover(header.height, fh);
  return DecodeJpegScaled(data, size, a > b ? a : b, out);
}

Error DecodeFittedPicture(const Byte* data, size_t size, const Limits& limits, Pixel background, Image& out) {
  out = Image{};
  if (limits.maxWidth <= 0 || limits.maxHeight <= 0) return DecodePicture(data, size, limits, out);
  const Format format = SniffFormat(data, size);
  Error e = Error::Ok;
  // An icon's entry is chosen by the room it has: the one that fits the box shows pixel for pixel, as it
  // does with large pictures cut; only an icon with none that fits is shown from its largest, scaled down.
  if (format == Format::Icon || format == Format::Cursor) {
    e = DecodePicture(data, size, limits, out);
    if (!out.HasPixels() || out.width > limits.maxWidth || out.height > limits.maxHeight) {
      e = Error::Ok;
      out = Image{};
    }
  }
  if (!out.HasPixels()) e = DecodeWholePicture(data, size, limits.maxWidth, limits.maxHeight, out);
  // Only a JPEG comes back smaller than itself on purpose; any other form cut short is no whole picture.
  if (!out.HasPixels() ||
      (format != Format::Jpeg && (out.shownWidth != out.width || out.shownHeight != out.height))) {
    out = Image{};
    return e;
  }
  // Straight alpha: averaged as it is, a transparent pixel's colour would bleed into its neighbours.
  for (Pixel& p : out.pixels) {
    const unsigned a = p.a;
    p = Pixel{static_cast<uint8_t>((p.r * a + background.r * (255 - a) + 127) / 255),
              static_cast<uint8_t>((p.g * a + background.g * (255 - a) + 127) / 255),
              static_cast<uint8_t>((p.b * a + background.b * (255 - a) + 127) / 255), 255};
  }
  if (out.width <= limits.maxWidth && out.height <= limits.maxHeight) return e;
  const FittedSize fit = FitWithin(out.width, out.height, limits.maxWidth, limits.maxHeight);
  std::vector<Pixel> scaled;
  ScaleRegion(out.pixels.data(), out.shownWidth, out.shownHeight, fit.width, fit.height, 0, 0, fit.width, fit.height,
              scaled);
  out.pixels = std::move(scaled);
  out.shownWidth = fit.width;
  out.shownHeight = fit.height;
  return e;
}

}  // namespace picture
