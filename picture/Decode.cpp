// Recognising a picture's form and handing it to its decoder.
#include "picture/Picture.h"

namespace picture {

const char* ErrorText(Error e) {
  switch (e) {
    case Error::Ok: return "ok";
    case Error::Empty: return "no bytes";
    case Error::UnknownFormat: return "not a known picture form";
    case Error::Truncated: return "the data ends early";
    case Error::BadHeader: return "a header field is out of range";
    case Error::Unsupported: return "a variant that is not decoded";
    case Error::TooLarge: return "too large";
    case Error::Corrupt: return "damaged data";
  }
  return "?";
}

Format SniffFormat(const Byte*, size_t) { return Format::Unknown; }

Error DecodePicture(const Byte* data, size_t size, const Limits&, Image& out) {
  out = Image{};
  if (!data || size == 0) return Error::Empty;
  return Error::UnknownFormat;
}

}  // namespace picture
