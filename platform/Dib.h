// Decoded pixels for GDI: put over a background colour by their alpha, and as the rows of a top-down
// 32-bit DIB. The picture box and the photo window both show pictures this way.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "picture/Picture.h"

namespace platform {

// Each pixel put over `back` by its alpha, in place: all are opaque afterwards.
void CompositeOnto(std::span<picture::Pixel> pixels, COLORREF back);

// Opaque pixels as the words of a 32-bit DIB (0x00RRGGBB), into `out`, which holds as many.
void CopyToDib(std::span<const picture::Pixel> pixels, uint32_t* out);

// The header of a top-down 32-bit DIB of width x height pixels, without a colour table.
BITMAPINFO TopDownDibInfo(int width, int height);

}  // namespace platform
