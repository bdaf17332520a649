// Shared body of the picture fuzz targets: decode into the photo box and into a tiny box, and check
// that the image keeps to what the decoder promises.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/Picture.h"

namespace fuzz_picture {

using Decoder = picture::Error (*)(const picture::Byte*, size_t, const picture::Limits&, picture::Image&);

inline void Check(const picture::Image& im, const picture::Limits& limits) {
  const bool ok = im.shownWidth >= 0 && im.shownHeight >= 0 && im.shownWidth <= limits.maxWidth &&
                  im.shownHeight <= limits.maxHeight && im.shownWidth <= im.width && im.shownHeight <= im.height &&
                  im.pixels.size() == static_cast<size_t>(im.shownWidth) * static_cast<size_t>(im.shownHeight);
  if (!ok) __builtin_trap();
}

inline int Run(Decoder decode, const uint8_t* data, size_t size) {
  for (const picture::Limits limits : {picture::Limits{}, picture::Limits{7, 5}}) {
    picture::Image im;
    decode(data, size, limits, im);
    if (im.HasPixels()) Check(im, limits);
  }
  return 0;
}

}  // namespace fuzz_picture
