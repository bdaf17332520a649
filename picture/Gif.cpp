// GIF (87a and 89a): the first image of the file on its logical screen, as the photo box shows it.
// Only rows that fall inside the box are decoded; the screen around the image and the transparent
// index come out transparent, so the box's own background shows through.
#include <cstdint>

#include "picture/ByteReader.h"
#include "picture/Limits.h"
#include "picture/Picture.h"
#include "picture/Signature.h"

namespace picture {
namespace {

constexpr int kMaxCodes = 4096;  // LZW codes are at most 12 bits wide

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

struct ColourTable {
  Rgb colours[256];
  int count = 0;
};

bool ReadColourTable(ByteReader& r, int count, ColourTable& table) {
  table.count = count;
  for (int i = 0; i < count; ++i) {
    table.colours[i].r = r.U8();
    table.colours[i].g = r.U8();
    table.colours[i].b = r.U8();
  }
  return r.Ok();
}

// Files without any colour table (allowed by the format, which leaves the colours to the viewer):
// index 0 is black and index 1 white, which is what such files are written for.
void DefaultColourTable(ColourTable& table) {
  table.count = 2;
  table.colours[0] = {0, 0, 0};
  table.colours[1] = {255, 255, 255};
}

// Skips a chain of data sub-blocks up to and including its zero-length terminator.
bool SkipSubBlocks(ByteReader& r) {
  for (;;) {
    const uint8_t n = r.U8();
    if (!r.Ok()) return false;
    if (n == 0) return true;
    if (!r.Skip(n)) return false;
  }
}

// The bytes of the image's data sub-blocks, one at a time.
class SubBlockStream {
 public:
  explicit SubBlockStream(ByteReader& r) : r_(r) {}

  // False at the terminator or at the end of the file.
  bool Next(uint8_t& byte) {
    while (left_ == 0) {
      if (ended_) return false;
      const uint8_t n = r_.U8();
      if (!r_.Ok()) {
        ended_ = true;
        return false;
      }
      if (n == 0) {
        ended_ = true;
        return false;
      }
      left_ = n;
    }
    byte = r_.U8();
    if (!r_.Ok()) {
      ended_ = true;
      left_ = 0;
      return false;
    }
    --left_;
    return true;
  }

 private:
  ByteReader& r_;
  int left_ = 0;
  bool ended_ = false;
};

// Places decoded indexes into the visible part of the logical screen, row by row, in the image's
// row order (interlaced images come in four passes).
class PixelSink {
 public:
  PixelSink(Image& out, const ColourTable& table, int transparent, int left, int top, int width, int height,
            bool interlaced)
      : out_(out), table_(table), transparent_(transparent), left_(left), top_(top), width_(width),
        height_(height), interlaced_(interlaced) {
    // Columns and rows of the image that land inside the shown region of the screen.
    visibleColumns_ = ClampSpan(out.shownWidth - left, width);
    neededRows_ = ClampSpan(out.shownHeight - top, height);
    if (visibleColumns_ == 0) neededRows_ = 0;
    SetRow();
  }

  bool Done() const { return neededRows_ == 0 || finished_; }

  void Put(int index) {
    if (rowPixels_ && x_ < visibleColumns_) {
      Pixel& p = rowPixels_[x_];
      if (index == transparent_ || index >= table_.count) {
        p = Pixel{};
      } else {
        const Rgb& c = table_.colours[index];
        p = Pixel{c.r, c.g, c.b, 255};
      }
    }
    if (++x_ < width_) return;
    x_ = 0;
    if (y_ < neededRowsTotal()) --neededRows_;
    NextRow();
  }

 private:
  static int ClampSpan(int room, int length) { return room <= 0 ? 0 : (room < length ? room : length); }
  int neededRowsTotal() const { return ClampSpan(out_.shownHeight - top_, height_); }

  void NextRow() {
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    if (!interlaced_) {
      ++y_;
    } else {
      y_ += kStep[pass_];
      while (y_ >= height_ && pass_ < 3) {
        ++pass_;
        y_ = kStart[pass_];
      }
    }
    if (y_ >= height_) finished_ = true;
    SetRow();
  }

  void SetRow() {
    rowPixels_ = nullptr;
    if (finished_ || y_ >= neededRowsTotal()) return;
    rowPixels_ = out_.pixels.data() + static_cast<size_t>(top_ + y_) * out_.shownWidth + left_;
  }

  Image& out_;
  const ColourTable& table_;
  int transparent_;
  int left_, top_, width_, height_;
  bool interlaced_;
  int visibleColumns_ = 0;
  int neededRows_ = 0;
  int x_ = 0, y_ = 0, pass_ = 0;
  bool finished_ = false;
  Pixel* rowPixels_ = nullptr;
};

enum class LzwEnd { Done, EndOfData, Invalid };

// Variable-width LZW as GIF uses it: codes packed from the least significant bit, a clear code,
// an end code, and a table of at most 4096 strings that stops growing when full.
LzwEnd DecodeLzw(SubBlockStream& in, int minCodeSize, PixelSink& sink) {
  uint16_t prefix[kMaxCodes];
  uint16_t suffix[kMaxCodes];     // literals reach 2047 with the widest start size
  uint16_t stack[kMaxCodes + 1];  // one string of the table, last pixel first

  const int clear = 1 << minCodeSize;
  const int end = clear + 1;
  int codeSize = minCodeSize + 1;
  int next = clear + 2;
  int previous = -1;
  uint16_t firstOfPrevious = 0;
  uint32_t bits = 0;
  int bitCount = 0;

  while (!sink.Done()) {
    while (bitCount < codeSize) {
      uint8_t byte;
      if (!in.Next(byte)) return LzwEnd::EndOfData;
      bits |= static_cast<uint32_t>(byte) << bitCount;
      bitCount += 8;
    }
    const int code = static_cast<int>(bits & ((1u << codeSize) - 1));
    bits >>= codeSize;
    bitCount -= codeSize;

    if (code == clear) {
      codeSize = minCodeSize + 1;
      next = clear + 2;
      previous = -1;
      continue;
    }
    if (code == end) return LzwEnd::EndOfData;

    if (previous < 0) {
      if (code > clear) return LzwEnd::Invalid;  // only a literal may follow a clear code
      sink.Put(code);
      previous = code;
      firstOfPrevious = static_cast<uint16_t>(code);
      continue;
    }
    if (code > next) return LzwEnd::Invalid;

    int sp = 0;
    int cur = code;
    if (code == next) {  // the string being defined: previous string plus its own first byte
      if (next >= kMaxCodes) return LzwEnd::Invalid;
      stack[sp++] = firstOfPrevious;
      cur = previous;
    }
    while (cur > end) {
      stack[sp++] = suffix[cur];
      cur = prefix[cur];
    }
    const uint16_t first = static_cast<uint16_t>(cur);
    stack[sp++] = first;
    while (sp > 0 && !sink.Done()) sink.Put(stack[--sp]);

    if (next < kMaxCodes) {
      prefix[next] = static_cast<uint16_t>(previous);
      suffix[next] = first;
      ++next;
      if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
    }
    previous = code;
    firstOfPrevious = first;
  }
  return LzwEnd::Done;
}

// The shown region, all transparent until pixels are decoded into it.
void StartImage(Image& out, int width, int height, const Limits& limits) {
  out.width = width;
  out.height = height;
  out.shownWidth = ShownSpan(width, limits.maxWidth);
  out.shownHeight = ShownSpan(height, limits.maxHeight);
  out.pixels.assign(static_cast<size_t>(out.shownWidth) * static_cast<size_t>(out.shownHeight), Pixel{});
}

}  // namespace

Error DecodeGif(const Byte* data, size_t size, const Limits& limits, Image& out) {
  out = Image{};
  if (!data || size == 0) return Error::Empty;
  if (!HasSignature(Format::Gif, data, size)) return Error::UnknownFormat;
  ByteReader r(data, size);
  r.Skip(6);  // GIF87a or GIF89a

  const int screenWidth = r.U16le();
  const int screenHeight = r.U16le();
  const uint8_t screenFlags = r.U8();
  r.Skip(2);  // background index (we show the box's background instead) and aspect ratio
  if (!r.Ok()) return Error::Truncated;
  if (screenWidth == 0 || screenHeight == 0) return Error::BadHeader;
  if (static_cast<uint64_t>(screenWidth) * static_cast<uint64_t>(screenHeight) > kMaxPixels)
    return Error::TooLarge;
  // From here on the screen is shown, clear until the first image is drawn on it.
  StartImage(out, screenWidth, screenHeight, limits);

  ColourTable global;
  const bool hasGlobal = (screenFlags & 0x80) != 0;
  if (hasGlobal && !ReadColourTable(r, 2 << (screenFlags & 7), global)) return Error::Truncated;

  int transparent = -1;
  for (;;) {
    const uint8_t introducer = r.U8();
    if (!r.Ok()) return Error::Truncated;
    if (introducer == 0x3B) return Error::Ok;  // a trailer before any image: the screen stays clear
    if (introducer == 0x21) {
      const uint8_t label = r.U8();
      if (!r.Ok()) return Error::Truncated;
      if (label == 0xF9) {  // graphic control: the transparent index of the image that follows
        const uint8_t n = r.U8();
        if (!r.Ok()) return Error::Truncated;
        if (n >= 4) {
          const uint8_t flags = r.U8();
          r.Skip(2);  // delay
          const uint8_t index = r.U8();
          if (!r.Skip(n - 4u)) return Error::Truncated;
          transparent = (flags & 1) ? index : -1;
        } else if (!r.Skip(n)) {
          return Error::Truncated;
        }
      }
      if (!SkipSubBlocks(r)) return Error::Truncated;
      continue;
    }
    if (introducer != 0x2C) return Error::Corrupt;
    break;
  }

  const int left = r.U16le();
  const int top = r.U16le();
  const int width = r.U16le();
  const int height = r.U16le();
  const uint8_t imageFlags = r.U8();
  if (!r.Ok()) return Error::Truncated;

  if (width == 0 || height == 0) return Error::Ok;  // an image without pixels leaves the screen clear

  ColourTable local;
  const ColourTable* table = &global;
  if (imageFlags & 0x80) {
    if (!ReadColourTable(r, 2 << (imageFlags & 7), local)) return Error::Truncated;
    table = &local;
  } else if (!hasGlobal) {
    DefaultColourTable(local);
    table = &local;
  }

  const uint8_t minCodeSize = r.U8();
  if (!r.Ok()) return Error::Truncated;
  if (minCodeSize < 1 || minCodeSize > 11) return Error::Corrupt;  // the first codes must fit 12 bits

  // The shown region lies inside the logical screen, so whatever of the image lies outside the
  // screen is cut off with it.
  PixelSink sink(out, *table, transparent, left, top, width, height, (imageFlags & 0x40) != 0);
  if (sink.Done()) return Error::Ok;  // nothing of the image falls inside the box
  SubBlockStream stream(r);
  switch (DecodeLzw(stream, minCodeSize, sink)) {
    case LzwEnd::Done: return Error::Ok;
    case LzwEnd::Invalid: return Error::Corrupt;
    case LzwEnd::EndOfData: break;
  }
  return sink.Done() ? Error::Ok : Error::Truncated;
}

}  // namespace picture
