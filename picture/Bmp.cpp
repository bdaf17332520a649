// BMP files: the 14-byte file header, then a device-independent bitmap (see Dib.cpp).
//
// Choices where readers differ:
// - 32-bit BI_RGB: the 4th byte is unused (as GDI treats it), so the picture is opaque.
// - Bit fields with an alpha mask: the alpha is used, unless every decoded pixel has alpha 0, in which
//   case the mask is taken for a mistake of the writer and the picture is shown opaque.
// - Pixels an RLE stream leaves undefined (delta, early end of line or bitmap) are transparent.
#include "picture/ByteReader.h"
#include "picture/Dib.h"
#include "picture/Picture.h"

namespace picture {

Error DecodeBmp(const Byte* data, size_t size, const Limits& limits, Image& out) {
  out = Image{};
  if (!data || size == 0) return Error::Empty;
  ByteReader r(data, size);
  const uint8_t b = r.U8();
  const uint8_t m = r.U8();
  if (!r.Ok() || b != 'B' || m != 'M') return r.Ok() ? Error::UnknownFormat : Error::Truncated;
  r.Skip(8);  // file size and two reserved words: often wrong, never needed
  const uint32_t offBits = r.U32le();
  if (!r.Ok()) return Error::Truncated;

  dib::Info info;
  Error e = dib::ReadInfo(data, size, 14, offBits, dib::Source::File, info);
  if (e != Error::Ok) return e;
  dib::Result res = dib::DecodePixels(data, size, info, limits, out);
  if (info.alpha.bits && !res.anyAlpha) {
    info.alpha = dib::Channel{};
    res = dib::DecodePixels(data, size, info, limits, out);
  }
  return res.error;
}

}  // namespace picture
