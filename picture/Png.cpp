// PNG through libspng: every colour type and bit depth, tRNS, 16-bit samples shown by their high byte,
// Adam7. Scanlines are decoded one at a time and only the box's columns are kept, so a tall picture is
// read no further than the box's last row (an interlaced one up to that row of its last pass).
// Gamma, chromaticities and colour profiles are not applied, as for the other forms.
// A bad CRC in a critical chunk refuses the picture; one in an ancillary chunk drops that chunk.
// Palette indices past the palette draw opaque black, as in bitmaps.
#include "picture/Png.h"

#include <cstring>

#include "picture/ByteReader.h"
#include "picture/Limits.h"
#include "picture/Signature.h"
#include "picture/SpngContext.h"

namespace picture {
namespace {

// Text, profiles and unknown chunks are kept by libspng until the end; no real picture needs more.
constexpr size_t kMaxChunk = size_t{64} << 20;
constexpr size_t kMaxChunkCache = size_t{64} << 20;

constexpr int kAdam7XStart[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kAdam7YStart[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kAdam7XStep[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int kAdam7YStep[7] = {8, 8, 8, 4, 4, 2, 2};

// The bytes as a stream: libspng then inflates a chunk as it reads it, in pieces of at most 8 KiB, so a
// file cut inside IDAT still gives the rows before the cut (a buffer would have it read the chunk whole
// first).
struct Source {
  const Byte* data;
  size_t size;
  size_t at = 0;
};

int ReadSource(spng_ctx*, void* user, void* dst, size_t length) {
  auto* s = static_cast<Source*>(user);
  if (length > s->size - s->at) return SPNG_IO_EOF;
  std::memcpy(dst, s->data + s->at, length);
  s->at += length;
  return 0;
}

Error ErrorFromSpng(int code, bool decoding) {
  switch (code) {
    case SPNG_EOF:
    case SPNG_IO_EOF:
    case SPNG_EIDAT_TOO_SHORT:
      return Error::Truncated;
    case SPNG_EWIDTH:
    case SPNG_EHEIGHT:
    case SPNG_EUSER_WIDTH:
    case SPNG_EUSER_HEIGHT:
    case SPNG_EOVERFLOW:
    case SPNG_ECHUNK_LIMITS:
    case SPNG_EMEM:
      return Error::TooLarge;
    case SPNG_ESIGNATURE:
      return Error::UnknownFormat;
    default:
      return decoding ? Error::Corrupt : Error::BadHeader;
  }
}

int ChannelsOf(int colourType) {
  switch (colourType) {
    case SPNG_COLOR_TYPE_GRAYSCALE: return 1;
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    case SPNG_COLOR_TYPE_INDEXED: return 1;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
    default: return 0;
  }
}

}  // namespace

Error ReadPngHeader(const Byte* data, size_t size, PngHeader& header) {
  // Signature, then IHDR first: length 13, type, width, height, depth, colour type.
  if (!HasSignature(Format::Png, data, size) || size < 8 + 8 + 13) return Error::BadHeader;
  const Byte* ihdr = data + 8;
  if (std::memcmp(ihdr + 4, "IHDR", 4) != 0) return Error::BadHeader;
  auto be32 = [](const Byte* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
  };
  const uint32_t w = be32(ihdr + 8), h = be32(ihdr + 12);
  const int channels = ChannelsOf(ihdr[17]);
  if (w == 0 || h == 0 || channels == 0) return Error::BadHeader;
  if (w > static_cast<uint32_t>(kMaxDibSide) || h > static_cast<uint32_t>(kMaxDibSide)) return Error::TooLarge;
  header.width = static_cast<int>(w);
  header.height = static_cast<int>(h);
  header.bitsPerPixel = channels * ihdr[16];
  return Error::Ok;
}

Error DecodePng(const Byte* data, size_t size, const Limits& limits, Image& out) {
  out = Image{};
  if (!data || size == 0) return Error::Empty;
  if (!HasSignature(Format::Png, data, size)) return Error::UnknownFormat;

  const SpngContext owner(spng_ctx_new(0));
  spng_ctx* ctx = owner.get();
  if (!ctx) return Error::TooLarge;
  spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
  spng_set_image_limits(ctx, kMaxDibSide, kMaxDibSide);
  spng_set_chunk_limits(ctx, kMaxChunk, kMaxChunkCache);
  Source source{data, size};
  if (spng_set_png_stream(ctx, ReadSource, &source) != 0) return Error::BadHeader;

  spng_ihdr ihdr{};
  if (const int e = spng_get_ihdr(ctx, &ihdr)) return ErrorFromSpng(e, false);
  if (static_cast<uint64_t>(ihdr.width) * ihdr.height > kMaxPixels) return Error::TooLarge;
  out.width = static_cast<int>(ihdr.width);
  out.height = static_cast<int>(ihdr.height);
  const int shownWidth = ShownSpan(out.width, limits.maxWidth);
  const int shownHeight = ShownSpan(out.height, limits.maxHeight);
  if (shownWidth == 0 || shownHeight == 0) return Error::Ok;

  // Palettes are applied here, so that an index past the palette has a colour of our choosing.
  const bool indexed = ihdr.color_type == SPNG_COLOR_TYPE_INDEXED;
  Pixel palette[256];
  for (Pixel& p : palette) p = Pixel{0, 0, 0, 255};
  const int format = indexed ? SPNG_FMT_PNG : SPNG_FMT_RGBA8;
  if (const int e = spng_decode_image(ctx, nullptr, 0, format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
    return ErrorFromSpng(e, false);
  if (indexed) {
    spng_plte plte{};
    if (spng_get_plte(ctx, &plte) != 0) return Error::BadHeader;
    for (uint32_t i = 0; i < plte.n_entries && i < 256; ++i)
      palette[i] = Pixel{plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue, 255};
    spng_trns trns{};
    if (spng_get_trns(ctx, &trns) == 0)
      for (uint32_t i = 0; i < trns.n_type3_entries && i < 256; ++i) palette[i].a = trns.type3_alpha[i];
  }

  size_t scanlineBytes = 0;
  if (!CheckedMul(ihdr.width, 8, scanlineBytes)) return Error::TooLarge;
  std::vector<Byte> scanline(scanlineBytes);
  out.pixels.assign(static_cast<size_t>(shownWidth) * shownHeight, Pixel{});
  out.shownWidth = shownWidth;
  out.shownHeight = shownHeight;

  const bool interlaced = ihdr.interlace_method != 0;
  const int depth = ihdr.bit_depth;
  int rowsDone = 0;  // of a plain picture: rows complete from the top
  int status = 0;
  for (;;) {
    spng_row_info info{};
    if (spng_get_row_info(ctx, &info) != 0) break;
    const int pass = interlaced ? info.pass : 0;
    const int y = interlaced ? kAdam7YStart[pass] + static_cast<int>(info.scanline_idx) * kAdam7YStep[pass]
                             : static_cast<int>(info.scanline_idx);
    // The last pass holds the odd rows; past the box there is nothing left to show.
    if ((!interlaced || pass == 6) && y >= shownHeight) break;
    status = spng_decode_scanline(ctx, scanline.data(), scanline.size());
    if (status != 0 && status != SPNG_EOI) break;
    if (y < shownHeight) {
      const int x0 = interlaced ? kAdam7XStart[pass] : 0;
      const int step = interlaced ? kAdam7XStep[pass] : 1;
      Pixel* row = out.pixels.data() + static_cast<size_t>(y) * shownWidth;
      int k = 0;
      for (int x = x0; x < shownWidth; x += step, ++k) {
        if (indexed) {
          const int bitPos = k * depth;
          const int index = (scanline[bitPos >> 3] >> (8 - depth - (bitPos & 7))) & ((1 << depth) - 1);
          row[x] = palette[index];
        } else {
          const Byte* p = &scanline[static_cast<size_t>(k) * 4];
          row[x] = Pixel{p[0], p[1], p[2], p[3]};
        }
      }
      if (!interlaced) rowsDone = y + 1;
    }
    if (status == SPNG_EOI) break;
  }
  // The image data ended within its last IDAT chunk, whose CRC libspng checks only on reading past it.
  if (status == SPNG_EOI && spng_decode_chunks(ctx) == SPNG_ECHUNK_CRC) status = SPNG_ECHUNK_CRC;
  if (status == 0 || status == SPNG_EOI) return Error::Ok;

  const Error e = ErrorFromSpng(status, true);
  if (status == SPNG_ECHUNK_CRC || (!interlaced && rowsDone == 0)) {
    out.shownWidth = out.shownHeight = 0;  // refused: nothing of a picture whose bytes fail their check
    out.pixels.clear();
  }
  return e;
}

}  // namespace picture
