// Scaling a decoded picture for the photo window: area averaging when shrinking, so that a photo of text
// stays legible, and the nearest pixel when enlarging (a zoomed picture shows its pixels).
#pragma once

#include <vector>

#include "picture/Picture.h"

namespace picture {

// The part [left, left + width) x [top, top + height) of the picture `src` (srcWidth x srcHeight pixels)
// scaled to scaledWidth x scaledHeight, into `out` (width * height pixels, top row first). Channels are
// averaged as they are: composite a picture with alpha onto its background first.
void ScaleRegion(const Pixel* src, int srcWidth, int srcHeight, int scaledWidth, int scaledHeight, int left, int top,
                 int width, int height, std::vector<Pixel>& out);

struct FittedSize {
  int width = 0, height = 0;
};

// The largest size of the picture's proportions that fits boxWidth x boxHeight, never larger than the picture
// itself (sides rounded to the nearest pixel, at least one); nothing for an empty picture or box.
FittedSize FitWithin(int width, int height, int boxWidth, int boxHeight);

}  // namespace picture
