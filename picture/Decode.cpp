// Recognising a picture's form from its leading bytes and handing it to its decoder.
#include "picture/Picture.h"

#include "picture/Limits.h"
#include "picture/Png.h"

#include <cstring>

namespace picture {

namespace {

bool StartsWith(const Byte* data, size_t size, const char* magic, size_t n) {
  return size >= n && std::memcmp(data, magic, n) == 0;
}

// ICONDIR: reserved 0, type 1 (icon) or 2 (cursor), then a non-zero entry count. The count keeps
// files that merely begin with 00 00 02 00 (an uncompressed true-colour TGA does) from passing as cursors.
bool IsIconDir(const Byte* data, size_t size, Byte type) {
  if (size < 6 || data[0] != 0 || data[1] != 0 || data[2] != type || data[3] != 0) return false;
  return (data[4] | (data[5] << 8)) != 0;
}

// ZSoft PCX: manufacturer 10, version 0/2/3/4/5, encoding 0 (raw) or 1 (RLE), 1/2/4/8 bits per pixel.
bool IsPcx(const Byte* data, size_t size) {
  if (size < 4 || data[0] != 0x0A) return false;
  const Byte version = data[1], encoding = data[2], bits = data[3];
  const bool versionOk = version == 0 || version == 2 || version == 3 || version == 4 || version == 5;
  const bool bitsOk = bits == 1 || bits == 2 || bits == 4 || bits == 8;
  return versionOk && encoding <= 1 && bitsOk;
}

}  // namespace

Format SniffFormat(const Byte* data, size_t size) {
  if (!data || size == 0) return Format::Unknown;
  if (IsPng(data, size)) return Format::Png;
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) return Format::Webp;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Format::Jpeg;
  if (StartsWith(data, size, "BM", 2)) return Format::Bmp;
  if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) return Format::Gif;
  if (IsIconDir(data, size, 1)) return Format::Icon;
  if (IsIconDir(data, size, 2)) return Format::Cursor;
  if (IsPcx(data, size)) return Format::Pcx;
  return Format::Unknown;
}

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

}  // namespace picture
