// Fuzz target: DecodeIco on any bytes (icons and cursors) gives a consistent picture no larger than the box.
#include "FuzzPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_picture::Run(picture::DecodeIco, data, size);
}
