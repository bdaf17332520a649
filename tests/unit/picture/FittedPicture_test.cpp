// The photo box's decode with large pictures shown whole: scaled down to fit, proportions kept, composited
// before averaging; what fits comes pixel for pixel; what cannot be had whole comes as nothing.
#include <gtest/gtest.h>

#include <vector>

#include "picture/Picture.h"
#include "tests/unit/picture/BmpIcoTestUtil.h"
#include "tests/unit/picture/PeerFiles.h"
#include "tests/unit/picture/PngTestUtil.h"

namespace {

using picture::Pixel;
using png_test::Bytes;

constexpr Pixel kBack{100, 100, 100, 255};
constexpr Pixel kRed{255, 0, 0, 255};

// An RGBA PNG whose pixel (x, y) is f(x, y).
template <typename F>
Bytes RgbaPng(int w, int h, F f) {
  png_test::Png p;
  p.width = static_cast<uint32_t>(w);
  p.height = static_cast<uint32_t>(h);
  p.scanlines = png_test::Scanlines(h, 4 * w, [&](int y, int i) {
    const Pixel c = f(i / 4, y);
    const uint8_t v[4] = {c.r, c.g, c.b, c.a};
    return v[i % 4];
  });
  return p.Build();
}

TEST(FittedPicture, ALargerPictureIsCompositedThenAveragedDownToFit) {
  // 6 x 3: two red columns, then four transparent ones whose colour is green. Fitted into 4 x 4: 4 x 2, and
  // the second column covers source columns 1.5 to 3, half a red one and a whole transparent one.
  const Bytes png = RgbaPng(6, 3, [](int x, int) { return x < 2 ? kRed : Pixel{0, 255, 0, 0}; });
  picture::Image im;
  ASSERT_EQ(picture::DecodeFittedPicture(png.data(), png.size(), picture::Limits{4, 4}, kBack, im), picture::Error::Ok);
  EXPECT_EQ(im.width, 6) << "the natural size stays";
  EXPECT_EQ(im.height, 3);
  ASSERT_EQ(im.shownWidth, 4);
  ASSERT_EQ(im.shownHeight, 2);
  // (255 * 0.5 + 100) / 1.5 and (0 * 0.5 + 100) / 1.5: no green from under the transparent pixels.
  const std::vector<Pixel> row = {kRed, {152, 67, 67, 255}, kBack, kBack};
  EXPECT_EQ(std::vector<Pixel>(im.pixels.begin(), im.pixels.begin() + 4), row);
  EXPECT_EQ(std::vector<Pixel>(im.pixels.begin() + 4, im.pixels.end()), row);
}

TEST(FittedPicture, WhatFitsComesPixelForPixel) {
  // A picture smaller than the box, opaque and half transparent.
  const Bytes png = RgbaPng(3, 2, [](int x, int y) { return x == 2 && y == 1 ? Pixel{0, 0, 255, 128} : kRed; });
  picture::Image im;
  ASSERT_EQ(picture::DecodeFittedPicture(png.data(), png.size(), picture::Limits{352, 400}, kBack, im),
            picture::Error::Ok);
  ASSERT_EQ(im.shownWidth, 3);
  ASSERT_EQ(im.shownHeight, 2);
  EXPECT_EQ(im.At(0, 0), kRed);
  EXPECT_EQ(im.At(2, 1), (Pixel{50, 50, 178, 255}));

  // An icon keeps the entry that fits the box (16 x 16), not its largest scaled down.
  const Bytes icon = bmpico_test::MakeIco({bmpico_test::SolidIconEntry(64, 64, 0x0000FF),
                                           bmpico_test::SolidIconEntry(16, 16, 0xFF0000)});
  ASSERT_EQ(picture::DecodeFittedPicture(icon.data(), icon.size(), picture::Limits{32, 32}, kBack, im),
            picture::Error::Ok);
  EXPECT_EQ(im.width, 16);
  EXPECT_EQ(im.shownWidth, 16);
  EXPECT_EQ(im.At(15, 15), kRed);
  // With no entry that fits, the largest is scaled down.
  ASSERT_EQ(picture::DecodeFittedPicture(icon.data(), icon.size(), picture::Limits{8, 8}, kBack, im),
            picture::Error::Ok);
  EXPECT_EQ(im.width, 64);
  EXPECT_EQ(im.shownWidth, 8);
  EXPECT_EQ(im.At(7, 7), (Pixel{0, 0, 255, 255}));
}

TEST(FittedPicture, AJpegComesAtItsFittedSizeUpright) {
  Bytes jpeg;
  if (!picture_test::ReadFile(picture_test::CorpusDir() + "/exif/exif-orientation-examples/Landscape_6.jpg", jpeg))
    GTEST_SKIP() << "no corpus at " << picture_test::CorpusDir();
  // Stored 450 x 600, upright 600 x 450: 264 x 198 in the query window's box, 352 x 264 in the add window's.
  const struct {
    picture::Limits box;
    int width, height;
  } cases[] = {{{264, 416}, 264, 198}, {{352, 400}, 352, 264}, {{600, 450}, 600, 450}};
  for (const auto& c : cases) {
    picture::Image im;
    ASSERT_EQ(picture::DecodeFittedPicture(jpeg.data(), jpeg.size(), c.box, kBack, im), picture::Error::Ok);
    EXPECT_EQ(im.width, 600);
    EXPECT_EQ(im.height, 450);
    EXPECT_EQ(im.shownWidth, c.width);
    EXPECT_EQ(im.shownHeight, c.height);
    EXPECT_EQ(im.pixels.size(), static_cast<size_t>(c.width) * c.height);
  }
}

TEST(FittedPicture, WhatCannotBeHadWholeComesAsNothing) {
  // A bitmap whose whole is more than any decoder allocates (RLE8, a few bytes long): the box then shows its
  // corner instead.
  bmpico_test::Dib huge;
  huge.width = 9000;
  huge.height = 8000;
  huge.bpp = 8;
  huge.compression = 1;
  huge.palette = {0xFF0000};
  huge.colorsUsed = 1;
  huge.pixels = {0, 1};  // the end of the bitmap
  const Bytes bmp = bmpico_test::MakeBmp(huge);
  picture::Image im;
  EXPECT_EQ(picture::DecodeFittedPicture(bmp.data(), bmp.size(), picture::Limits{352, 400}, kBack, im),
            picture::Error::TooLarge);
  EXPECT_FALSE(im.HasPixels());
  picture::Image corner;
  picture::DecodePicture(bmp.data(), bmp.size(), picture::Limits{352, 400}, corner);
  EXPECT_EQ(corner.shownWidth, 352);

  const Bytes junk = {'n', 'o', 'p', 'e'};
  EXPECT_EQ(picture::DecodeFittedPicture(junk.data(), junk.size(), picture::Limits{352, 400}, kBack, im),
            picture::Error::UnknownFormat);
  EXPECT_FALSE(im.HasPixels());
  EXPECT_EQ(picture::DecodeFittedPicture(nullptr, 0, picture::Limits{352, 400}, kBack, im), picture::Error::Empty);
}

}  // namespace
