// Fuzz target: the JPEG decoder (libjpeg-turbo behind our error manager).
#include "FuzzPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_picture::Run(picture::DecodeJpeg, data, size);
}
