// The PCX decoder: every plane layout, both palettes, run-length coding, the box cut, damaged files.
#include <gtest/gtest.h>

#include "tests/unit/picture/GifPcxBuilders.h"

namespace {

using namespace gifpcx_test;
using picture::DecodePcx;
using picture::Error;
using picture::Image;
using picture::Limits;

// Entry i has red 16 * i, green 8 and blue 16 * (15 - i): entry 5 is 0x5008A0. All entries differ
// and green never equals red or blue, so a wrong index or swapped channels show up.
std::vector<uint32_t> Sixteen() {
  std::vector<uint32_t> p;
  for (uint32_t i = 0; i < 16; ++i) p.push_back(i * 0x100000 + (15 - i) * 0x10 + 0x0800);
  return p;
}

// Every layout is fed the same 4 x 2 shape, given as unpacked line bytes, and compared as final
// RGB, so the cases differ only in how bits become an index or a colour.
TEST(Pcx, DecodesEveryPlaneLayout) {
  const std::vector<uint32_t> ega = Sixteen();
  std::vector<uint32_t> vga;
  // Three different ramps, so the channels can be told apart: entry 100 is 0x649B32.
  for (uint32_t i = 0; i < 256; ++i) vga.push_back(i << 16 | (255 - i) << 8 | i / 2);
  struct Case {
    const char* name;
    int bits, planes, bytesPerLine;
    std::vector<uint32_t> headerPalette, vgaPalette;
    // For each row, one line of bytesPerLine bytes per plane, plane after plane, padding included.
    Bytes lines;                    // 4 x 2 pixels
    std::vector<uint32_t> expected; // RGB of the 8 pixels, top row first
  };
  // In the four-plane case the second pixel is bit 6 of 0x50, 0x30, 0x50, 0x30, that is 1, 0, 1, 0
  // from the low bit up: index 5. With two bits, 0x1B reads 0, 1, 2, 3 from the left; in both
  // planes it gives 0, 5, 10, 15. The 8-bit rows end in 0xC1, which run-length coding can store
  // only as a run of one. The 0xEE bytes are padding and must never reach a pixel.
  const Case cases[] = {
      {"1 bit, 1 plane: black and white whatever the palette says", 1, 1, 2, {0xFF0000, 0x00FF00}, {},
       {0xA0, 0, 0x50, 0},
       {0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0xFFFFFF, 0, 0xFFFFFF}},
      {"1 bit, 4 planes: the planes are the index's bits, low first", 1, 4, 2, ega, {},
       // indexes 0 5 10 15 | 15 10 5 0
       {0x50, 0, 0x30, 0, 0x50, 0, 0x30, 0, 0xA0, 0, 0xC0, 0, 0xA0, 0, 0xC0, 0},
       {ega[0], ega[5], ega[10], ega[15], ega[15], ega[10], ega[5], ega[0]}},
      {"1 bit, 3 planes", 1, 3, 2, ega, {},
       // indexes 1 2 4 7 | 0 0 0 0
       {0x90, 0, 0x50, 0, 0x30, 0, 0, 0, 0, 0, 0, 0},
       {ega[1], ega[2], ega[4], ega[7], ega[0], ega[0], ega[0], ega[0]}},
      {"2 bits, 1 plane", 2, 1, 2, ega, {},
       {0x1B, 0, 0xE4, 0},
       {ega[0], ega[1], ega[2], ega[3], ega[3], ega[2], ega[1], ega[0]}},
      {"2 bits, 2 planes", 2, 2, 2, ega, {},
       // plane 0 gives bits 0-1, plane 1 bits 2-3: indexes 0 5 10 15 | 15 11 7 3
       {0x1B, 0, 0x1B, 0, 0xFF, 0, 0xE4, 0},
       {ega[0], ega[5], ega[10], ega[15], ega[15], ega[11], ega[7], ega[3]}},
      {"4 bits, 1 plane", 4, 1, 2, ega, {},
       {0x01, 0x23, 0xFE, 0xDC},
       {ega[0], ega[1], ega[2], ega[3], ega[15], ega[14], ega[13], ega[12]}},
      {"8 bits, 1 plane, palette at the end", 8, 1, 4, {}, vga,
       {0, 100, 200, 255, 1, 2, 3, 0xC1},
       {vga[0], vga[100], vga[200], vga[255], vga[1], vga[2], vga[3], vga[0xC1]}},
      {"8 bits, 1 plane, no palette: grey levels", 8, 1, 4, {}, {},
       {0, 100, 200, 255, 1, 2, 3, 0xC1},
       {0, 0x646464, 0xC8C8C8, 0xFFFFFF, 0x010101, 0x020202, 0x030303, 0xC1C1C1}},
      {"8 bits, 3 planes: red, green, blue lines; odd line length", 8, 3, 5, {}, {},
       {0x10, 0x20, 0x30, 0x40, 0xEE, 0x50, 0x60, 0x70, 0x80, 0xEE, 0x90, 0xA0, 0xB0, 0xC0, 0xEE,
        1, 2, 3, 4, 0xEE, 5, 6, 7, 8, 0xEE, 9, 10, 11, 12, 0xEE},
       {0x105090, 0x2060A0, 0x3070B0, 0x4080C0, 0x010509, 0x02060A, 0x03070B, 0x04080C}},
  };
  for (const Case& c : cases) {
    Pcx p;
    p.bits = c.bits;
    p.planes = c.planes;
    p.width = 4;
    p.height = 2;
    p.bytesPerLine = c.bytesPerLine;
    p.headerPalette = c.headerPalette;
    p.vgaPalette = c.vgaPalette;
    p.lines = c.lines;
    const Bytes file = p.Build();
    Image im;
    ASSERT_EQ(DecodePcx(file.data(), file.size(), Limits{}, im), Error::Ok) << c.name;
    ASSERT_EQ(im.shownWidth, 4) << c.name;
    ASSERT_EQ(im.shownHeight, 2) << c.name;
    // The size checks above must stop the test first, or this could index past the end of a
    // smaller picture.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(im.pixels[i], Opaque(c.expected[i])) << c.name << ", pixel " << i;
  }
}

// With version 3 the header palette must be ignored: index 1 has to give the standard blue
// 0x0000AA, not the header's 0x1008E0.
TEST(Pcx, VersionThreeMeansTheStandardColours) {
  Pcx p;
  p.version = 3;
  p.bits = 4;
  p.width = 4;
  p.height = 1;
  p.headerPalette = Sixteen();  // left over in the header, not meant
  // Indexes 0, 1, 6 and 15. Index 6 is the odd one of the standard set: brown 0xAA5500, not the
  // dark yellow 0xAAAA00 that its bits suggest.
  p.lines = {0x01, 0x6F};
  const Bytes file = p.Build();
  Image im;
  ASSERT_EQ(DecodePcx(file.data(), file.size(), Limits{}, im), Error::Ok);
  const std::vector<Pixel> expected = {Opaque(0x000000), Opaque(0x0000AA), Opaque(0xAA5500), Opaque(0xFFFFFF)};
  EXPECT_EQ(im.pixels, expected);
}

TEST(Pcx, FourPlanesOfEightBitsCarryStraightAlpha) {
  Pcx p;
  p.planes = 4;
  p.width = 2;
  p.height = 1;
  // Two bytes per plane, in the order red, green, blue, alpha.
  p.lines = {10, 20, 30, 40, 50, 60, 0, 128};
  const Bytes file = p.Build();
  Image im;
  ASSERT_EQ(DecodePcx(file.data(), file.size(), Limits{}, im), Error::Ok);
  // Colour survives an alpha of 0, and the second pixel's red stays 20 at alpha 128; premultiplied
  // it would be about 10.
  EXPECT_EQ(im.At(0, 0), (Pixel{10, 30, 50, 0}));
  EXPECT_EQ(im.At(1, 0), (Pixel{20, 40, 60, 128}));
}

TEST(Pcx, RunsMayCrossLinesAndRawDataHasNoRuns) {
  // 3 x 2 grey, lines of 4 bytes: one run of eight 7s covers both lines, padding included.
  Pcx runs;
  runs.width = 3;
  runs.height = 2;
  runs.lines.assign(8, 7);
  Bytes file = runs.Build();
  // A 128-byte header plus the run, 0xC8 for a count of eight and then the value 7. A larger file
  // would mean the builder had split the run at the line end, and the test would miss its point.
  ASSERT_EQ(file.size(), 130u);  // the run is two bytes
  Image im;
  ASSERT_EQ(DecodePcx(file.data(), file.size(), Limits{}, im), Error::Ok);
  // Six pixels, not eight: the fourth byte of each line is padding.
  EXPECT_EQ(im.pixels, std::vector<Pixel>(6, Opaque(0x070707)));

  // Without coding, a byte of 0xC0 or more is a pixel value.
  Pcx raw = runs;
  raw.rle = false;
  // Read as coded data, the first two bytes would mean five pixels of 0xC5. The zero that ends
  // each line is padding.
  raw.lines = {0xC5, 0xC5, 0xFF, 0, 0xC3, 0x01, 0x02, 0};
  file = raw.Build();
  // Decodes into the Image still holding the first picture, so the new pixels must replace the old
  // ones.
  ASSERT_EQ(DecodePcx(file.data(), file.size(), Limits{}, im), Error::Ok);
  EXPECT_EQ(im.At(0, 0), Opaque(0xC5C5C5));
  EXPECT_EQ(im.At(2, 0), Opaque(0xFFFFFF));
  EXPECT_EQ(im.At(0, 1), Opaque(0xC3C3C3));
  EXPECT_EQ(im.At(2, 1), Opaque(0x020202));
}

TEST(Pcx, EndOfDataKeepsTheRowsAbove) {
  Pcx p;
  p.width = 2;
  p.height = 3;
  p.rle = false;
  p.lines = {1, 2, 3, 4, 5, 6};
  Bytes file = p.Build();
  // Bytes 1, 2 and 3 remain. The 3 belongs to an incomplete row, which is dropped whole and not
  // shown in part.
  file.resize(file.size() - 3);  // the second row lacks one byte, the third is missing
  Image im;
  ASSERT_EQ(DecodePcx(file.data(), file.size(), Limits{}, im), Error::Truncated);
  // The buffer still has room for all three rows; the ones without data stay clear.
  ASSERT_EQ(im.pixels.size(), 6u);
  EXPECT_EQ(im.At(0, 0), Opaque(0x010101));
  EXPECT_EQ(im.At(1, 0), Opaque(0x020202));
  for (int y = 1; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(im.At(x, y), kClear) << x << "," << y;
}

// Success here proves that decoding stops after the box's last row. The columns from 352 to 399
// are still in the data and have to be passed over for the next row to start at the right byte.
TEST(Pcx, OnlyTheBoxIsDecodedAndTheNaturalSizeIsKept) {
  // 400 x 500 grey; the file holds only the 400 rows the box shows, so a full decode would run short.
  Pcx p;
  p.width = 400;
  p.height = 500;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) p.lines.push_back(static_cast<unsigned char>(x ^ y));
  const Bytes file = p.Build();
  Image im;
  ASSERT_EQ(DecodePcx(file.data(), file.size(), Limits{}, im), Error::Ok);
  EXPECT_EQ(im.width, 400);
  EXPECT_EQ(im.height, 500);
  ASSERT_EQ(im.shownWidth, 352);
  ASSERT_EQ(im.shownHeight, 400);
  // The pattern mixes x and y, so a slipped row or column changes the value: 351 ^ 0 is 0x15F,
  // whose low byte is 0x5F.
  EXPECT_EQ(im.At(351, 0), Opaque(0x5F5F5F));
  // 300 ^ 399 is 0xA3; multiplying by 0x010101 copies the grey level into all three channels.
  EXPECT_EQ(im.At(300, 399), Opaque(((300 ^ 399) & 0xFF) * 0x010101u));
}

TEST(Pcx, RefusesBadHeaders) {
  const Bytes good = Pcx{.lines = {1, 2, 3, 4}}.Build();
  // Returns a copy of the valid file with bytes overwritten from offset `at`, so each case breaks
  // one header field. The bytes must lie within the file, since nothing checks the index.
  auto with = [&](size_t at, std::initializer_list<unsigned char> bytes) {
    Bytes b = good;
    size_t i = at;
    for (unsigned char v : bytes) b[i++] = v;
    return b;
  };
  Pcx huge;
  huge.bits = 1;
  // The largest size a header can express: edges are 16-bit and inclusive, so 0 to 65535 is 65536
  // pixels. No line data is given, so the refusal has to come from the header.
  huge.width = huge.height = 65536;
  Pcx fourBitsTwoPlanes;
  fourBitsTwoPlanes.bits = 4;
  fourBitsTwoPlanes.planes = 2;
  fourBitsTwoPlanes.lines.assign(8, 0);
  struct Case {
    const char* name;
    Bytes file;
    Error expected;
  };
  // Byte 3 is the bits per pixel, 65 the planes, 66 the line length. At 4 come the left, top and
  // right edges, low byte first: left 5 and right 2 give a width of 2 - 5 + 1 = -2. A value
  // invalid in itself is BadHeader; bits and planes that are each valid but not handled together
  // are Unsupported.
  const Case cases[] = {
      {"no bytes", {}, Error::Empty},
      {"header cut short", Bytes(good.begin(), good.begin() + 100), Error::Truncated},
      {"not ZSoft", with(0, {0x0B}), Error::UnknownFormat},
      {"version 1", with(1, {1}), Error::BadHeader},
      {"encoding 2", with(2, {2}), Error::BadHeader},
      {"3 bits per pixel", with(3, {3}), Error::BadHeader},
      {"no planes", with(65, {0}), Error::BadHeader},
      {"five planes", with(65, {5}), Error::BadHeader},
      {"right edge left of the left edge", with(4, {5, 0, 0, 0, 2, 0}), Error::BadHeader},
      {"line shorter than the width", with(66, {1, 0}), Error::BadHeader},
      {"8 bits in 2 planes", with(65, {2}), Error::Unsupported},
      {"4 bits in 2 planes", fourBitsTwoPlanes.Build(), Error::Unsupported},
      {"65536 x 65536", huge.Build(), Error::TooLarge},
  };
  for (const Case& c : cases) {
    Image im;
    EXPECT_EQ(DecodePcx(c.file.data(), c.file.size(), Limits{}, im), c.expected) << c.name;
    EXPECT_FALSE(im.HasPixels()) << c.name;
  }
}

}  // namespace
