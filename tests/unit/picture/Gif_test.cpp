// The GIF decoder: the first image on its logical screen, cut to the box, damaged files shown partly.
#include <gtest/gtest.h>

#include "tests/unit/picture/GifPcxBuilders.h"

namespace {

using namespace gifpcx_test;
using picture::DecodeGif;
using picture::Error;
using picture::Image;
using picture::Limits;

const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

Gif FourColours() {
  Gif g;
  g.global = {kRed, kGreen, kBlue, kWhite};
  g.indexes = {0, 1, 2, 3};
  return g;
}

TEST(Gif, DecodesIndexesThroughTheGlobalTable) {
  const Bytes file = FourColours().Build();
  Image im;
  ASSERT_EQ(DecodeGif(file.data(), file.size(), Limits{}, im), Error::Ok);
  EXPECT_EQ(im.width, 2);
  EXPECT_EQ(im.height, 2);
  EXPECT_EQ(im.At(0, 0), Opaque(kRed));
  EXPECT_EQ(im.At(1, 0), Opaque(kGreen));
  EXPECT_EQ(im.At(0, 1), Opaque(kBlue));
  EXPECT_EQ(im.At(1, 1), Opaque(kWhite));
}

TEST(Gif, LocalTableWinsOverGlobal) {
  Gif g = FourColours();
  g.local = {kWhite, kBlue, kGreen, kRed};
  const Bytes file = g.Build();
  Image im;
  ASSERT_EQ(DecodeGif(file.data(), file.size(), Limits{}, im), Error::Ok);
  EXPECT_EQ(im.At(0, 0), Opaque(kWhite));
  EXPECT_EQ(im.At(1, 1), Opaque(kRed));
}

TEST(Gif, TransparentIndexAndOutOfTableIndexesShowTheBackground) {
  Gif g = FourColours();
  g.global = {kRed, kGreen};  // indexes 2 and 3 name no colour
  g.transparent = 1;
  const Bytes file = g.Build();
  Image im;
  ASSERT_EQ(DecodeGif(file.data(), file.size(), Limits{}, im), Error::Ok);
  EXPECT_EQ(im.At(0, 0), Opaque(kRed));
  EXPECT_EQ(im.At(1, 0), kClear);
  EXPECT_EQ(im.At(0, 1), kClear);
  EXPECT_EQ(im.At(1, 1), kClear);
}

TEST(Gif, ScreenOutsideTheImageIsTransparentAndTheImageIsCutAtTheScreen) {
  Gif g;
  g.screenWidth = 4;
  g.screenHeight = 3;
  g.global = {kRed, kGreen, kBlue, kWhite};
  g.left = 2;
  g.top = 1;
  g.width = 3;  // one column hangs over the right edge of the screen
  g.height = 2;
  g.indexes = {0, 1, 2, 3, 0, 1};
  const Bytes file = g.Build();
  Image im;
  ASSERT_EQ(DecodeGif(file.data(), file.size(), Limits{}, im), Error::Ok);
  ASSERT_EQ(im.shownWidth, 4);
  ASSERT_EQ(im.shownHeight, 3);
  const std::vector<Pixel> expected = {
      kClear, kClear, kClear,        kClear,
      kClear, kClear, Opaque(kRed),  Opaque(kGreen),
      kClear, kClear, Opaque(kWhite), Opaque(kRed),
  };
  EXPECT_EQ(im.pixels, expected);
}

TEST(Gif, InterlacedRowsComeInFourPasses) {
  // Ten rows, one pixel each; the stream holds rows 0 8 | 4 | 2 6 | 1 3 5 7 9, and each row's
  // index is its own number.
  Gif g;
  g.screenWidth = g.width = 1;
  g.screenHeight = g.height = 10;
  g.interlaced = true;
  g.minCodeSize = 4;
  g.global.clear();
  for (uint32_t i = 0; i < 16; ++i) g.global.push_back(i * 0x101010);
  g.indexes = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  const Bytes file = g.Build();
  Image im;
  ASSERT_EQ(DecodeGif(file.data(), file.size(), Limits{}, im), Error::Ok);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(im.At(0, y), Opaque(static_cast<uint32_t>(y) * 0x101010)) << "row " << y;
}

TEST(Gif, TableCodesAndTheirOwnNextCodeDecode) {
  // Hand-coded stream with min code size 2: clear, 1, 1, <6> = "1 1"; the table now holds 8 codes, so the
  // codes widen to 4 bits: <8> is the code being defined ("1 1" + "1"), then the end code.
  Gif g;
  g.screenWidth = g.width = 7;
  g.screenHeight = g.height = 1;
  g.global = {kRed, kGreen, kBlue, kWhite};
  const uint32_t bits = 4u | 1u << 3 | 1u << 6 | 6u << 9 | 8u << 12 | 5u << 16;
  g.codes = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
             static_cast<unsigned char>(bits >> 16)};
  const Bytes file = g.Build();
  Image im;
  ASSERT_EQ(DecodeGif(file.data(), file.size(), Limits{}, im), Error::Ok);
  EXPECT_EQ(im.pixels, std::vector<Pixel>(7, Opaque(kGreen)));
}

TEST(Gif, OnlyTheBoxIsDecodedAndTheNaturalSizeIsKept) {
  // 400 x 500 picture; everything after the box's last row is garbage that a full decode would reject.
  Gif g;
  g.screenWidth = g.width = 400;
  g.screenHeight = g.height = 500;
  g.minCodeSize = 8;
  g.global.assign(256, 0);
  for (uint32_t i = 0; i < 256; ++i) g.global[i] = i << 8;
  for (int y = 0; y < 401; ++y)
    for (int x = 0; x < 400; ++x) g.indexes.push_back(static_cast<uint8_t>((x + y) & 0xFF));
  g.codes = LzwLiterals(g.indexes, 8);
  g.codes.pop_back();  // drop the end code's last byte and add codes no table holds
  g.codes.insert(g.codes.end(), 64, 0xFF);
  const Bytes file = g.Build();
  Image im;
  ASSERT_EQ(DecodeGif(file.data(), file.size(), Limits{}, im), Error::Ok);
  EXPECT_EQ(im.width, 400);
  EXPECT_EQ(im.height, 500);
  ASSERT_EQ(im.shownWidth, 352);
  ASSERT_EQ(im.shownHeight, 400);
  EXPECT_EQ(im.At(0, 0), Opaque(0));
  EXPECT_EQ(im.At(351, 399), Opaque(((351 + 399) & 0xFF) << 8));
}

TEST(Gif, DamagedDataKeepsThePixelsDecodedSoFar) {
  struct Case {
    const char* name;
    bool invalidCode;  // an undefined table code in the second row, else the file ends there
    Error expected;
  };
  const Case cases[] = {
      {"file cut in the second row", false, Error::Truncated},
      {"undefined code in the second row", true, Error::Corrupt},
  };
  for (const Case& c : cases) {
    Gif g;
    g.screenWidth = g.width = 4;
    g.screenHeight = g.height = 3;
    g.global = {kRed, kGreen, kBlue, kWhite};
    g.minCodeSize = 3;  // six literals per clear, so the first row and a half need no table codes
    const std::vector<uint8_t> rows = {0, 1, 2, 3, 3, 2};
    Bytes codes = LzwLiterals(rows, 3);
    codes.pop_back();  // without the end code: the stream just stops after six pixels
    if (c.invalidCode) codes.push_back(0xFF);  // 4-bit codes 15 = far beyond the table
    g.codes = codes;
    Bytes file = g.Build();
    if (!c.invalidCode) file.resize(file.size() - 2);  // sub-block terminator and trailer gone
    Image im;
    EXPECT_EQ(DecodeGif(file.data(), file.size(), Limits{}, im), c.expected) << c.name;
    ASSERT_EQ(im.pixels.size(), 12u) << c.name;
    EXPECT_EQ(im.At(0, 0), Opaque(kRed)) << c.name;
    EXPECT_EQ(im.At(3, 0), Opaque(kWhite)) << c.name;
    EXPECT_EQ(im.At(0, 1), Opaque(kWhite)) << c.name;
    EXPECT_EQ(im.At(2, 1), kClear) << c.name;
    EXPECT_EQ(im.At(3, 2), kClear) << c.name;
  }
}

TEST(Gif, RefusesWhatIsNoPictureToShow) {
  struct Case {
    const char* name;
    Bytes file;
    Error expected;
  };
  Gif zero = FourColours();
  zero.screenWidth = 0;
  Gif huge = FourColours();
  huge.screenWidth = huge.screenHeight = 65535;
  Gif badCodeSize = FourColours();
  badCodeSize.minCodeSize = 12;
  const Bytes header = FourColours().Build();
  const Case cases[] = {
      {"no bytes", {}, Error::Empty},
      {"other signature", Bytes{'G', 'I', 'F', '8', '8', 'a', 1, 0, 1, 0, 0, 0, 0}, Error::UnknownFormat},
      {"screen without width", zero.Build(), Error::BadHeader},
      {"65535 x 65535 screen", huge.Build(), Error::TooLarge},
      {"ends inside the screen descriptor", Bytes(header.begin(), header.begin() + 9), Error::Truncated},
      {"ends inside the colour table", Bytes(header.begin(), header.begin() + 15), Error::Truncated},
      {"code size beyond 12 bits", badCodeSize.Build(), Error::Corrupt},
  };
  for (const Case& c : cases) {
    Image im;
    EXPECT_EQ(DecodeGif(c.file.data(), c.file.size(), Limits{}, im), c.expected) << c.name;
    for (const Pixel& p : im.pixels) ASSERT_EQ(p.a, 0) << c.name;
  }
}

}  // namespace
