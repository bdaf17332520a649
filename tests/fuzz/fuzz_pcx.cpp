// Fuzz target: the PCX decoder.
#include "FuzzPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_picture::Run(picture::DecodePcx, data, size);
}
