// DecodePng on small files built here: colour types and depths, palettes with alpha, the box's rows
// only, truncation, refused CRCs and sizes. (PngSuite, Adam7 and the broken files: the corpus test.)
#include <gtest/gtest.h>

#include "PngTestUtil.h"
#include "picture/Picture.h"

namespace {

using picture::DecodePng;
using picture::Error;
using picture::Image;
using picture::Limits;
using picture::Pixel;
using png_test::Bytes;
using png_test::Png;

Error Decode(const Bytes& b, Image& im, Limits limits = Limits{}) { return DecodePng(b.data(), b.size(), limits, im); }

TEST(Png, EachColourTypeAndDepthGivesItsPixels) {
  const struct {
    const char* name;
    int colourType, depth;
    Bytes row;  // one stored row of two pixels
    Bytes plte, trns;
    Pixel first, second;
  } cases[] = {
      {"grey 1-bit", 0, 1, {0x80}, {}, {}, {255, 255, 255, 255}, {0, 0, 0, 255}},
      {"grey 2-bit", 0, 2, {0x60}, {}, {}, {85, 85, 85, 255}, {170, 170, 170, 255}},
      {"grey 16-bit: the high byte", 0, 16, {0x12, 0xFF, 0xAB, 0x00}, {}, {}, {0x12, 0x12, 0x12, 255},
       {0xAB, 0xAB, 0xAB, 255}},
      {"grey with tRNS", 0, 8, {7, 9}, {}, {0, 9}, {7, 7, 7, 255}, {9, 9, 9, 0}},
      {"RGB 16-bit", 2, 16, {1, 0, 2, 0, 3, 0, 0xFE, 0, 0xFD, 0, 0xFC, 0}, {}, {}, {1, 2, 3, 255}, {254, 253, 252, 255}},
      {"RGB with tRNS", 2, 8, {1, 2, 3, 4, 5, 6}, {}, {0, 4, 0, 5, 0, 6}, {1, 2, 3, 255}, {4, 5, 6, 0}},
      {"palette 4-bit with alpha", 3, 4, {0x01}, {10, 20, 30, 40, 50, 60}, {128}, {10, 20, 30, 128},
       {40, 50, 60, 255}},
      {"palette: an index past the palette is opaque black", 3, 8, {0, 5}, {10, 20, 30}, {}, {10, 20, 30, 255},
       {0, 0, 0, 255}},
      {"grey and alpha", 4, 8, {50, 200, 60, 0}, {}, {}, {50, 50, 50, 200}, {60, 60, 60, 0}},
      {"RGBA 16-bit", 6, 16, {1, 9, 2, 9, 3, 9, 0x80, 1, 4, 0, 5, 0, 6, 0, 0, 0}, {}, {}, {1, 2, 3, 0x80},
       {4, 5, 6, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Png p;
    p.width = 2;
    p.colourType = c.colourType;
    p.depth = c.depth;
    p.plte = c.plte;
    p.trns = c.trns;
    p.scanlines = {0};
    p.scanlines.insert(p.scanlines.end(), c.row.begin(), c.row.end());
    Image im;
    ASSERT_EQ(Decode(p.Build(), im), Error::Ok);
    ASSERT_EQ(im.shownWidth, 2);
    EXPECT_EQ(im.At(0, 0), c.first);
    EXPECT_EQ(im.At(1, 0), c.second);
  }
}

// 200 x 600 grey, stored deflate blocks: row y holds the value y % 256 and sits at a known place.
Png TallGrey() {
  Png p;
  p.width = 200;
  p.height = 600;
  p.colourType = 0;
  p.level = 0;
  p.scanlines = png_test::Scanlines(600, 200, [](int y, int) { return y % 256; });
  return p;
}

TEST(Png, OnlyTheBoxsRowsAreRead) {
  Bytes file = TallGrey().Build();
  // Cut far below the box's 400 rows: nothing the box shows is missing, so the picture is whole.
  file.resize(file.size() - 500);
  Image im;
  EXPECT_EQ(Decode(file, im), Error::Ok);
  EXPECT_EQ(im.height, 600);
  ASSERT_EQ(im.shownHeight, 400);
  EXPECT_EQ(im.At(199, 399), (Pixel{399 % 256, 399 % 256, 399 % 256, 255}));
}

TEST(Png, TruncationShowsTheRowsThatArrived) {
  Bytes file = TallGrey().Build();
  file.resize(8 + 25 + 8 + 2 + 201 * 200);  // signature, IHDR, IDAT's header, zlib's, about 200 rows
  Image im;
  EXPECT_EQ(Decode(file, im), Error::Truncated);
  ASSERT_EQ(im.shownHeight, 400);
  EXPECT_EQ(im.At(0, 0), (Pixel{0, 0, 0, 255}));
  // libspng reads up to 8 KiB at a time: the rows in the last, incomplete piece are lost.
  EXPECT_EQ(im.At(199, 150), (Pixel{150, 150, 150, 255}));
  EXPECT_EQ(im.At(0, 210), Pixel{}) << "rows that never came stay clear";
}

TEST(Png, BadCriticalCrcsAndOversizeAreRefused) {
  const Bytes good = png_test::SolidPng(4, 4, 0x336699);
  Image im;
  ASSERT_EQ(Decode(good, im), Error::Ok);

  Bytes badIhdr = good;
  badIhdr[8 + 8 + 13] ^= 1;  // IHDR's CRC
  EXPECT_NE(Decode(badIhdr, im), Error::Ok);
  EXPECT_FALSE(im.HasPixels());

  Bytes badIdat = good;
  badIdat[badIdat.size() - 12 - 1] ^= 1;  // the last byte of IDAT's CRC, before IEND
  EXPECT_EQ(Decode(badIdat, im), Error::Corrupt);
  EXPECT_FALSE(im.HasPixels());

  Png huge;
  huge.width = 200000;  // over the longest side allowed
  huge.scanlines = {0, 0, 0, 0, 0};
  EXPECT_EQ(Decode(huge.Build(), im), Error::TooLarge);
  EXPECT_FALSE(im.HasPixels());
  huge.width = 30000;
  huge.height = 30000;  // each side allowed, the area is not
  EXPECT_EQ(Decode(huge.Build(), im), Error::TooLarge);
}

}  // namespace
