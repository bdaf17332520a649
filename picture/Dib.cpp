// The device-independent bitmap shared by BMP files and ICO/CUR entries: header, palette, rows, RLE.
#include "picture/Dib.h"

#include <algorithm>

#include "picture/ByteReader.h"
#include "picture/Limits.h"

namespace picture::dib {
namespace {


// A mask must be one run of set bits; an empty mask is a channel that is always 0.
bool MakeChannel(uint32_t mask, Channel& ch) {
  ch = Channel{};
  ch.mask = mask;
  if (mask == 0) return true;
  while (!((mask >> ch.shift) & 1u)) ++ch.shift;
  uint32_t rest = mask >> ch.shift;
  while (ch.bits < 32 && ((rest >> ch.bits) & 1u)) ++ch.bits;
  return ch.bits == 32 || (rest >> ch.bits) == 0;
}

// Scales an n-bit channel to 8 bits by proportion (31 -> 255, not 248), rounding to nearest.
uint8_t Scale(const Channel& ch, uint32_t v) {
  if (ch.bits == 0) return 0;
  uint64_t x = (v & ch.mask) >> ch.shift;
  uint64_t max = (ch.bits >= 32) ? 0xFFFFFFFFull : ((1ull << ch.bits) - 1);
  return static_cast<uint8_t>((x * 255 + max / 2) / max);
}

constexpr Pixel kBlack{0, 0, 0, 255};

// Sizes of the Windows info headers (BITMAPINFOHEADER, V2, V3, V4, V5); OS/2 2.x headers are 16 to 64 bytes.
bool IsWindowsHeader(uint32_t size) { return size == 40 || size == 52 || size == 56 || size == 108 || size == 124; }
bool IsOs2v2Header(uint32_t size) { return size >= 16 && size <= 64 && size % 4 == 0 && !IsWindowsHeader(size); }

class Writer {
 public:
  Writer(const Info& info, Image& out) : info_(info), out_(out) {}

  Pixel FromIndex(unsigned index) const {
    return index < static_cast<unsigned>(info_.paletteCount) ? info_.palette[index] : kBlack;
  }
  Pixel FromBits(uint32_t v) {
    Pixel p{Scale(info_.red, v), Scale(info_.green, v), Scale(info_.blue, v), 255};
    if (info_.alpha.bits) {
      p.a = Scale(info_.alpha, v);
      anyAlpha_ |= p.a != 0;
    }
    return p;
  }

  // One stored row; `p` holds at least the bytes of the visible pixels.
  void Row(int y, const Byte* p) {
    Pixel* dst = &out_.pixels[static_cast<size_t>(y) * out_.shownWidth];
    const int n = out_.shownWidth;
    switch (info_.bitsPerPixel) {
      case 1:
      case 2:
      case 4:
      case 8: {
        const int bpp = info_.bitsPerPixel;
        const unsigned mask = (1u << bpp) - 1;
        for (int x = 0; x < n; ++x) {
          size_t bit = static_cast<size_t>(x) * bpp;
          unsigned index = (p[bit >> 3] >> (8 - bpp - (bit & 7))) & mask;
          dst[x] = FromIndex(index);
        }
        break;
      }
      case 16:
        for (int x = 0; x < n; ++x) dst[x] = FromBits(ByteReader::Le16(p + 2 * x));
        break;
      case 24:
        for (int x = 0; x < n; ++x) dst[x] = Pixel{p[3 * x + 2], p[3 * x + 1], p[3 * x], 255};
        break;
      case 32:
        if (info_.compression == kBitFields || info_.compression == kAlphaBitFields) {
          for (int x = 0; x < n; ++x) dst[x] = FromBits(ByteReader::Le32(p + 4 * x));
        } else {
          for (int x = 0; x < n; ++x) {
            const Byte* q = p + 4 * x;
            dst[x] = Pixel{q[2], q[1], q[0], info_.alphaByte ? q[3] : uint8_t{255}};
            anyAlpha_ |= info_.alphaByte && q[3] != 0;
          }
        }
        break;
    }
  }

  // One pixel of an RLE bitmap, given by its stored row (0 = bottom row).
  void Put(int64_t x, int64_t row, unsigned index) {
    int64_t y = info_.height - 1 - row;
    if (x < 0 || x >= out_.shownWidth || y < 0 || y >= out_.shownHeight) return;
    out_.pixels[static_cast<size_t>(y) * out_.shownWidth + static_cast<size_t>(x)] = FromIndex(index);
  }
  bool RowVisible(int64_t row) const {
    int64_t y = info_.height - 1 - row;
    return y >= 0 && y < out_.shownHeight;
  }

  bool AnyAlpha() const { return anyAlpha_; }

 private:
  const Info& info_;
  Image& out_;
  bool anyAlpha_ = false;
};

Error DecodeRows(const Byte* data, size_t size, const Info& info, Writer& w, const Image& out) {
  // Only the visible rows are read, and only their visible bytes: the rows are found by seeking.
  size_t visibleBits = 0;
  if (!CheckedMul(static_cast<size_t>(out.shownWidth), static_cast<size_t>(info.bitsPerPixel), visibleBits))
    return Error::TooLarge;
  const size_t visibleBytes = (visibleBits + 7) / 8;
  const size_t available = size - info.pixelOffset;
  bool missing = false;
  for (int y = 0; y < out.shownHeight; ++y) {
    const size_t stored = info.topDown ? static_cast<size_t>(y) : static_cast<size_t>(info.height - 1 - y);
    size_t start = 0;
    if (!CheckedMul(stored, info.stride, start) || start > available || available - start < visibleBytes) {
      missing = true;
      continue;
    }
    w.Row(y, data + info.pixelOffset + start);
  }
  return missing ? Error::Truncated : Error::Ok;
}

// RLE8/RLE4 (bottom-up only): runs, end of line, end of bitmap, delta, absolute runs. Pixels the
// stream skips (delta, early end of line or bitmap) stay transparent. Runs that cross the end of a
// row are cut there, and the bitmap is then reported damaged; data past the top row ends decoding.
Error DecodeRle(const Byte* data, size_t size, const Info& info, Writer& w) {
  ByteReader r(data, size);
  r.Seek(info.pixelOffset);
  const bool rle4 = info.compression == kRle4;
  const int64_t width = info.width;
  const int64_t height = info.height;
  int64_t x = 0;
  int64_t row = 0;
  bool damaged = false;
  for (;;) {
    if (row >= height) return damaged ? Error::Corrupt : Error::Ok;  // nothing more can be drawn
    if (r.Remaining() < 2) return Error::Truncated;
    const unsigned count = r.U8();
    const unsigned value = r.U8();
    if (count > 0) {
      if (x + count > width) damaged = true;
      if (w.RowVisible(row)) {
        const int64_t end = std::min<int64_t>(x + count, width);
        for (int64_t i = x; i < end; ++i) {
          unsigned index = rle4 ? (((i - x) & 1) ? (value & 15) : (value >> 4)) : value;
          w.Put(i, row, index);
        }
      }
      x += count;
    } else if (value == 0) {
      x = 0;
      ++row;
    } else if (value == 1) {
      return damaged ? Error::Corrupt : Error::Ok;
    } else if (value == 2) {
      const unsigned dx = r.U8();
      const unsigned dy = r.U8();
      if (!r.Ok()) return Error::Truncated;
      x += dx;
      row += dy;
      if (x > width) damaged = true;
    } else {
      const unsigned n = value;
      const size_t bytes = rle4 ? (n + 1) / 2 : n;
      const size_t padded = bytes + (bytes & 1);
      if (r.Remaining() < bytes) return Error::Truncated;
      if (x + n > width) damaged = true;
      const Byte* p = r.Here();
      if (w.RowVisible(row)) {
        const int64_t end = std::min<int64_t>(x + n, width);
        for (int64_t i = x; i < end; ++i) {
          const size_t k = static_cast<size_t>(i - x);
          unsigned index = rle4 ? ((k & 1) ? (p[k / 2] & 15) : (p[k / 2] >> 4)) : p[k];
          w.Put(i, row, index);
        }
      }
      x += n;
      if (!r.Skip(std::min(padded, r.Remaining()))) return Error::Truncated;
    }
  }
}

}  // namespace

Error ReadInfo(const Byte* data, size_t size, size_t at, size_t offBits, Source source, Info& info) {
  info = Info{};
  ByteReader r(data, size);
  if (!r.Seek(at)) return Error::Truncated;
  const uint32_t headerSize = r.U32le();
  if (!r.Ok()) return Error::Truncated;
  const bool core = headerSize == 12;  // OS/2 1.x BITMAPCOREHEADER: 16-bit sizes, 3-byte palette entries
  const bool os2v2 = IsOs2v2Header(headerSize);
  if (!core && !os2v2 && !IsWindowsHeader(headerSize)) return Error::BadHeader;
  if (r.Remaining() < headerSize - 4) return Error::Truncated;

  // Shorter OS/2 2.x headers simply leave the later fields out: read them as zero.
  Byte h[124] = {};
  r.Read(h + 4, std::min<size_t>(headerSize, sizeof h) - 4);

  int64_t width, height;
  unsigned planes, bpp;
  uint32_t compression = kRgb, colorsUsed = 0;
  if (core) {
    width = ByteReader::Le16(h + 4);
    height = ByteReader::Le16(h + 6);
    planes = ByteReader::Le16(h + 8);
    bpp = ByteReader::Le16(h + 10);
  } else {
    width = static_cast<int32_t>(ByteReader::Le32(h + 4));
    height = static_cast<int32_t>(ByteReader::Le32(h + 8));
    planes = ByteReader::Le16(h + 12);
    bpp = ByteReader::Le16(h + 14);
    compression = ByteReader::Le32(h + 16);
    colorsUsed = ByteReader::Le32(h + 32);
  }
  info.headerSize = headerSize;
  if (planes != 1) return Error::BadHeader;
  if (width <= 0 || height == 0) return Error::BadHeader;
  info.topDown = height < 0;
  if (height < 0) height = -height;
  if (source == Source::Icon) {
    height /= 2;  // colour rows, then as many rows of AND mask
    if (height == 0) return Error::BadHeader;
  }
  if (width > kMaxDibSide || height > kMaxDibSide) return Error::TooLarge;
  info.width = static_cast<int>(width);
  info.height = static_cast<int>(height);

  switch (bpp) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    case 0:   // the bitmap is a JPEG or PNG stream
    case 64:  // 16 bits per channel
      return Error::Unsupported;
    default: return Error::BadHeader;
  }
  info.bitsPerPixel = static_cast<int>(bpp);

  // OS/2 2.x reuses 3 and 4 for Huffman 1D and RLE24.
  if (os2v2 && (compression == 3 || compression == 4)) return Error::Unsupported;
  switch (compression) {
    case kRgb: break;
    case kRle8:
    case kRle4:
      if (bpp != (compression == kRle8 ? 8u : 4u) || source == Source::Icon) return Error::BadHeader;
      if (info.topDown) return Error::BadHeader;  // RLE bitmaps are bottom-up by definition
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (bpp != 16 && bpp != 32) return Error::BadHeader;
      break;
    case kJpeg:
    case kPng: return Error::Unsupported;
    default: return Error::BadHeader;
  }
  info.compression = compression;

  size_t pos = at + headerSize;
  r.Seek(pos);
  if (compression == kBitFields || compression == kAlphaBitFields) {
    uint32_t masks[4] = {};
    if (headerSize >= 52) {
      for (int i = 0; i < 3; ++i) masks[i] = ByteReader::Le32(h + 40 + 4 * i);
      if (headerSize >= 56) masks[3] = ByteReader::Le32(h + 52);
    } else {
      // BITMAPINFOHEADER: the masks follow the header.
      const int n = compression == kAlphaBitFields ? 4 : 3;
      for (int i = 0; i < n; ++i) masks[i] = r.U32le();
      if (!r.Ok()) return Error::Truncated;
      pos += 4 * n;
    }
    if (bpp == 16) {
      for (uint32_t m : masks)
        if (m > 0xFFFF) return Error::BadHeader;
    }
    if (!MakeChannel(masks[0], info.red) || !MakeChannel(masks[1], info.green) || !MakeChannel(masks[2], info.blue) ||
        !MakeChannel(masks[3], info.alpha))
      return Error::BadHeader;
  } else if (bpp == 16) {
    MakeChannel(0x7C00, info.red);  // 5-5-5, top bit unused
    MakeChannel(0x03E0, info.green);
    MakeChannel(0x001F, info.blue);
  } else if (bpp == 32 && source == Source::Icon) {
    info.alphaByte = true;
  }

  const size_t entrySize = core ? 3 : 4;
  size_t paletteEnd = pos;
  if (bpp <= 8) {
    const size_t full = size_t{1} << bpp;
    size_t count = core ? full : (colorsUsed ? colorsUsed : full);
    if (core && offBits > pos) count = std::min(count, (offBits - pos) / entrySize);  // short OS/2 palettes
    size_t bytes = 0;
    if (!CheckedMul(count, entrySize, bytes)) return Error::BadHeader;
    // More entries than the depth can index is tolerated only while they lie within the file.
    if (count > full && bytes > size - pos) return Error::BadHeader;
    const size_t used = std::min(count, full);
    if (size - pos < used * entrySize) return Error::Truncated;
    for (size_t i = 0; i < used; ++i) {
      const Byte* e = data + pos + i * entrySize;
      info.palette[i] = Pixel{e[2], e[1], e[0], 255};
    }
    info.paletteCount = static_cast<int>(used);
    paletteEnd = pos + bytes;
  } else if (colorsUsed) {
    // A palette beside true colour is legal and unused; skip it.
    size_t bytes = 0;
    if (!CheckedMul(colorsUsed, entrySize, bytes) || bytes > size - pos) bytes = size - pos;
    paletteEnd = pos + bytes;
  }

  if (source == Source::File && offBits >= at + headerSize) {
    info.pixelOffset = offBits;
  } else {
    info.pixelOffset = paletteEnd;
  }

  size_t bits = 0;
  if (!CheckedMul(static_cast<size_t>(info.width), bpp, bits)) return Error::TooLarge;
  info.stride = (bits + 31) / 32 * 4;
  return Error::Ok;
}

Result DecodePixels(const Byte* data, size_t size, const Info& info, const Limits& limits, Image& out) {
  out = Image{};
  out.width = info.width;
  out.height = info.height;
  if (info.pixelOffset >= size) return {Error::Truncated, false};
  const int shownWidth = ShownSpan(info.width, limits.maxWidth);
  const int shownHeight = ShownSpan(info.height, limits.maxHeight);
  size_t count = 0;
  if (!CheckedMul(static_cast<size_t>(shownWidth), static_cast<size_t>(shownHeight), count, kMaxDibShownPixels))
    return {Error::TooLarge, false};
  out.shownWidth = shownWidth;
  out.shownHeight = shownHeight;
  out.pixels.assign(count, Pixel{});

  Writer w(info, out);
  Error e = (info.compression == kRle8 || info.compression == kRle4) ? DecodeRle(data, size, info, w)
                                                                      : DecodeRows(data, size, info, w, out);
  return {e, w.AnyAlpha()};
}

}  // namespace picture::dib
