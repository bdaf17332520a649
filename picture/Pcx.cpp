// ZSoft PCX, versions 0 to 5: 1, 2, 4 or 8 bits per pixel in 1 to 4 planes, raw or run-length coded,
// with the 16-colour palette of the header or the 256-colour palette at the end of the file.
// Only the rows the box shows are decoded, and of each row only the bytes of the columns it shows are kept.
#include <cstdint>
#include <vector>

#include "picture/ByteReader.h"
#include "picture/Limits.h"
#include "picture/Picture.h"

namespace picture {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kVgaPaletteSize = 769;  // the byte 0x0C, then 256 RGB triples

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// The image data as one stream of bytes: runs are a count byte 0xC0 | n followed by the value, and
// may run on from one plane or line into the next, as many writers let them.
class RleStream {
 public:
  RleStream(const Byte* begin, const Byte* end, bool coded) : p_(begin), end_(end), coded_(coded) {}

  bool Next(uint8_t& value) {
    while (run_ == 0) {
      if (p_ == end_) return false;
      const uint8_t b = *p_++;
      if (!coded_ || (b & 0xC0) != 0xC0) {
        value = b;
        return true;
      }
      if (p_ == end_) return false;
      runValue_ = *p_++;
      run_ = b & 0x3F;  // a zero-length run is skipped
    }
    --run_;
    value = runValue_;
    return true;
  }

 private:
  const Byte* p_;
  const Byte* end_;
  bool coded_;
  int run_ = 0;
  uint8_t runValue_ = 0;
};

}  // namespace

Error DecodePcx(const Byte* data, size_t size, const Limits& limits, Image& out) {
  out = Image{};
  if (!data || size == 0) return Error::Empty;
  ByteReader r(data, size);
  const uint8_t manufacturer = r.U8();
  const uint8_t version = r.U8();
  const uint8_t encoding = r.U8();
  const uint8_t bits = r.U8();
  const int xMin = r.U16le(), yMin = r.U16le(), xMax = r.U16le(), yMax = r.U16le();
  r.Skip(4);  // resolution
  Rgb headerPalette[16];
  for (Rgb& c : headerPalette) {
    c.r = r.U8();
    c.g = r.U8();
    c.b = r.U8();
  }
  r.Skip(1);
  const int planes = r.U8();
  const int bytesPerLine = r.U16le();
  if (!r.Ok() || size < kHeaderSize) return Error::Truncated;

  if (manufacturer != 0x0A) return Error::UnknownFormat;
  if (version != 0 && version != 2 && version != 3 && version != 4 && version != 5) return Error::BadHeader;
  if (encoding > 1) return Error::BadHeader;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return Error::BadHeader;
  if (planes < 1 || planes > 4) return Error::BadHeader;
  if (xMax < xMin || yMax < yMin) return Error::BadHeader;
  const int width = xMax - xMin + 1;
  const int height = yMax - yMin + 1;
  // Eight bits: palette indexes (1 plane), RGB (3) or RGBA (4). Fewer: up to 4 bits of palette index
  // spread over the planes (1 bit x 1 to 4 planes, 2 bits x 1 or 2, 4 bits x 1).
  if (bits == 8 ? planes == 2 : bits * planes > 4) return Error::Unsupported;
  // Lines are padded to bytesPerLine; odd values are common in the wild.
  const uint64_t bytesNeeded = (static_cast<uint64_t>(width) * bits + 7) / 8;
  if (static_cast<uint64_t>(bytesPerLine) < bytesNeeded) return Error::BadHeader;
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPixels) return Error::TooLarge;

  // 256 colours: a palette after the image data, introduced by 0x0C. Without it the indexes are grey levels.
  Rgb vga[256];
  const Byte* dataEnd = data + size;
  const bool indexed8 = bits == 8 && planes == 1;
  if (indexed8) {
    const bool hasVga = size >= kHeaderSize + kVgaPaletteSize && data[size - kVgaPaletteSize] == 0x0C;
    for (int i = 0; i < 256; ++i) {
      if (hasVga) {
        const Byte* p = data + size - kVgaPaletteSize + 1 + 3 * i;
        vga[i] = {p[0], p[1], p[2]};
      } else {
        vga[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
      }
    }
    if (hasVga) dataEnd = data + size - kVgaPaletteSize;
  }
  // Version 3 files carry no palette: they mean the standard 16 EGA colours.
  if (version == 3) {
    static const Rgb kEga[16] = {{0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
                                 {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
                                 {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
                                 {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};
    for (int i = 0; i < 16; ++i) headerPalette[i] = kEga[i];
  }
  // One bit in one plane is black and white whatever the header's palette says.
  if (bits == 1 && planes == 1) {
    headerPalette[0] = {0, 0, 0};
    headerPalette[1] = {255, 255, 255};
  }

  out.width = width;
  out.height = height;
  out.shownWidth = ShownSpan(width, limits.maxWidth);
  out.shownHeight = ShownSpan(height, limits.maxHeight);
  out.pixels.assign(static_cast<size_t>(out.shownWidth) * static_cast<size_t>(out.shownHeight), Pixel{});
  if (!out.HasPixels()) return Error::Ok;

  // Of each plane's line only the bytes that hold shown columns are kept.
  const size_t keptBytes = (static_cast<size_t>(out.shownWidth) * bits + 7) / 8;
  std::vector<uint8_t> line(keptBytes * static_cast<size_t>(planes));
  RleStream stream(data + kHeaderSize, dataEnd, encoding == 1);
  const int mask = (1 << bits) - 1;

  for (int y = 0; y < out.shownHeight; ++y) {
    for (int plane = 0; plane < planes; ++plane) {
      uint8_t* kept = line.data() + keptBytes * static_cast<size_t>(plane);
      for (int i = 0; i < bytesPerLine; ++i) {
        uint8_t value;
        if (!stream.Next(value)) return Error::Truncated;  // rows above stay, this one and below stay clear
        if (static_cast<size_t>(i) < keptBytes) kept[i] = value;
      }
    }
    Pixel* row = out.pixels.data() + static_cast<size_t>(y) * out.shownWidth;
    for (int x = 0; x < out.shownWidth; ++x) {
      Pixel& p = row[x];
      if (bits == 8) {
        if (indexed8) {
          const Rgb& c = vga[line[x]];
          p = Pixel{c.r, c.g, c.b, 255};
        } else {
          p = Pixel{line[x], line[keptBytes + x], line[2 * keptBytes + x],
                    planes == 4 ? line[3 * keptBytes + x] : uint8_t{255}};
        }
        continue;
      }
      const size_t bit = static_cast<size_t>(x) * bits;
      const int shift = 8 - bits - static_cast<int>(bit % 8);
      int index = 0;
      for (int plane = 0; plane < planes; ++plane)
        index |= ((line[keptBytes * plane + bit / 8] >> shift) & mask) << (plane * bits);
      const Rgb& c = headerPalette[index];
      p = Pixel{c.r, c.g, c.b, 255};
    }
  }
  return Error::Ok;
}

}  // namespace picture
