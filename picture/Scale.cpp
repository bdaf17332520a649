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
  // One multiplication in place of four 64-bit divisions a pixel (a library call on 32-bit x86).
  const double perTotal = 1.0 / static_cast<double>(xs.total * ys.total);

  // Separable: each source row is scaled across once (sums of at most 255 * srcWidth fit 32 bits) and kept
  // while the scaled rows that cover it need it. The taps of one scaled row are consecutive source rows, and
  // the next scaled row starts at the last of them or after it, so a ring of the most taps plus one holds them.
  size_t mostTaps = 1;
  for (int y = 0; y < height; ++y) mostTaps = std::max(mostTaps, ys.start[y + 1] - ys.start[y]);
  const size_t slots = mostTaps + 1, rowValues = static_cast<size_t>(width) * 4;
  std::vector<uint32_t> across(slots * rowValues);
  std::vector<int> held(slots, -1);
  auto Across = [&](int r) -> const uint32_t* {
    const size_t slot = static_cast<size_t>(r) % slots;
    uint32_t* h = &across[slot * rowValues];
    if (held[slot] == r) return h;
    held[slot] = r;
    const Pixel* line = src + static_cast<size_t>(r) * srcWidth;
    for (int x = 0; x < width; ++x, h += 4) {
      uint32_t cr = 0, cg = 0, cb = 0, ca = 0;
      for (size_t u = xs.start[x]; u < xs.start[x + 1]; ++u) {
        const Pixel& p = line[xs.taps[u].index];
        const uint32_t w = xs.taps[u].weight;
        cr += p.r * w, cg += p.g * w, cb += p.b * w, ca += p.a * w;
      }
      h[0] = cr, h[1] = cg, h[2] = cb, h[3] = ca;
    }
    return &across[slot * rowValues];
  };

  std::vector<uint64_t> sum(rowValues);
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0);
    for (size_t t = ys.start[y]; t < ys.start[y + 1]; ++t) {
      const uint32_t* h = Across(ys.taps[t].index);
      const uint64_t wy = ys.taps[t].weight;
      for (size_t i = 0; i < rowValues; ++i) sum[i] += h[i] * wy;
    }
    Pixel* o = out.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const uint64_t* acc = &sum[static_cast<size_t>(x) * 4];
      auto mean = [perTotal](uint64_t v) { return static_cast<uint8_t>(static_cast<double>(v) * perTotal + 0.5); };
      o[x] = Pixel{mean(acc[0]), mean(acc[1]), mean(acc[2]), mean(acc[3])};
    }
  }
}

FittedSize FitWithin(int width, int height, int boxWidth, int boxHeight) {
  if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return {};
  if (width <= boxWidth && height <= boxHeight) return {width, height};
  const int64_t w = width, h = height;
  // Whichever side meets the box first sets the scale; the other is rounded and kept within the box.
  if (w * boxHeight >= h * boxWidth) {
    const int64_t side = (h * boxWidth * 2 + w) / (2 * w);
    return {boxWidth, static_cast<int>(std::clamp<int64_t>(side, 1, boxHeight))};
  }
  const int64_t side = (w * boxHeight * 2 + h) / (2 * h);
  return {static_cast<int>(std::clamp<int64_t>(side, 1, boxWidth)), boxHeight};
}

}  // namespace picture
