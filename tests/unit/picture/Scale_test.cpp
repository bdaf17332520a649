// Scaling for the photo window: area averaging when shrinking, the nearest pixel when enlarging.
#include <gtest/gtest.h>

#include <vector>

#include "picture/Picture.h"
#include "picture/Scale.h"

namespace {

// Area averaging: each scaled pixel is the mean of the source area it covers.
TEST(Scale, ShrinkingAveragesAreasAndEnlargingRepeatsPixels) {
  using picture::Pixel;
  // 3 x 1: black, white, black, down to 2 x 1: each half covers one and a half pixels.
  const Pixel k{0, 0, 0, 255}, w{255, 255, 255, 255};
  const std::vector<Pixel> src = {k, w, k};
  std::vector<Pixel> out;
  picture::ScaleRegion(src.data(), 3, 1, 2, 1, 0, 0, 2, 1, out);
  EXPECT_EQ(out, (std::vector<Pixel>{{85, 85, 85, 255}, {85, 85, 85, 255}}));
  // Up to 6 x 1, and only its part from x = 2: each source pixel twice.
  picture::ScaleRegion(src.data(), 3, 1, 6, 1, 2, 0, 3, 1, out);
  EXPECT_EQ(out, (std::vector<Pixel>{w, w, k}));
  // A line of text one pixel wide, shrunk by 4: grey, not gone.
  std::vector<Pixel> text(16, w);
  text[5] = k;
  picture::ScaleRegion(text.data(), 16, 1, 4, 1, 0, 0, 4, 1, out);
  EXPECT_EQ(out[1], (Pixel{191, 191, 191, 255}));
}

}  // namespace
