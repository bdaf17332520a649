// Small PNG files built here (zlib compresses, and writes the CRCs), for the PNG and icon tests.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace png_test {

using Bytes = std::vector<unsigned char>;

inline void PutBe32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}

inline void PutChunk(Bytes& b, const char* type, const Bytes& data) {
  PutBe32(b, static_cast<uint32_t>(data.size()));
  const size_t start = b.size();
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  PutBe32(b, static_cast<uint32_t>(crc32(0, b.data() + start, static_cast<uInt>(b.size() - start))));
}

struct Png {
  uint32_t width = 1, height = 1;
  int depth = 8, colourType = 6;
  bool interlaced = false;
  Bytes plte, trns;
  Bytes scanlines;  // every scanline with its filter byte, as stored (pass order when interlaced)
  int level = 6;    // 0: stored deflate blocks, so the bytes of a row sit at a known place

  Bytes Build() const {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBe32(ihdr, width);
    PutBe32(ihdr, height);
    ihdr.insert(ihdr.end(), {static_cast<unsigned char>(depth), static_cast<unsigned char>(colourType), 0, 0,
                             static_cast<unsigned char>(interlaced ? 1 : 0)});
    PutChunk(b, "IHDR", ihdr);
    if (!plte.empty()) PutChunk(b, "PLTE", plte);
    if (!trns.empty()) PutChunk(b, "tRNS", trns);
    uLongf n = compressBound(static_cast<uLong>(scanlines.size()));
    Bytes z(n);
    compress2(z.data(), &n, scanlines.data(), static_cast<uLong>(scanlines.size()), level);
    z.resize(n);
    PutChunk(b, "IDAT", z);
    PutChunk(b, "IEND", {});
    return b;
  }
};

// Unfiltered scanlines: each row of `rowBytes` filled by fill(row, byte).
template <typename F>
Bytes Scanlines(int rows, int rowBytes, F fill) {
  Bytes s;
  for (int y = 0; y < rows; ++y) {
    s.push_back(0);
    for (int i = 0; i < rowBytes; ++i) s.push_back(static_cast<unsigned char>(fill(y, i)));
  }
  return s;
}

// An opaque RGBA picture of one colour.
inline Bytes SolidPng(int w, int h, uint32_t rgb) {
  Png p;
  p.width = static_cast<uint32_t>(w);
  p.height = static_cast<uint32_t>(h);
  p.scanlines = Scanlines(h, 4 * w, [rgb](int, int i) { return i % 4 == 3 ? 255 : (rgb >> (16 - 8 * (i % 4))) & 0xFF; });
  return p.Build();
}

}  // namespace png_test
