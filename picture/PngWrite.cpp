// PNG written through libspng's encoder, one row at a time from the image's pixels, into its own buffer.
#include "picture/PngWrite.h"

#include <cstdlib>
#include <memory>

#include "picture/ByteReader.h"
#include "picture/SpngContext.h"

namespace picture {
namespace {

// The encoded buffer is the caller's once taken from the context; libspng allocates it with malloc.
struct BufferFree {
  void operator()(void* p) const { std::free(p); }
};

bool Opaque(const Image& image) {
  for (const Pixel& p : image.pixels)
    if (p.a != 255) return false;
  return true;
}

}  // namespace

std::vector<Byte> EncodePng(const Image& image) {
  if (!image.HasPixels() || image.pixels.size() != static_cast<size_t>(image.shownWidth) * image.shownHeight)
    return {};
  const bool opaque = Opaque(image);
  const size_t channels = opaque ? 3 : 4;
  size_t rowBytes = 0;
  if (!CheckedMul(static_cast<size_t>(image.shownWidth), channels, rowBytes)) return {};

  const SpngContext owner(spng_ctx_new(SPNG_CTX_ENCODER));
  spng_ctx* ctx = owner.get();
  if (!ctx || spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1) != 0) return {};
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(image.shownWidth);
  ihdr.height = static_cast<uint32_t>(image.shownHeight);
  ihdr.bit_depth = 8;
  ihdr.color_type = opaque ? SPNG_COLOR_TYPE_TRUECOLOR : SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  if (spng_set_ihdr(ctx, &ihdr) != 0) return {};
  if (spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) != 0)
    return {};

  std::vector<Byte> row(rowBytes);
  int status = 0;
  for (int y = 0; y < image.shownHeight && status == 0; ++y) {
    Byte* out = row.data();
    for (int x = 0; x < image.shownWidth; ++x) {
      const Pixel& p = image.At(x, y);
      *out++ = p.r;
      *out++ = p.g;
      *out++ = p.b;
      if (!opaque) *out++ = p.a;
    }
    status = spng_encode_row(ctx, row.data(), row.size());
  }
  // The last row answers SPNG_EOI, having written IEND (the finalize flag); anything else is a failure.
  if (status != SPNG_EOI) return {};

  size_t size = 0;
  int error = 0;
  std::unique_ptr<void, BufferFree> png(spng_get_png_buffer(ctx, &size, &error));
  if (!png || error != 0) return {};
  const Byte* bytes = static_cast<const Byte*>(png.get());
  return std::vector<Byte>(bytes, bytes + size);
}

}  // namespace picture
