// Recognising a picture's form from its leading bytes and handing it to its decoder.
#include "picture/Picture.h"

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
    case Format::Unknown: break;
  }
  return Error::UnknownFormat;
}

}  // namespace picture
