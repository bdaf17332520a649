// Compositing decoded pixels and the header of the DIB they are shown through.
#include "platform/Dib.h"

namespace platform {

void CompositeOnto(std::span<picture::Pixel> pixels, COLORREF back) {
  const unsigned br = GetRValue(back), bg = GetGValue(back), bb = GetBValue(back);
  for (picture::Pixel& p : pixels) {
    const unsigned a = p.a;
    p = picture::Pixel{static_cast<uint8_t>((p.r * a + br * (255 - a) + 127) / 255),
                       static_cast<uint8_t>((p.g * a + bg * (255 - a) + 127) / 255),
                       static_cast<uint8_t>((p.b * a + bb * (255 - a) + 127) / 255), 255};
  }
}

void CopyToDib(std::span<const picture::Pixel> pixels, uint32_t* out) {
  for (const picture::Pixel& p : pixels) *out++ = (uint32_t{p.r} << 16) | (uint32_t{p.g} << 8) | p.b;
}

BITMAPINFO TopDownDibInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: the first row is the top one
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace platform
