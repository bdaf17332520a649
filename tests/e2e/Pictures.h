// Picture files the end-to-end tests make with the picture libraries: PNG (with alpha), lossless WebP,
// icons of PNG entries, and JPEG with an EXIF orientation. Each pixel's colour comes from a function.
#pragma once

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>
#include <webp/encode.h>

#include <functional>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/unit/picture/PngTestUtil.h"

namespace e2e {

struct Rgba {
  unsigned char r, g, b, a;
};
using PixelFn = std::function<Rgba(int x, int y)>;

inline std::vector<unsigned char> RgbaBytes(int w, int h, const PixelFn& f) {
  std::vector<unsigned char> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba c = f(x, y);
      px.insert(px.end(), {c.r, c.g, c.b, c.a});
    }
  return px;
}

inline Bytes MakePng(int w, int h, const PixelFn& f) {
  png_test::Png p;
  p.width = static_cast<uint32_t>(w);
  p.height = static_cast<uint32_t>(h);
  const std::vector<unsigned char> px = RgbaBytes(w, h, f);
  for (int y = 0; y < h; ++y) {
    p.scanlines.push_back(0);
    p.scanlines.insert(p.scanlines.end(), px.begin() + static_cast<size_t>(y) * w * 4,
                       px.begin() + static_cast<size_t>(y + 1) * w * 4);
  }
  return p.Build();
}

inline Bytes MakeLosslessWebp(int w, int h, const PixelFn& f) {
  const std::vector<unsigned char> px = RgbaBytes(w, h, f);
  uint8_t* out = nullptr;
  const size_t n = WebPEncodeLosslessRGBA(px.data(), w, h, w * 4, &out);
  Bytes b(out, out + n);
  WebPFree(out);
  return b;
}

// An icon whose entries are the given PNG files.
inline Bytes MakePngIcon(const std::vector<Bytes>& pngs) {
  Bytes b = {0, 0, 1, 0, static_cast<unsigned char>(pngs.size()), 0};
  size_t offset = 6 + 16 * pngs.size();
  for (const Bytes& p : pngs) {
    unsigned char e[16] = {0, 0, 0, 0, 1, 0, 32, 0};
    for (int i = 0; i < 4; ++i) e[8 + i] = static_cast<unsigned char>(p.size() >> (8 * i));
    for (int i = 0; i < 4; ++i) e[12 + i] = static_cast<unsigned char>(offset >> (8 * i));
    b.insert(b.end(), e, e + 16);
    offset += p.size();
  }
  for (const Bytes& p : pngs) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// A baseline JPEG (quality 95, 4:2:0) of the stored pixels, with an EXIF Orientation tag unless 0.
inline Bytes MakeJpeg(int w, int h, const PixelFn& f, int orientation = 0) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  if (orientation) {
    // "Exif\0\0", a big-endian TIFF header, IFD0 of one entry: Orientation, SHORT, 1, the value.
    const unsigned char exif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3,
                                  0, 0, 0, 1, 0, static_cast<unsigned char>(orientation), 0, 0, 0, 0, 0, 0};
    jpeg_write_marker(&info, JPEG_APP0 + 1, exif, sizeof exif);
  }
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < w; ++x) {
      const Rgba c = f(x, y);
      row[3 * x] = c.r, row[3 * x + 1] = c.g, row[3 * x + 2] = c.b;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  Bytes b(out, out + size);
  jpeg_destroy_compress(&info);
  free(out);
  return b;
}

}  // namespace e2e
