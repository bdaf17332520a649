// EXIF orientation: our own bounds-checked reader of the one tag we honour, and the geometry it implies.
#pragma once

#include <cstddef>

#include "picture/Picture.h"

namespace picture {

// 1..8 as the EXIF Orientation tag of a JPEG file says; 1 (as stored) when there is none or it is broken.
int ReadExifOrientation(const Byte* data, size_t size);

struct Oriented {
  int width, height;
};
// The upright size: orientations 5 to 8 swap the sides.
Oriented OrientedSize(int orientation, int storedWidth, int storedHeight);

// The stored pixel (x, y) that lands at (u, v) of the upright picture.
void UprightToStored(int orientation, int storedWidth, int storedHeight, int u, int v, int& x, int& y);

}  // namespace picture
