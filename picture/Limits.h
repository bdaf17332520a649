// What the decoders allow whatever the box shows, and how much of a picture the box shows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace picture {

// More pixels than this in the whole picture (a GIF's logical screen, a PCX or JPEG frame) is no
// picture anyone means to show: it is refused before anything is allocated.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

// Bitmaps (BMP files, ICO/CUR entries) with a longer side are refused outright, whatever the box would
// show of them; within it, only the shown part is ever allocated, and that part is capped too.
constexpr int kMaxDibSide = 100000;
constexpr size_t kMaxDibShownPixels = size_t{1} << 26;

// The length of a side the box shows: the picture's own, cut to the box's (nothing for a box of no size).
constexpr int ShownSpan(int natural, int limit) {
  if (limit <= 0) return 0;
  return natural < limit ? natural : limit;
}

}  // namespace picture
