// Picture decoding for the photo box: one pixel type, one image type, one decoder per form.
// Nothing here uses Win32, so the decoders also build natively for sanitizers and fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture {

using Byte = unsigned char;

// Straight (not premultiplied) RGBA; a = 0 is fully transparent.
struct Pixel {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Only the visible part of a picture is decoded: its top-left corner, cut to the box.
struct Limits {
  int maxWidth = 352;
  int maxHeight = 400;
};

struct Image {
  int width = 0;        // natural size of the picture
  int height = 0;
  int shownWidth = 0;   // decoded region: min(width, maxWidth) x min(height, maxHeight)
  int shownHeight = 0;
  std::vector<Pixel> pixels;  // shownWidth * shownHeight, top row first

  const Pixel& At(int x, int y) const { return pixels[static_cast<size_t>(y) * shownWidth + x]; }
  bool HasPixels() const { return shownWidth > 0 && shownHeight > 0; }
};

enum class Format { Unknown, Jpeg, Bmp, Gif, Icon, Cursor, Pcx, Png, Webp };

enum class Error {
  Ok,
  Empty,          // no bytes at all
  UnknownFormat,  // the leading bytes name no form we show
  Truncated,      // the data ended early; the pixels decoded so far are kept
  BadHeader,      // a header field is out of range
  Unsupported,    // a valid variant we do not decode
  TooLarge,       // a size overflows or exceeds what we allow
  Corrupt,        // the compressed data is damaged; the pixels decoded so far are kept
};

// Recognises the form from the leading bytes, whatever the file's name (the table in Signature.cpp).
Format SniffFormat(const Byte* data, size_t size);

// Decoders. On any result the image holds whatever was decoded; with Ok it is complete.
Error DecodeJpeg(const Byte* data, size_t size, const Limits& limits, Image& out);
Error DecodeBmp(const Byte* data, size_t size, const Limits& limits, Image& out);
Error DecodeGif(const Byte* data, size_t size, const Limits& limits, Image& out);
Error DecodeIco(const Byte* data, size_t size, const Limits& limits, Image& out);  // icons and cursors
Error DecodePcx(const Byte* data, size_t size, const Limits& limits, Image& out);
Error DecodePng(const Byte* data, size_t size, const Limits& limits, Image& out);
Error DecodeWebp(const Byte* data, size_t size, const Limits& limits, Image& out);
// The whole upright JPEG at scaleEighths / 8 of its size (libjpeg's DCT scaling, 1 to 8); width and height
// stay the natural size, shownWidth and shownHeight are the decoded one.
Error DecodeJpegScaled(const Byte* data, size_t size, int scaleEighths, Image& out);

// Sniffs the form and runs its decoder.
Error DecodePicture(const Byte* data, size_t size, const Limits& limits, Image& out);

// For the photo box showing large pictures whole: a picture within the limits as DecodePicture gives it; a
// larger one decoded whole (JPEG at the smallest DCT scale that covers its fitted size), composited onto
// `background` (pixels come back opaque) and area-averaged down to the largest size of its proportions
// within the limits. width and height stay the natural size. Leaves the image empty when the whole picture
// cannot be had (a form other than JPEG decoded only in part), whatever the error.
Error DecodeFittedPicture(const Byte* data, size_t size, const Limits& limits, Pixel background, Image& out);

// For a viewer of the whole picture: JPEG at the smallest DCT scale whose upright size still covers
// fitWidth x fitHeight (never above natural size), every other form whole.
Error DecodeWholePicture(const Byte* data, size_t size, int fitWidth, int fitHeight, Image& out);

}  // namespace picture
