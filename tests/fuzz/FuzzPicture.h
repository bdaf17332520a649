// Shared body of the picture fuzz targets: decode into the photo box and into a tiny box, and check
// that the image keeps to what the decoder promises.
#pragma once

#include <algorithm>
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
  // A shown picture is exactly its top-left corner cut to the box.
  if (im.HasPixels() && (im.shownWidth != std::min(im.width, limits.maxWidth) ||
                         im.shownHeight != std::min(im.height, limits.maxHeight)))
    __builtin_trap();
}

inline int Run(Decoder decode, const uint8_t* data, size_t size) {
  for (const picture::Limits limits : {picture::Limits{}, picture::Limits{7, 5}}) {
    picture::Image im;
    const picture::Error e = decode(data, size, limits, im);
    if (im.HasPixels()) Check(im, limits);
    // A refused picture shows nothing; damaged ones may show what was decoded.
    using picture::Error;
    const bool refused = e == Error::Empty || e == Error::UnknownFormat || e == Error::BadHeader ||
                         e == Error::Unsupported || e == Error::TooLarge;
    if (refused && im.HasPixels()) __builtin_trap();
  }
  return 0;
}

}  // namespace fuzz_picture
