// Helpers of the BMP and ICO/CUR tests: small bitmap and icon builders, peer files, reference hashes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "picture/Picture.h"
#include "tests/unit/picture/PeerFiles.h"

namespace bmpico_test {

using Bytes = std::vector<unsigned char>;
using picture::Pixel;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A device-independent bitmap: info header, bit fields, palette, then the stored rows as given.
struct Dib {
  int width = 1;
  int height = 1;              // as stored: negative for top-down; for icons, twice the picture's height
  int bpp = 24;
  uint32_t compression = 0;
  uint32_t headerSize = 40;    // 12 (OS/2 core), 40, 56, 108, 124
  uint16_t planes = 1;
  uint32_t colorsUsed = 0;
  std::vector<uint32_t> masks;     // written after a 40-byte header, or into a longer one
  std::vector<uint32_t> palette;   // 0xRRGGBB
  Bytes pixels;                    // the stored rows, padding included

  Bytes Build() const {
    Bytes b;
    Put32(b, headerSize);
    if (headerSize == 12) {
      Put16(b, static_cast<uint32_t>(width));
      Put16(b, static_cast<uint32_t>(height));
      Put16(b, planes);
      Put16(b, static_cast<uint32_t>(bpp));
    } else {
      Put32(b, static_cast<uint32_t>(width));
      Put32(b, static_cast<uint32_t>(height));
      Put16(b, planes);
      Put16(b, static_cast<uint32_t>(bpp));
      Put32(b, compression);
      Put32(b, static_cast<uint32_t>(pixels.size()));
      Put32(b, 2835);
      Put32(b, 2835);
      Put32(b, colorsUsed);
      Put32(b, 0);
      size_t inHeader = headerSize > 40 ? 0 : masks.size();
      for (size_t i = 0; headerSize > 40 && i < 4; ++i) Put32(b, i < masks.size() ? masks[i] : 0);
      b.resize(headerSize, 0);
      for (size_t i = 0; i < inHeader; ++i) Put32(b, masks[i]);
    }
    for (uint32_t c : palette) {
      b.push_back(static_cast<unsigned char>(c));
      b.push_back(static_cast<unsigned char>(c >> 8));
      b.push_back(static_cast<unsigned char>(c >> 16));
      if (headerSize != 12) b.push_back(0);
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
  }
};

// A .bmp file around a bitmap; the pixel offset points right after the palette.
inline Bytes MakeBmp(const Dib& dib) {
  Bytes info = dib.Build();
  Bytes b = {'B', 'M'};
  Put32(b, static_cast<uint32_t>(14 + info.size()));
  Put32(b, 0);
  Put32(b, static_cast<uint32_t>(14 + info.size() - dib.pixels.size()));
  b.insert(b.end(), info.begin(), info.end());
  return b;
}

// An ICO (type 1) or CUR (type 2) file holding the given entries (bitmaps or PNG bytes) in order.
inline Bytes MakeIco(const std::vector<Bytes>& entries, uint16_t type = 1) {
  Bytes b;
  Put16(b, 0);
  Put16(b, type);
  Put16(b, static_cast<uint32_t>(entries.size()));
  size_t offset = 6 + 16 * entries.size();
  for (const Bytes& e : entries) {
    for (int i = 0; i < 4; ++i) b.push_back(0);  // sizes and colours: the bitmap header is what counts
    Put16(b, type == 1 ? 1 : 0);
    Put16(b, 0);
    Put32(b, static_cast<uint32_t>(e.size()));
    Put32(b, static_cast<uint32_t>(offset));
    offset += e.size();
  }
  for (const Bytes& e : entries) b.insert(b.end(), e.begin(), e.end());
  return b;
}

// Stored rows of `height` rows of `rowBytes` bytes each, all `fill`.
inline Bytes Rows(int height, size_t rowBytes, unsigned char fill = 0) {
  return Bytes(static_cast<size_t>(height) * rowBytes, fill);
}

// An icon entry of one colour (24-bit) with the AND mask given as bottom-up rows (1 = transparent).
inline Bytes SolidIconEntry(int w, int h, uint32_t rgb, int bpp = 24, const Bytes& andRows = {}) {
  Dib d;
  d.width = w;
  d.height = 2 * h;
  d.bpp = bpp;
  const size_t stride = (static_cast<size_t>(w) * bpp + 31) / 32 * 4;
  const size_t maskStride = (static_cast<size_t>(w) + 31) / 32 * 4;
  if (bpp <= 8) {
    d.palette = {rgb};
    d.colorsUsed = 1;
    d.pixels = Rows(h, stride, 0);
  } else {
    d.pixels = Rows(h, stride, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        unsigned char* p = &d.pixels[y * stride + x * (bpp / 8)];
        p[0] = static_cast<unsigned char>(rgb);
        p[1] = static_cast<unsigned char>(rgb >> 8);
        p[2] = static_cast<unsigned char>(rgb >> 16);
      }
  }
  Bytes mask = andRows.empty() ? Rows(h, maskStride, 0) : andRows;
  d.pixels.insert(d.pixels.end(), mask.begin(), mask.end());
  return d.Build();
}

inline Pixel Rgb(uint32_t rgb, uint8_t a = 255) {
  return Pixel{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), a};
}

// ---- peer files ----

using picture_test::CorpusDir;
using picture_test::CorpusPresent;
using picture_test::DataDir;
using picture_test::Fnv1a64;
using picture_test::ReadFile;


// The comparison modes of bmp-ico-refs.tsv (see scripts/make-picture-refs.py).
inline std::vector<Pixel> Normalise(std::vector<Pixel> px, const std::string& mode) {
  for (Pixel& p : px) {
    if (mode == "opaque") p.a = 255;
    else if (p.a == 0) p = Pixel{};
  }
  return px;
}

}  // namespace bmpico_test
