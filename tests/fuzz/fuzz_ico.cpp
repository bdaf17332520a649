// Fuzz target: DecodeIco on any bytes (icons and cursors) gives a consistent picture no larger than the box.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "picture/Picture.h"

namespace {

void Check(picture::Error e, const picture::Image& img, const picture::Limits& limits) {
  using picture::Error;
  if (img.pixels.size() != static_cast<size_t>(img.shownWidth) * static_cast<size_t>(img.shownHeight)) std::abort();
  if (img.HasPixels()) {
    if (img.shownWidth != std::min(img.width, limits.maxWidth)) std::abort();
    if (img.shownHeight != std::min(img.height, limits.maxHeight)) std::abort();
  }
  const bool refused = e == Error::Empty || e == Error::UnknownFormat || e == Error::BadHeader ||
                       e == Error::Unsupported || e == Error::TooLarge;
  if (refused && img.HasPixels()) std::abort();
  if (e == Error::Ok && !img.HasPixels()) std::abort();
  unsigned sum = 0;  // every pixel is written or cleared
  for (const picture::Pixel& p : img.pixels) sum += p.r + p.g + p.b + p.a;
  if (sum == 0xFFFFFFFFu) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (picture::Limits limits : {picture::Limits{}, picture::Limits{5, 3}}) {
    picture::Image img;
    const picture::Error e = picture::DecodeIco(data, size, limits, img);
    Check(e, img, limits);
  }
  return 0;
}
