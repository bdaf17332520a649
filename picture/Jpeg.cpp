// Placeholder until the decoder lands.
#include "picture/Picture.h"

namespace picture {
Error DecodeJpeg(const Byte*, size_t, const Limits&, Image& out) {
  out = Image{};
  return Error::Unsupported;
}
}  // namespace picture
