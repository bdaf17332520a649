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

// The photo box's shown-whole size: proportions kept, the box's width or height met, nothing enlarged.
TEST(Scale, FitWithinKeepsProportionsAndNeverEnlarges) {
  const struct {
    const char* what;
    int width, height, boxWidth, boxHeight;
    int fittedWidth, fittedHeight;
  } cases[] = {
      {"landscape photo, query window's box", 4000, 3000, 264, 416, 264, 198},
      {"landscape photo, add window's box", 4000, 3000, 352, 400, 352, 264},
      {"portrait photo meets the narrow box's width", 3000, 4000, 264, 416, 264, 352},
      {"portrait photo meets the wide box's height", 3000, 4000, 352, 400, 300, 400},
      {"only taller than the box", 100, 1000, 264, 416, 42, 416},
      {"only wider than the box", 600, 100, 264, 416, 264, 44},
      {"exactly the box", 264, 416, 264, 416, 264, 416},
      {"smaller: unchanged", 200, 100, 264, 416, 200, 100},
      {"a line keeps one pixel", 10000, 1, 264, 416, 264, 1},
      {"rounded to the nearest pixel", 1000, 999, 100, 100, 100, 100},
      {"no picture", 0, 5, 264, 416, 0, 0},
      {"no box", 4000, 3000, 0, 416, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const picture::FittedSize f = picture::FitWithin(c.width, c.height, c.boxWidth, c.boxHeight);
    EXPECT_EQ(f.width, c.fittedWidth);
    EXPECT_EQ(f.height, c.fittedHeight);
  }
}

}  // namespace

