// Area averaging with exact integer weights: along an axis, scaled pixel d covers the source span
// [d * src / scaled, (d + 1) * src / scaled); measured in units of 1 / scaled of a source pixel, every
// weight is an integer and the weights of one scaled pixel add up to `src`.
#include "picture/Scale.h"

#include <algorithm>
#include <cstdint>

namespace picture {
namespace {

struct Tap {
  int index;
  uint32_t weight;
};

// For each scaled position in [first, first + count): where its taps start in `taps`, and the sum of weights.
struct Axis {
  std::vector<Tap> taps;
  std::vector<size_t> start;  // count + 1 entries
  uint64_t total = 1;
};

Axis MakeAxis(int src, int scaled, int first, int count) {
  Axis a;
  a.start.reserve(static_cast<size_t>(count) + 1);
  if (scaled >= src) {  // enlarging (or 1:1): the source pixel under the scaled pixel's centre
    for (int d = first; d < first + count; ++d) {
      a.start.push_back(a.taps.size());
      const int64_t i = (2 * static_cast<int64_t>(d) + 1) * src / (2 * static_cast<int64_t>(scaled));
      a.taps.push_back(Tap{static_cast<int>(i < src ? i : src - 1), 1});
    }
    a.start.push_back(a.taps.size());
    return a;
  }
  a.total = static_cast<uint64_t>(src);
  for (int d = first; d < first + count; ++d) {
    a.start.push_back(a.taps.size());
    const int64_t from = static_cast<int64_t>(d) * src, to = from + src;  // in units of 1 / scaled
    for (int64_t i = from / scaled; i * scaled < to && i < src; ++i) {
      const int64_t lo = i * scaled > from ? i * scaled : from;
      const int64_t hi = (i + 1) * scaled < to ? (i + 1) * scaled : to;
      if (hi > lo) a.taps.push_back(Tap{static_cast<int>(i), static_cast<uint32_t>(hi - lo)});
    }
  }
  a.start.push_back(a.taps.size());
  return a;
}

}  // namespace

void ScaleRegion(const Pixel* src, int srcWidth, int srcHeight, int scaledWidth, int scaledHeight, int left, int top,
                 int width, int height, std::vector<Pixel>& out) {
  out.assign(static_cast<size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0), Pixel{});
  if (!src || srcWidth <= 0 || srcHeight <= 0 || scaledWidth <= 0 || scaledHeight <= 0 || width <= 0 || height <= 0 ||
      left < 0 || top < 0 || left + width > scaledWidth || top + height > scaledHeight)
    return;
  const Axis xs = MakeAxis(srcWidth, scaledWidth, left, width);
  const Axis ys = MakeAxis(srcHeight, scaledHeight, top, height);
  const uint64_t total = xs.total * ys.total, half = total / 2;
  std::vector<uint64_t> row(static_cast<size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (size_t t = ys.start[y]; t < ys.start[y + 1]; ++t) {
      const Pixel* line = src + static_cast<size_t>(ys.taps[t].index) * srcWidth;
      const uint64_t wy = ys.taps[t].weight;
      for (int x = 0; x < width; ++x) {
        uint64_t r = 0, g = 0, b = 0, a = 0;
        for (size_t u = xs.start[x]; u < xs.start[x + 1]; ++u) {
          const Pixel& p = line[xs.taps[u].index];
          const uint64_t w = xs.taps[u].weight;
          r += p.r * w, g += p.g * w, b += p.b * w, a += p.a * w;
        }
        uint64_t* acc = &row[static_cast<size_t>(x) * 4];
        acc[0] += r * wy, acc[1] += g * wy, acc[2] += b * wy, acc[3] += a * wy;
      }
    }
    Pixel* o = out.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const uint64_t* acc = &row[static_cast<size_t>(x) * 4];
      o[x] = Pixel{static_cast<uint8_t>((acc[0] + half) / total), static_cast<uint8_t>((acc[1] + half) / total),
                   static_cast<uint8_t>((acc[2] + half) / total), static_cast<uint8_t>((acc[3] + half) / total)};
    }
  }
}

}  // namespace picture
