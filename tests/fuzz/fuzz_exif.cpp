// Fuzz target: our reader of the EXIF orientation, and the upright corner of an oriented JPEG.
#include "FuzzPicture.h"
#include "picture/Exif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int orientation = picture::ReadExifOrientation(data, size);
  if (orientation < 1 || orientation > 8) __builtin_trap();
  return fuzz_picture::Run(picture::DecodeJpeg, data, size);
}
