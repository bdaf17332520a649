// Fuzz target: DecodeBmp on any bytes (BMP files) gives a consistent picture no larger than the box.
#include "FuzzPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_picture::Run(picture::DecodeBmp, data, size);
}
