// Our reader of the EXIF orientation, on APP1 segments built here (the geometry: the exif corpus test).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "picture/Exif.h"

namespace {

using Bytes = std::vector<unsigned char>;

// SOI, then APP1 holding "Exif\0\0" and `tiff`, then a scan marker.
Bytes JpegWithApp1(const Bytes& tiff, const char* id = "Exif") {
  Bytes b = {0xFF, 0xD8, 0xFF, 0xE1};
  const size_t length = 2 + 6 + tiff.size();
  b.push_back(static_cast<unsigned char>(length >> 8));
  b.push_back(static_cast<unsigned char>(length));
  b.insert(b.end(), id, id + 4);
  b.insert(b.end(), {0, 0});
  b.insert(b.end(), tiff.begin(), tiff.end());
  b.insert(b.end(), {0xFF, 0xDA, 0, 2});
  return b;
}

// A TIFF header and IFD0 of one entry (tag, type, count, value), in either byte order.
Bytes Tiff(bool bigEndian, uint16_t tag, uint16_t type, uint32_t count, uint16_t value) {
  auto u16 = [&](Bytes& b, uint16_t v) {
    if (bigEndian) b.insert(b.end(), {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
    else b.insert(b.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)});
  };
  auto u32 = [&](Bytes& b, uint32_t v) {
    if (bigEndian) u16(b, static_cast<uint16_t>(v >> 16)), u16(b, static_cast<uint16_t>(v));
    else u16(b, static_cast<uint16_t>(v)), u16(b, static_cast<uint16_t>(v >> 16));
  };
  Bytes b = bigEndian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
  u16(b, 42);
  u32(b, 8);
  u16(b, 2);  // two entries: another tag first
  u16(b, 0x010F), u16(b, 2), u32(b, 4), u32(b, 0);
  u16(b, tag), u16(b, type), u32(b, count), u16(b, value), u16(b, 0);
  u32(b, 0);
  return b;
}

int Read(const Bytes& b) { return picture::ReadExifOrientation(b.data(), b.size()); }

TEST(Exif, ReadsTheOrientationInEitherByteOrder) {
  for (bool big : {false, true})
    for (uint16_t v = 1; v <= 8; ++v) EXPECT_EQ(Read(JpegWithApp1(Tiff(big, 0x0112, 3, 1, v))), v) << big << v;
}

TEST(Exif, AnythingMalformedMeansAsStored) {
  Bytes cut = JpegWithApp1(Tiff(false, 0x0112, 3, 1, 6));
  cut.resize(cut.size() - 12);  // the entry's value and what follows are gone, the segment length says more
  Bytes badOffset = JpegWithApp1(Tiff(true, 0x0112, 3, 1, 6));
  badOffset[10 + 4 + 3] = 0xF0;  // IFD0 far past the segment
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"out of range", JpegWithApp1(Tiff(false, 0x0112, 3, 1, 9))},
      {"zero", JpegWithApp1(Tiff(false, 0x0112, 3, 1, 0))},
      {"not a SHORT", JpegWithApp1(Tiff(false, 0x0112, 4, 1, 6))},
      {"more than one value", JpegWithApp1(Tiff(false, 0x0112, 3, 2, 6))},
      {"another segment than Exif", JpegWithApp1(Tiff(false, 0x0112, 3, 1, 6), "Exix")},
      {"cut short", cut},
      {"IFD0 outside", badOffset},
      {"no tag", JpegWithApp1(Tiff(false, 0x0110, 3, 1, 6))},
      {"not a JPEG", Bytes{'I', 'I', 42, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.file), 1) << c.name;
}

}  // namespace
