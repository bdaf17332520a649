// ICO and CUR files: a directory of entries, each a device-independent bitmap with an AND mask, or PNG.
//
// The entry shown is the one that best fills the photo box (352 x 400 unless told otherwise):
//   1. the largest entry (by area) that fits the box whole; ties go to more bits per pixel,
//      then to the entry listed first;
//   2. when none fits, the smallest entry larger than the box, ties broken the same way.
// Sizes and depths are read from each entry's bitmap header, not from the directory, whose fields are
// often wrong (0 for 256, hotspots in place of planes and depth in cursors); a PNG entry's come from its
// IHDR (bits per pixel: channels times bit depth), and it competes like the others. Entries with a broken
// header or no pixel bytes are left out. An entry's byte count is not trusted either: its bitmap or PNG is
// read up to the end of the file.
//
// Transparency: 32-bit entries use their alpha channel; when every alpha is 0 the AND mask decides, as
// it does for every lower depth. A set AND bit is transparent (the rare "invert the screen" pixel of a
// cursor, AND 1 with a non-zero colour, is shown transparent too). Cursors decode exactly like icons.
#include "picture/ByteReader.h"
#include "picture/Dib.h"
#include "picture/Picture.h"
#include "picture/Png.h"
#include "picture/Signature.h"

namespace picture {
namespace {

struct Candidate {
  int index = -1;
  dib::Info info;
  bool png = false;
  size_t offset = 0;
};

bool Fits(const dib::Info& i, const Limits& limits) { return i.width <= limits.maxWidth && i.height <= limits.maxHeight; }
uint64_t Area(const dib::Info& i) { return static_cast<uint64_t>(i.width) * static_cast<uint64_t>(i.height); }

bool Better(const dib::Info& a, const dib::Info& b, const Limits& limits) {
  const bool fa = Fits(a, limits), fb = Fits(b, limits);
  if (fa != fb) return fa;
  if (Area(a) != Area(b)) return fa ? Area(a) > Area(b) : Area(a) < Area(b);
  return a.bitsPerPixel > b.bitsPerPixel;
}

// Clears the visible pixels whose AND bit is set. False when mask rows are missing.
bool ApplyAndMask(const Byte* data, size_t size, const dib::Info& info, Image& out) {
  size_t colourBytes = 0, maskStride = (static_cast<size_t>(info.width) + 31) / 32 * 4;
  if (!CheckedMul(info.stride, static_cast<size_t>(info.height), colourBytes) ||
      colourBytes > size - info.pixelOffset)
    return false;
  const size_t maskOffset = info.pixelOffset + colourBytes;
  const size_t available = size - maskOffset;
  const size_t visibleBytes = (static_cast<size_t>(out.shownWidth) + 7) / 8;
  bool complete = true;
  for (int y = 0; y < out.shownHeight; ++y) {
    const size_t stored = info.topDown ? static_cast<size_t>(y) : static_cast<size_t>(info.height - 1 - y);
    size_t start = 0;
    if (!CheckedMul(stored, maskStride, start) || start > available || available - start < visibleBytes) {
      complete = false;
      continue;
    }
    const Byte* p = data + maskOffset + start;
    Pixel* row = &out.pixels[static_cast<size_t>(y) * out.shownWidth];
    for (int x = 0; x < out.shownWidth; ++x) {
      if ((p[x >> 3] >> (7 - (x & 7))) & 1) row[x] = Pixel{};
    }
  }
  return complete;
}

}  // namespace

Error DecodeIco(const Byte* data, size_t size, const Limits& limits, Image& out) {
  out = Image{};
  if (!data || size == 0) return Error::Empty;
  ByteReader r(data, size);
  const uint16_t reserved = r.U16le();
  const uint16_t type = r.U16le();
  const uint16_t count = r.U16le();
  if (!r.Ok()) return Error::Truncated;
  if (reserved != 0 || (type != 1 && type != 2)) return Error::UnknownFormat;
  if (count == 0) return Error::BadHeader;

  Candidate best;
  Error firstError = Error::Ok;
  for (int i = 0; i < count; ++i) {
    r.Skip(8);  // width, height, colours, reserved, planes or hotspot x, depth or hotspot y
    r.U32le();  // byte count: not trusted
    const uint32_t offset = r.U32le();
    if (!r.Ok()) {
      if (firstError == Error::Ok) firstError = Error::Truncated;
      break;
    }
    if (offset >= size) {
      if (firstError == Error::Ok) firstError = Error::Truncated;
      continue;
    }
    dib::Info info;
    if (HasSignature(Format::Png, data + offset, size - offset)) {
      PngHeader header;
      if (const Error e = ReadPngHeader(data + offset, size - offset, header); e != Error::Ok) {
        if (firstError == Error::Ok) firstError = e;
        continue;
      }
      info.width = header.width;
      info.height = header.height;
      info.bitsPerPixel = header.bitsPerPixel;
      if (best.index < 0 || Better(info, best.info, limits)) best = Candidate{i, info, true, offset};
      continue;
    }
    Error e = dib::ReadInfo(data, size, offset, 0, dib::Source::Icon, info);
    if (e == Error::Ok && info.pixelOffset >= size) e = Error::Truncated;  // a header without pixels
    if (e != Error::Ok) {
      if (firstError == Error::Ok) firstError = e;
      continue;
    }
    if (best.index < 0 || Better(info, best.info, limits)) best = Candidate{i, info, false, offset};
  }
  if (best.index < 0) return firstError != Error::Ok ? firstError : Error::BadHeader;
  if (best.png) return DecodePng(data + best.offset, size - best.offset, limits, out);

  dib::Info& info = best.info;
  dib::Result res = dib::DecodePixels(data, size, info, limits, out);
  if (info.alphaByte && res.anyAlpha) return res.error;
  if (info.alphaByte) {
    info.alphaByte = false;  // no pixel has alpha: the AND mask decides
    res = dib::DecodePixels(data, size, info, limits, out);
  }
  if (!out.HasPixels()) return res.error;
  const bool maskComplete = ApplyAndMask(data, size, info, out);
  if (res.error == Error::Ok && !maskComplete) return Error::Truncated;
  return res.error;
}

}  // namespace picture
