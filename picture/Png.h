// PNG inside the picture library: the header, read also for the PNG entries of icons.
#pragma once

#include <cstddef>

#include "picture/Picture.h"

namespace picture {

struct PngHeader {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;  // channels times bit depth
};

// Reads IHDR where it must be, right after the signature: BadHeader when it is not there, TooLarge when a
// side exceeds what the decoder allows.
Error ReadPngHeader(const Byte* data, size_t size, PngHeader& header);

}  // namespace picture
