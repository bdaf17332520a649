// Small GIF and PCX files built here, and the opaque and clear pixels the decoder tests expect of them.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/Picture.h"

namespace gifpcx_test {

using Bytes = std::vector<unsigned char>;
using picture::Pixel;

inline Pixel Opaque(uint32_t rgb) {
  return Pixel{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 255};
}
inline const Pixel kClear{};

inline void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
inline void PutRgb(Bytes& b, const std::vector<uint32_t>& colours) {
  for (uint32_t c : colours) {
    b.push_back(static_cast<unsigned char>(c >> 16));
    b.push_back(static_cast<unsigned char>(c >> 8));
    b.push_back(static_cast<unsigned char>(c));
  }
}

// ---- GIF ----

// LZW codes that a decoder reads back as the given indexes: only literals, with a clear code before the
// table would widen the codes, so every code has minCodeSize + 1 bits.
inline Bytes LzwLiterals(const std::vector<uint8_t>& indexes, int minCodeSize) {
  const int clear = 1 << minCodeSize, width = minCodeSize + 1;
  std::vector<int> codes{clear};
  int sinceClear = 0;
  for (uint8_t i : indexes) {
    if (sinceClear == clear - 2) {
      codes.push_back(clear);
      sinceClear = 0;
    }
    codes.push_back(i);
    ++sinceClear;
  }
  codes.push_back(clear + 1);
  Bytes packed;
  uint32_t bits = 0;
  int count = 0;
  for (int c : codes) {
    bits |= static_cast<uint32_t>(c) << count;
    count += width;
    while (count >= 8) {
      packed.push_back(static_cast<unsigned char>(bits));
      bits >>= 8;
      count -= 8;
    }
  }
  if (count) packed.push_back(static_cast<unsigned char>(bits));
  return packed;
}

inline void PutSubBlocks(Bytes& b, const Bytes& data) {
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = data.size() - at < 255 ? data.size() - at : 255;
    b.push_back(static_cast<unsigned char>(n));
    b.insert(b.end(), data.begin() + at, data.begin() + at + n);
  }
  b.push_back(0);
}

struct Gif {
  int screenWidth = 2, screenHeight = 2;
  std::vector<uint32_t> global{0x000000, 0xFFFFFF};  // a power of two in size, or empty
  int left = 0, top = 0, width = 2, height = 2;
  std::vector<uint32_t> local;
  bool interlaced = false;
  int transparent = -1;
  int minCodeSize = 2;
  std::vector<uint8_t> indexes;  // in stream order (pass order when interlaced)
  Bytes codes;                   // when not empty, used instead of the literal coding of `indexes`

  static int SizeBits(size_t n) {
    int bits = 0;
    while ((2u << bits) < n) ++bits;
    return bits;
  }

  Bytes Build() const {
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, screenWidth);
    Put16(b, screenHeight);
    b.push_back(global.empty() ? 0 : static_cast<unsigned char>(0x80 | SizeBits(global.size())));
    b.push_back(0);
    b.push_back(0);
    PutRgb(b, global);
    if (transparent >= 0) b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<unsigned char>(transparent), 0});
    b.push_back(0x2C);
    Put16(b, left);
    Put16(b, top);
    Put16(b, width);
    Put16(b, height);
    unsigned char flags = interlaced ? 0x40 : 0;
    if (!local.empty()) flags |= static_cast<unsigned char>(0x80 | SizeBits(local.size()));
    b.push_back(flags);
    PutRgb(b, local);
    b.push_back(static_cast<unsigned char>(minCodeSize));
    PutSubBlocks(b, codes.empty() ? LzwLiterals(indexes, minCodeSize) : codes);
    b.push_back(0x3B);
    return b;
  }
};

// ---- PCX ----

// Run-length coding as PCX writers do it, over the whole image as one stream.
inline Bytes PcxRle(const Bytes& raw) {
  Bytes out;
  for (size_t i = 0; i < raw.size();) {
    size_t n = 1;
    while (i + n < raw.size() && raw[i + n] == raw[i] && n < 63) ++n;
    if (n > 1 || raw[i] >= 0xC0) out.push_back(static_cast<unsigned char>(0xC0 | n));
    out.push_back(raw[i]);
    i += n;
  }
  return out;
}

struct Pcx {
  int version = 5;
  int bits = 8, planes = 1;
  int width = 2, height = 2;
  int bytesPerLine = 0;                // 0: the least that holds a line, rounded to even
  std::vector<uint32_t> headerPalette; // up to 16 colours
  std::vector<uint32_t> vgaPalette;    // 256 colours after the data, when not empty
  bool rle = true;
  Bytes lines;                         // every line of every plane, bytesPerLine each, top line first

  int LineBytes() const {
    if (bytesPerLine) return bytesPerLine;
    const int n = (width * bits + 7) / 8;
    return n + (n & 1);
  }

  Bytes Build() const {
    Bytes b{0x0A, static_cast<unsigned char>(version), static_cast<unsigned char>(rle ? 1 : 0),
            static_cast<unsigned char>(bits)};
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, width - 1);
    Put16(b, height - 1);
    Put16(b, 72);
    Put16(b, 72);
    Bytes pal(48, 0);
    for (size_t i = 0; i < headerPalette.size() && i < 16; ++i) {
      pal[3 * i] = static_cast<unsigned char>(headerPalette[i] >> 16);
      pal[3 * i + 1] = static_cast<unsigned char>(headerPalette[i] >> 8);
      pal[3 * i + 2] = static_cast<unsigned char>(headerPalette[i]);
    }
    b.insert(b.end(), pal.begin(), pal.end());
    b.push_back(0);
    b.push_back(static_cast<unsigned char>(planes));
    Put16(b, LineBytes());
    Put16(b, 1);
    b.resize(128, 0);
    const Bytes data = rle ? PcxRle(lines) : lines;
    b.insert(b.end(), data.begin(), data.end());
    if (!vgaPalette.empty()) {
      b.push_back(0x0C);
      PutRgb(b, vgaPalette);
      b.resize(b.size() + 3 * (256 - vgaPalette.size()), 0);
    }
    return b;
  }
};

}  // namespace gifpcx_test
