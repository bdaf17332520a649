// Fuzz target: the whole picture for the photo window (JPEG at a DCT scale, every other form whole), and
// for the photo box with large pictures fitted, for pictures small enough that a fuzz run's memory holds them.
#include "FuzzPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  picture::Image header;
  picture::DecodePicture(data, size, picture::Limits{0, 0}, header);
  if (static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height) > (uint64_t{1} << 22)) return 0;
  for (const int fit : {1, 40, 5000}) {
    picture::Image im;
    picture::DecodeWholePicture(data, size, fit, fit, im);
    if (im.pixels.size() != static_cast<size_t>(im.shownWidth) * static_cast<size_t>(im.shownHeight)) __builtin_trap();
    if (im.shownWidth > im.width || im.shownHeight > im.height) __builtin_trap();
  }
  for (const picture::Limits box : {picture::Limits{1, 1}, picture::Limits{40, 30}, picture::Limits{264, 416}}) {
    picture::Image im;
    picture::DecodeFittedPicture(data, size, box, picture::Pixel{240, 240, 240, 255}, im);
    if (im.pixels.size() != static_cast<size_t>(im.shownWidth) * static_cast<size_t>(im.shownHeight)) __builtin_trap();
    if (im.shownWidth > box.maxWidth || im.shownHeight > box.maxHeight) __builtin_trap();
    for (const picture::Pixel& p : im.pixels)
      if (p.a != 255) __builtin_trap();
  }
  return 0;
}
