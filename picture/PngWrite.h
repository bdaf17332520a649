// A decoded picture written as PNG: how a photo in a form other programs may not show is handed on.
#pragma once

#include <vector>

#include "picture/Picture.h"

namespace picture {

// The shown pixels as an 8-bit PNG: RGB when every pixel is opaque, RGBA otherwise, not interlaced.
// Empty bytes for an image without pixels, or when the encoder fails (out of memory among others).
std::vector<Byte> EncodePng(const Image& image);

}  // namespace picture
