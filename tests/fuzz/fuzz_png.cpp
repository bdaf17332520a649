// Fuzz target: the PNG decoder (libspng, row by row, our palette).
#include "FuzzPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_picture::Run(picture::DecodePng, data, size);
}
