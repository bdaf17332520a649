// The device-independent bitmap shared by BMP files and ICO/CUR entries: its info header and its pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/Picture.h"

namespace picture::dib {

// Where the bitmap sits decides a few rules.
enum class Source {
  File,  // a .bmp: the 4th byte of 32-bit BI_RGB is unused, RLE allowed
  Icon,  // an ICO/CUR entry: height doubled (colour rows then the AND mask), 32-bit BI_RGB carries alpha
};

enum Compression : uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlphaBitFields = 6,
};

struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
};

struct Info {
  size_t headerSize = 0;
  int width = 0;
  int height = 0;         // rows of colour (for icons: half the stored height)
  bool topDown = false;
  int bitsPerPixel = 0;
  uint32_t compression = kRgb;
  Channel red, green, blue, alpha;  // bit fields (16 and 32 bits per pixel); alpha.bits == 0: opaque
  bool alphaByte = false;           // 32-bit BI_RGB whose 4th byte is alpha (icons)
  Pixel palette[256];
  int paletteCount = 0;             // entries read; indices past it draw opaque black
  size_t pixelOffset = 0;           // where the first stored row starts, within the whole buffer
  size_t stride = 0;                // bytes per stored row (uncompressed)
};

// Reads the info header starting at `at` (its size field first), the bit fields and the palette.
// `offBits` is the file header's pixel offset (0 when there is none, as in icons).
Error ReadInfo(const Byte* data, size_t size, size_t at, size_t offBits, Source source, Info& info);

struct Result {
  Error error = Error::Ok;
  bool anyAlpha = false;  // some decoded pixel of an image with an alpha channel has alpha > 0
};

// Decodes the visible top-left part of the bitmap into `out` (sized here from `limits`).
// Rows whose bytes are missing stay transparent. Pixels of an alpha channel come out as stored.
Result DecodePixels(const Byte* data, size_t size, const Info& info, const Limits& limits, Image& out);

}  // namespace picture::dib
