// The whole-picture decode of the photo window: JPEG at the DCT scale that covers the window, the other
// forms whole.
#include <gtest/gtest.h>

#include "picture/Picture.h"
#include "tests/unit/picture/PeerFiles.h"
#include "tests/unit/picture/PngTestUtil.h"

namespace {

using png_test::Bytes;

TEST(WholePicture, JpegComesAtTheSmallestScaleCoveringTheFit) {
  Bytes jpeg;
  if (!picture_test::ReadFile(picture_test::CorpusDir() + "/exif/exif-orientation-examples/Landscape_6.jpg", jpeg))
    GTEST_SKIP() << "no corpus at " << picture_test::CorpusDir();
  picture::Image im;
  // Stored 450 x 600, upright 600 x 450. Fitting 150 x 150 needs 150 x 113: 2/8 gives 150 x 113.
  ASSERT_EQ(picture::DecodeWholePicture(jpeg.data(), jpeg.size(), 150, 150, im), picture::Error::Ok);
  EXPECT_EQ(im.width, 600);
  EXPECT_EQ(im.height, 450);
  EXPECT_EQ(im.shownWidth, 150);
  EXPECT_EQ(im.shownHeight, 113);
  // Larger than natural: the natural size, whole.
  ASSERT_EQ(picture::DecodeWholePicture(jpeg.data(), jpeg.size(), 2000, 2000, im), picture::Error::Ok);
  EXPECT_EQ(im.shownWidth, 600);
  EXPECT_EQ(im.shownHeight, 450);
  // Other forms come whole, whatever the fit.
  const Bytes png = png_test::SolidPng(500, 20, 0x102030);
  ASSERT_EQ(picture::DecodeWholePicture(png.data(), png.size(), 10, 10, im), picture::Error::Ok);
  EXPECT_EQ(im.shownWidth, 500);
  EXPECT_EQ(im.shownHeight, 20);
  // No picture, no pixels.
  const Bytes junk = {'n', 'o', 'p', 'e'};
  EXPECT_NE(picture::DecodeWholePicture(junk.data(), junk.size(), 10, 10, im), picture::Error::Ok);
  EXPECT_FALSE(im.HasPixels());
}

}  // namespace
