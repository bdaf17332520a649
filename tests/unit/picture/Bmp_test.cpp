// DecodeBmp on small files built here: every depth, both row orders, RLE, bit fields, damaged headers.
#include <climits>
#include <functional>

#include <gtest/gtest.h>

#include "BmpIcoTestUtil.h"
#include "picture/Picture.h"

namespace {

using namespace bmpico_test;
using picture::DecodeBmp;
using picture::Error;
using picture::Image;
using picture::Limits;

const Pixel T{};  // transparent
// Rgb fills in alpha 255 by default, so these constants stand for opaque pixels, in contrast to T
// with its alpha of 0.
const Pixel kRed = Rgb(0xFF0000), kGreen = Rgb(0x00FF00), kBlue = Rgb(0x0000FF);
const Pixel kWhite = Rgb(0xFFFFFF), kBlack = Rgb(0x000000);

Error Decode(const Bytes& b, Image& img, Limits limits = {}) { return DecodeBmp(b.data(), b.size(), limits, img); }

// The caller gives the stored rows bottom row first, because the height is positive, and pads each
// row to a multiple of 4 bytes: a row takes 4 bytes up to 8 bits per pixel, 8 at 16 bits and 12 at
// 24 or 32 bits.
Dib ThreeByTwo(int bpp, Bytes pixels) {
  Dib d;
  d.width = 3;
  d.height = 2;
  d.bpp = bpp;
  d.pixels = std::move(pixels);
  return d;
}

struct DepthCase {
  const char* name;
  Dib dib;
  std::vector<Pixel> expected;  // top row first
};

// In each case the second half of the byte list is the top row, so it supplies the first three
// expected pixels.
std::vector<DepthCase> DepthCases() {
  std::vector<DepthCase> cases;
  {
    // The leftmost pixel is the highest bit: 0x60 starts 011, giving black, white, white for the
    // bottom row, and 0xA0 starts 101 for the top one.
    Dib d = ThreeByTwo(1, {0x60, 0, 0, 0, 0xA0, 0, 0, 0});
    d.palette = {0x000000, 0xFFFFFF};
    cases.push_back({"1 bit", d, {kWhite, kBlack, kWhite, kBlack, kWhite, kWhite}});
  }
  {
    // 0xE4 is 11 10 01 00 in binary, so the top row uses entries 3, 2, 1; the last two bits are
    // padding.
    Dib d = ThreeByTwo(2, {0x18, 0, 0, 0, 0xE4, 0, 0, 0});
    d.palette = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
    cases.push_back({"2 bits", d, {kWhite, Rgb(0xAAAAAA), Rgb(0x555555), kBlack, Rgb(0x555555), Rgb(0xAAAAAA)}});
  }
  {
    // The high nibble comes first: 0x20 0x10 gives indices 2, 0, 1. The palette has 3 entries
    // instead of 16, so colorsUsed must say so, as a count of 0 means the full 16.
    Dib d = ThreeByTwo(4, {0x12, 0x00, 0, 0, 0x20, 0x10, 0, 0});
    d.palette = {0x000000, 0xFF0000, 0x00FF00};
    d.colorsUsed = 3;
    cases.push_back({"4 bits, short palette", d, {kGreen, kBlack, kRed, kRed, kGreen, kBlack}});
  }
  {
    Dib d = ThreeByTwo(8, {0, 0, 1, 0, 2, 1, 9, 0});
    d.palette = {0x101010, 0x202020, 0x303030};
    d.colorsUsed = 3;
    cases.push_back({"8 bits, index past the palette is black", d,
                     {Rgb(0x303030), Rgb(0x202020), kBlack, Rgb(0x101010), Rgb(0x101010), Rgb(0x202020)}});
  }
  {
    // Values are little-endian. 0x4210 holds 16 in each channel, and 16 * 255 / 31 = 131.6 rounds
    // to 132. The two zeros after each three pixels are row padding.
    Dib d = ThreeByTwo(16, {0xFF, 0x7F, 0x00, 0x00, 0x10, 0x42, 0, 0, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0});
    cases.push_back({"16 bits 5-5-5, 31 scales to 255", d,
                     {kRed, kGreen, kBlue, kWhite, kBlack, Pixel{132, 132, 132, 255}}});
  }
  {
    // Green has six bits here: 0x0400 is 32 in that field, and 32 * 255 / 63 = 129.5 becomes 130.
    // With a 40-byte header, Build writes the three masks after the header.
    Dib d = ThreeByTwo(16, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x04, 0, 0, 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0});
    d.compression = 3;
    d.masks = {0xF800, 0x07E0, 0x001F};
    cases.push_back({"16 bits 5-6-5 bit fields", d, {kRed, kGreen, kBlue, kWhite, kBlack, Pixel{0, 130, 0, 255}}});
  }
  {
    // Pixels are stored blue, green, red, so 0x30, 0x20, 0x10 reads back as 0x102030. Nine colour
    // bytes need three bytes of padding.
    Dib d = ThreeByTwo(24, {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70, 0, 0, 0,
                            0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0});
    cases.push_back({"24 bits", d, {kBlue, kGreen, kRed, Rgb(0x102030), Rgb(0x405060), Rgb(0x708090)}});
  }
  {
    // The fourth bytes differ (0x80, 0x00, 0x01) to show that without an alpha mask none of them
    // reaches the result.
    Dib d = ThreeByTwo(32, {0x30, 0x20, 0x10, 0x80, 0, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 0x01,
                            0xFF, 0, 0, 0x80, 0, 0xFF, 0, 0x80, 0, 0, 0xFF, 0x80});
    cases.push_back({"32 bits, fourth byte unused", d, {kBlue, kGreen, kRed, Rgb(0x102030), kBlack, kWhite}});
  }
  {
    // The longer header holds the masks itself, the fourth one selecting the top byte as alpha.
    // One pixel has alpha 0 and must stay transparent, since others in the picture have a nonzero
    // alpha.
    Dib d = ThreeByTwo(32, {0x30, 0x20, 0x10, 0x80, 0, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 0x01,
                            0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0x40, 0, 0, 0xFF, 0xFF});
    d.compression = 3;
    d.headerSize = 124;
    d.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    cases.push_back({"32 bits, bit fields with alpha", d,
                     {Rgb(0x0000FF, 0xFF), Rgb(0x00FF00, 0x40), Rgb(0xFF0000, 0xFF), Rgb(0x102030, 0x80),
                      Rgb(0x000000, 0x00), Rgb(0xFFFFFF, 0x01)}});
  }
  {
    // The same masks as above, but here no pixel has a nonzero alpha. Taken literally the picture
    // would be invisible, so the alpha channel is ignored as a whole.
    Dib d = ThreeByTwo(32, {0x30, 0x20, 0x10, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0,
                            0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0});
    d.compression = 3;
    d.headerSize = 56;
    d.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    cases.push_back({"32 bits, alpha mask but every alpha 0: opaque", d,
                     {kBlue, kGreen, kRed, Rgb(0x102030), kBlack, kWhite}});
  }
  {
    // This header has no colour count, and the file holds only 9 palette bytes instead of 256
    // entries. The pixel offset, 14 + 12 + 9 = 35, shows where the palette ends.
    Dib d = ThreeByTwo(8, {0, 0, 1, 0, 2, 1, 0, 0});
    d.headerSize = 12;
    d.palette = {0x101010, 0x202020, 0x303030};
    cases.push_back({"OS/2 core header, 3-byte palette", d,
                     {Rgb(0x303030), Rgb(0x202020), Rgb(0x101010), Rgb(0x101010), Rgb(0x101010), Rgb(0x202020)}});
  }
  return cases;
}

TEST(Bmp, DecodesEveryDepth) {
  for (const DepthCase& c : DepthCases()) {
    SCOPED_TRACE(c.name);
    Image img;
    ASSERT_EQ(Decode(MakeBmp(c.dib), img), Error::Ok);
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    ASSERT_EQ(img.shownWidth, 3);
    ASSERT_EQ(img.shownHeight, 2);
    EXPECT_EQ(img.pixels, c.expected);
  }
}

TEST(Bmp, TopDownStoresTheTopRowFirst) {
  Dib d = ThreeByTwo(24, Bytes(24, 0));
  d.pixels[0] = 0xFF;  // first stored row, first pixel: blue
  // Set after ThreeByTwo, which stores 2. Read bottom-up, the same bytes would put the blue pixel
  // at (0, 1); the reported height is positive again.
  d.height = -2;
  Image img;
  ASSERT_EQ(Decode(MakeBmp(d), img), Error::Ok);
  EXPECT_EQ(img.height, 2);
  EXPECT_EQ(img.At(0, 0), kBlue);
  EXPECT_EQ(img.At(0, 1), kBlack);
}

// Red and green hold the low bytes of x and y, blue holds the bits above them, so no two positions
// in the test picture share a colour. For example (351, 399) gives 95, 143, 17. A shift by 256
// pixels would therefore be noticed.
Pixel Gradient(int x, int y) {
  return Pixel{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>((x >> 8) | ((y >> 8) << 4)), 255};
}

TEST(Bmp, ShowsTheTopLeftCornerOfALargePicture) {
  const int w = 500, h = 450;
  const size_t stride = (w * 3 + 3) / 4 * 4;
  Dib d;
  d.width = w;
  d.height = h;
  d.pixels = Rows(h, stride);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Pixel p = Gradient(x, y);
      // Flips the rows for bottom-up storage: picture row 0 goes to stored row 449. A row is 1500
      // bytes, already a multiple of 4.
      unsigned char* q = &d.pixels[(h - 1 - y) * stride + 3 * x];
      q[0] = p.b, q[1] = p.g, q[2] = p.r;
    }
  Image img;
  ASSERT_EQ(Decode(MakeBmp(d), img), Error::Ok);
  EXPECT_EQ(img.width, w);
  EXPECT_EQ(img.height, h);
  // The default box is 352 x 400. The picture is cropped to it, not scaled, so the coordinates
  // below compare directly with Gradient.
  ASSERT_EQ(img.shownWidth, 352);
  ASSERT_EQ(img.shownHeight, 400);
  for (int y : {0, 1, 255, 256, 399})
    for (int x : {0, 1, 255, 256, 351}) ASSERT_EQ(img.At(x, y), Gradient(x, y)) << x << "," << y;

  // The same Image is decoded into again, so the 50 pixels also show that the larger earlier
  // picture was replaced.
  Limits small{10, 5};
  ASSERT_EQ(Decode(MakeBmp(d), img, small), Error::Ok);
  EXPECT_EQ(img.pixels.size(), 50u);
  EXPECT_EQ(img.At(9, 4), Gradient(9, 4));
}

// A header that declares 100000 x 100000 costs what the box costs: the missing rows stay transparent.
TEST(Bmp, DeclaredSizeDoesNotDecideMemory) {
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    Dib d;
    // 100000 is the largest size accepted; RefusesBadHeaders expects TooLarge for 100001.
    d.width = 100000;
    d.height = topDown ? -100000 : 100000;
    d.bpp = 8;
    d.palette = {0xFF0000};
    d.colorsUsed = 1;
    d.pixels = Bytes(100000, 0);  // one stored row
    Image img;
    EXPECT_EQ(Decode(MakeBmp(d), img), Error::Truncated);
    EXPECT_EQ(img.width, 100000);
    // 140800 pixels instead of the 10 billion declared. In the bottom-up file the only stored row
    // is picture row 99999, far below the box, so nothing of it shows.
    ASSERT_EQ(img.pixels.size(), 352u * 400u);
    EXPECT_EQ(img.At(0, 0), topDown ? kRed : T);   // the stored row is the top one only when top-down
    EXPECT_EQ(img.At(351, 399), T);
  }
}

TEST(Bmp, TruncatedFileKeepsTheRowsItHas) {
  Dib d;
  d.width = 2;
  d.height = 4;
  d.pixels = Rows(4, 8, 0xFF);
  Bytes file = MakeBmp(d);
  file.resize(file.size() - 16 + 3);  // the two lower rows and half a pixel of the next
  Image img;
  EXPECT_EQ(Decode(file, img), Error::Truncated);
  ASSERT_EQ(img.pixels.size(), 8u);
  // 19 pixel bytes are left: two rows of 8 and 3 bytes of the third. The incomplete row is not
  // shown at all, so the upper two rows stay transparent.
  EXPECT_EQ(img.pixels, (std::vector<Pixel>{T, T, T, T, kWhite, kWhite, kWhite, kWhite}));
}

// RLE8, 4 x 3: a run; an absolute run with its pad byte and an early end of line; a delta, a run and an
// early end of bitmap. What the stream skips stays transparent.
TEST(Bmp, Rle8RunsDeltasAndEarlyEnds) {
  Dib d;
  d.width = 4;
  d.height = 3;
  d.bpp = 8;
  d.compression = 1;
  d.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  d.colorsUsed = 4;
  // The pad byte keeps the codes on even offsets. If it were not skipped, the next bytes would
  // read as two ends of line and then a run of two reds.
  d.pixels = {4, 1, 0, 0,                 // bottom row: 4 x red, end of line
              0, 3, 2, 3, 2, 0, 0, 0,     // absolute green blue green (+ pad), end of line
              0, 2, 1, 0, 2, 3, 0, 1};    // delta right 1, 2 x blue, end of bitmap
  Image img;
  ASSERT_EQ(Decode(MakeBmp(d), img), Error::Ok);
  EXPECT_EQ(img.pixels, (std::vector<Pixel>{T, kBlue, kBlue, T,
                                            kGreen, kBlue, kGreen, T,
                                            kRed, kRed, kRed, kRed}));
}

TEST(Bmp, Rle4AlternatesNibbles) {
  Dib d;
  d.width = 8;
  d.height = 1;
  d.bpp = 4;
  d.compression = 2;
  d.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  d.colorsUsed = 4;
  // The run of 5 alternates indices 1 and 2, starting and ending with 1. The absolute run takes 3,
  // 1, 2 from two bytes; that is already an even count, so no pad follows.
  d.pixels = {5, 0x12, 0, 3, 0x31, 0x20, 0, 1};
  Image img;
  ASSERT_EQ(Decode(MakeBmp(d), img), Error::Ok);
  EXPECT_EQ(img.pixels, (std::vector<Pixel>{kRed, kGreen, kRed, kGreen, kRed, kBlue, kRed, kGreen}));
}

struct RleCase {
  const char* name;
  int width, height;
  Bytes stream;
  Error expected;
  // Compared even when an error is expected, because a damaged stream still yields a picture.
  std::vector<Pixel> pixels;
};

TEST(Bmp, DamagedRleShowsWhatItCan) {
  // Width 2 makes a run of 4 overshoot. In the delta case the jump of 5 rows leaves the picture,
  // so the last run is ignored and no end marker is needed. In the last case one index of the
  // promised four is present, yet it is not drawn.
  const RleCase cases[] = {
      {"run past the end of the row is cut", 2, 1, {4, 1, 0, 1}, Error::Corrupt, {kRed, kRed}},
      {"absolute run past the end of the row is cut", 2, 1, {0, 3, 1, 1, 1, 0, 0, 1}, Error::Corrupt, {kRed, kRed}},
      {"delta past the top row ends the picture", 2, 2, {2, 1, 0, 2, 0, 5, 2, 1}, Error::Ok, {T, T, kRed, kRed}},
      {"no end of bitmap", 2, 2, {2, 1}, Error::Truncated, {T, T, kRed, kRed}},
      {"absolute run cut short", 2, 2, {2, 1, 0, 0, 0, 4, 1}, Error::Truncated, {T, T, kRed, kRed}},
  };
  for (const RleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Dib d;
    d.width = c.width;
    d.height = c.height;
    d.bpp = 8;
    d.compression = 1;
    d.palette = {0x000000, 0xFF0000};
    d.colorsUsed = 2;
    d.pixels = c.stream;
    Image img;
    EXPECT_EQ(Decode(MakeBmp(d), img), c.expected);
    EXPECT_EQ(img.pixels, c.pixels);
  }
}

struct HeaderCase {
  const char* name;
  std::function<Bytes()> make;
  Error expected;
};

// A sound 70-byte file: 14 + 40 header bytes and two rows of 8. The cases patch one field or cut
// it short, so the result can be put down to that change.
Bytes Valid24() {
  Dib d;
  d.width = 2;
  d.height = 2;
  d.pixels = Rows(2, 8);
  return MakeBmp(d);
}
// Works on its own copy and writes little-endian without a bounds check. Planes and bits are
// 16-bit fields and need size 2; four bytes written at 26 would also overwrite the bit count at
// 28.
Bytes With(Bytes b, size_t at, uint32_t v, int size = 4) {
  for (int i = 0; i < size; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  return b;
}
// Offsets in a .bmp: 14 header size, 18 width, 22 height, 26 planes, 28 bits, 30 compression, 46 colours.
TEST(Bmp, RefusesBadHeaders) {
  const HeaderCase cases[] = {
      {"no bytes", [] { return Bytes{}; }, Error::Empty},
      {"not BM", [] { return With(Valid24(), 0, 'B' | ('A' << 8), 2); }, Error::UnknownFormat},
      {"file header only", [] { Bytes b = Valid24(); b.resize(14); return b; }, Error::Truncated},
      {"info header cut", [] { Bytes b = Valid24(); b.resize(30); return b; }, Error::Truncated},
      {"header size 66", [] { return With(Valid24(), 14, 66); }, Error::BadHeader},
      {"width 0", [] { return With(Valid24(), 18, 0); }, Error::BadHeader},
      {"negative width", [] { return With(Valid24(), 18, static_cast<uint32_t>(-2)); }, Error::BadHeader},
      {"height 0", [] { return With(Valid24(), 22, 0); }, Error::BadHeader},
      {"height INT_MIN", [] { return With(Valid24(), 22, 0x80000000u); }, Error::TooLarge},
      {"width 100001", [] { return With(Valid24(), 18, 100001); }, Error::TooLarge},
      {"height -100001", [] { return With(Valid24(), 22, static_cast<uint32_t>(-100001)); }, Error::TooLarge},
      {"planes 2", [] { return With(Valid24(), 26, 2, 2); }, Error::BadHeader},
      {"7 bits per pixel", [] { return With(Valid24(), 28, 7, 2); }, Error::BadHeader},
      {"64 bits per pixel", [] { return With(Valid24(), 28, 64, 2); }, Error::Unsupported},
      {"embedded JPEG", [] { return With(Valid24(), 30, 4); }, Error::Unsupported},
      {"embedded PNG", [] { return With(Valid24(), 30, 5); }, Error::Unsupported},
      {"compression 9", [] { return With(Valid24(), 30, 9); }, Error::BadHeader},
      {"RLE8 on 24 bits", [] { return With(Valid24(), 30, 1); }, Error::BadHeader},
      {"bit fields on 24 bits", [] { return With(Valid24(), 30, 3); }, Error::BadHeader},
      {"top-down RLE",
       [] {
         // The stream is just an end of bitmap, which is well formed, so the negative height is
         // the only reason to refuse.
         Dib d;
         d.width = 2, d.height = -2, d.bpp = 8, d.compression = 1, d.palette = {0}, d.pixels = {0, 1};
         return MakeBmp(d);
       },
       Error::BadHeader},
      {"absurd palette count",
       [] {
         // At 4 bytes an entry this count makes exactly 2^32 bytes, which wraps to 0 in 32-bit
         // arithmetic, so it must be rejected before such a product is relied on.
         Dib d;
         d.width = 2, d.height = 2, d.bpp = 8, d.colorsUsed = 0x40000000, d.palette = {0}, d.pixels = Rows(2, 4);
         return MakeBmp(d);
       },
       Error::BadHeader},
      {"split bit field mask",
       [] {
         // 0xF00F has two separate groups of bits. The other two masks are contiguous and overlap
         // nothing, so only the first is at fault.
         Dib d;
         d.width = 2, d.height = 2, d.bpp = 16, d.compression = 3, d.masks = {0xF00F, 0x0F00, 0x00F0};
         d.pixels = Rows(2, 4);
         return MakeBmp(d);
       },
       Error::BadHeader},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = c.make();
    Image img;
    // An empty vector may return any pointer from data(), so the empty case passes null
    // explicitly.
    EXPECT_EQ(DecodeBmp(b.empty() ? nullptr : b.data(), b.size(), Limits{}, img), c.expected);
    // Truncated here means the headers are cut, and no picture results; a file cut within its
    // pixel rows gives the same error but keeps a picture.
    EXPECT_FALSE(img.HasPixels());
  }
}

}  // namespace
