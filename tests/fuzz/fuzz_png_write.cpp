// Fuzz target: whatever a decoder makes of the bytes, written as PNG, reads back as the same pixels.
#include <cstdint>
#include <vector>

#include "picture/Picture.h"
#include "picture/PngWrite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const picture::Limits limits{64, 64};
  picture::Image im;
  picture::DecodePicture(data, size, limits, im);
  const std::vector<picture::Byte> png = picture::EncodePng(im);
  if (png.empty() == im.HasPixels()) __builtin_trap();
  if (png.empty()) return 0;
  picture::Image back;
  if (picture::DecodePng(png.data(), png.size(), limits, back) != picture::Error::Ok) __builtin_trap();
  if (back.width != im.shownWidth || back.height != im.shownHeight || back.pixels != im.pixels) __builtin_trap();
  return 0;
}
