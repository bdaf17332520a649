// Fuzz target: the WebP decoder (libwebp's demuxer and cropping decoder).
#include "FuzzPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_picture::Run(picture::DecodeWebp, data, size);
}
