// DecodeIco on small icons and cursors built here: which entry is shown, the AND mask, alpha, bad directories.
#include <functional>

#include <gtest/gtest.h>

#include "BmpIcoTestUtil.h"
#include "PngTestUtil.h"
#include "picture/Picture.h"

namespace {

using namespace bmpico_test;
using picture::DecodeIco;
using picture::Error;
using picture::Image;
using picture::Limits;

// Stands for a pixel the AND mask hides. A 32-bit pixel with alpha 0 is expected differently: it
// keeps its colour, as Rgb(0x00FF00, 0) in the alpha test.
const Pixel T{};
const Pixel kRed = Rgb(0xFF0000), kGreen = Rgb(0x00FF00), kBlue = Rgb(0x0000FF);

Error Decode(const Bytes& b, Image& img) { return DecodeIco(b.data(), b.size(), Limits{}, img); }

// The eight signature bytes mark the entry as PNG; the chunk then announces 13 bytes of IHDR data
// and none follow, so there is no size to read.
const Bytes kPngEntry = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};

struct Entry {
  int w, h, bpp;
  uint32_t rgb;
};
struct ChoiceCase {
  const char* name;
  std::vector<Entry> entries;  // bpp 0: a PNG entry (RGBA, 32 bits); 7: an entry whose header is broken; 9: header only, last
  // The natural size of the chosen entry, before it is cut to the box.
  int width, height;
  Pixel shown;
};

// Each entry is one solid colour, different from the others in its case, so the pixel at (0, 0)
// tells which entry was chosen. The default box is 352 x 400: an entry 353 wide misses it by one
// pixel and loses to a 10 x 10 one. When none fits, 360 x 300 wins over 400 x 400 and 500 x 500.
TEST(Ico, ShowsTheEntryThatBestFillsTheBox) {
  const ChoiceCase cases[] = {
      {"largest that fits", {{16, 16, 24, 0xFF0000}, {48, 48, 24, 0x00FF00}, {32, 32, 24, 0x0000FF}}, 48, 48, kGreen},
      {"same size: more bits per pixel", {{32, 32, 8, 0xFF0000}, {32, 32, 24, 0x00FF00}, {32, 32, 4, 0x0000FF}},
       32, 32, kGreen},
      {"same size and depth: first listed", {{32, 32, 24, 0xFF0000}, {32, 32, 24, 0x00FF00}}, 32, 32, kRed},
      {"one that fits beats a larger one", {{353, 10, 1, 0xFF0000}, {10, 10, 1, 0x00FF00}}, 10, 10, kGreen},
      {"none fits: the smallest larger", {{400, 400, 1, 0xFF0000}, {360, 300, 1, 0x00FF00}, {500, 500, 1, 0x0000FF}},
       360, 300, kGreen},
      {"a PNG entry counts like the others", {{16, 16, 24, 0xFF0000}, {256, 256, 0, 0x00FF00}}, 256, 256, kGreen},
      {"a PNG entry too large for the box loses", {{400, 400, 0, 0x00FF00}, {16, 16, 24, 0xFF0000}}, 16, 16, kRed},
      {"same size: the PNG's 32 bits beat 24", {{32, 32, 24, 0xFF0000}, {32, 32, 0, 0x0000FF}}, 32, 32, kBlue},
      {"broken entries are passed over", {{64, 64, 7, 0x00FF00}, {16, 16, 24, 0xFF0000}}, 16, 16, kRed},
      {"entries without pixels are passed over", {{16, 16, 24, 0xFF0000}, {64, 64, 9, 0x00FF00}}, 16, 16, kRed},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Bytes> entries;
    for (const Entry& e : c.entries) {
      if (e.bpp == 0) {
        entries.push_back(png_test::SolidPng(e.w, e.h, e.rgb));
      } else if (e.bpp == 7) {
        // The entry starts directly with its bitmap header, where byte 14 is the low byte of the
        // bit count. No bitmap has 7 bits per pixel, so this 64 x 64 entry must lose to the
        // smaller intact one.
        Bytes b = SolidIconEntry(e.w, e.h, e.rgb, 8);
        b[14] = 7;
        entries.push_back(b);
      } else if (e.bpp == 9) {
        Bytes b = SolidIconEntry(e.w, e.h, e.rgb, 24);
        // Keeps just the 40-byte bitmap header. Such an entry has to be listed last, or the next
        // entry's bytes would follow the header where pixels are expected.
        b.resize(40);
        entries.push_back(b);
      } else {
        entries.push_back(SolidIconEntry(e.w, e.h, e.rgb, e.bpp));
      }
    }
    Image img;
    ASSERT_EQ(Decode(MakeIco(entries), img), Error::Ok);
    EXPECT_EQ(img.width, c.width);
    EXPECT_EQ(img.height, c.height);
    // Clipping matters for the 360 x 300 case alone: its width stays 360 while 352 columns are
    // shown.
    EXPECT_EQ(img.shownWidth, std::min(c.width, 352));
    EXPECT_EQ(img.shownHeight, std::min(c.height, 400));
    EXPECT_EQ(img.At(0, 0), c.shown);
  }
}

TEST(Ico, ABrokenPngEntryShowsNothing) {
  Image img;
  EXPECT_EQ(Decode(MakeIco({kPngEntry}), img), Error::BadHeader);  // a signature and no whole IHDR
  EXPECT_FALSE(img.HasPixels());
}

// 2 x 2, mask rows bottom-up, one byte each padded to four: bit 7 is the left pixel.
TEST(Ico, AndMaskMakesPixelsTransparent) {
  // The mask follows the colour rows, whose length depends on the depth: two pixels take one byte
  // padded to 4 at 1 bit, but six padded to 8 at 24 bits. A wrong row length or palette size would
  // read the mask from the wrong place.
  for (int bpp : {1, 4, 8, 24}) {
    SCOPED_TRACE(bpp);
    Bytes mask = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
    Image img;
    ASSERT_EQ(Decode(MakeIco({SolidIconEntry(2, 2, 0x0000FF, bpp, mask)}), img), Error::Ok);
    // Top row first: the second mask row, 0x40, hides the top right pixel, and the first, 0x80,
    // the bottom left.
    EXPECT_EQ(img.pixels, (std::vector<Pixel>{kBlue, T, T, kBlue}));
  }
}

// Builds a 32-bit entry one pixel high, with one value per column; `mask` must hold one row padded
// to four bytes.
Bytes Icon32(const std::vector<uint32_t>& argb, const Bytes& mask) {
  Dib d;
  d.width = static_cast<int>(argb.size());
  // An icon's header height counts the colour rows and the mask rows together, so 2 means one
  // visible row.
  d.height = 2;
  d.bpp = 32;
  for (uint32_t v : argb) Put32(d.pixels, v);
  d.pixels.insert(d.pixels.end(), mask.begin(), mask.end());
  return d.Build();
}

TEST(Ico, ThirtyTwoBitEntriesUseTheirAlpha) {
  struct Case {
    const char* name;
    std::vector<uint32_t> argb;
    std::vector<Pixel> expected;
  } cases[] = {
      {"alpha wins over a full mask", {0x80FF0000, 0x0000FF00}, {Rgb(0xFF0000, 0x80), Rgb(0x00FF00, 0)}},
      {"every alpha 0: the mask decides", {0x00FF0000, 0x0000FF00}, {T, T}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image img;
    // 0xC0 hides both pixels. A single non-zero alpha, 0x80 here, is enough to make the decoder
    // ignore that mask for the whole picture; with all alphas 0 it hides both.
    ASSERT_EQ(Decode(MakeIco({Icon32(c.argb, {0xC0, 0, 0, 0})}), img), Error::Ok);
    EXPECT_EQ(img.pixels, c.expected);
  }
  Image img;
  ASSERT_EQ(Decode(MakeIco({Icon32({0x00FF0000, 0x0000FF00}, {0x40, 0, 0, 0})}), img), Error::Ok);
  // With every alpha 0 and just the right pixel masked, the left one must come out opaque, not
  // with its stored alpha of 0.
  EXPECT_EQ(img.pixels, (std::vector<Pixel>{kRed, T}));
}

TEST(Ico, CursorDecodesLikeAnIcon) {
  Bytes entry = SolidIconEntry(3, 2, 0x00FF00, 8, {0x20, 0, 0, 0, 0x80, 0, 0, 0});
  Image icon, cursor;
  ASSERT_EQ(Decode(MakeIco({entry}, 1), icon), Error::Ok);
  // Type 2 marks a cursor, type 1 an icon; the entry's bytes are the same in both files.
  ASSERT_EQ(Decode(MakeIco({entry}, 2), cursor), Error::Ok);
  EXPECT_EQ(cursor.pixels, icon.pixels);
  // Mask rows are bottom-up: 0x80 hides the first pixel of the top row, 0x20 the third of the
  // bottom row.
  EXPECT_EQ(cursor.pixels, (std::vector<Pixel>{T, kGreen, kGreen, kGreen, kGreen, T}));
}

TEST(Ico, LargeEntryShowsItsTopLeftCorner) {
  Image img;
  ASSERT_EQ(Decode(MakeIco({SolidIconEntry(600, 500, 0xFF0000, 1)}), img), Error::Ok);
  EXPECT_EQ(img.width, 600);
  EXPECT_EQ(img.height, 500);
  // Storage covers the shown corner only, 140800 pixels instead of 300000, while width and height
  // keep the natural size.
  ASSERT_EQ(img.pixels.size(), 352u * 400u);
  EXPECT_EQ(img.At(351, 399), kRed);
}

TEST(Ico, MissingMaskLeavesThePictureOpaque) {
  Bytes entry = SolidIconEntry(2, 2, 0xFF0000, 8);
  // Rows are stored bottom-up, so the last four bytes belong to the top row.
  entry.resize(entry.size() - 4);  // the mask's top row
  Image img;
  // The result reports the cut, yet the colours are kept, unlike the truncated files in the
  // directory test, which give no pixels.
  EXPECT_EQ(Decode(MakeIco({entry}), img), Error::Truncated);
  EXPECT_EQ(img.pixels, (std::vector<Pixel>{kRed, kRed, kRed, kRed}));
}

struct DirCase {
  const char* name;
  std::function<Bytes()> make;
  Error expected;
};

// Layout the offsets below rely on: a 6-byte header, one 16-byte directory entry from byte 6, then
// the bitmap header at byte 22.
Bytes ValidIco() { return MakeIco({SolidIconEntry(2, 2, 0xFF0000)}); }

TEST(Ico, RefusesBadDirectories) {
  // Each case changes one thing in a valid file. Bytes 0, 2 and 4 start the reserved word, type
  // and count; byte 18 starts the entry's data offset. Cutting to 14 leaves half the directory
  // entry, to 30 only eight bytes of the bitmap header. Height 1 cannot be split into equal colour
  // and mask rows.
  const DirCase cases[] = {
      {"no bytes", [] { return Bytes{}; }, Error::Empty},
      {"reserved word set", [] { Bytes b = ValidIco(); b[0] = 1; return b; }, Error::UnknownFormat},
      {"type 3", [] { Bytes b = ValidIco(); b[2] = 3; return b; }, Error::UnknownFormat},
      {"no entries", [] { Bytes b = ValidIco(); b[4] = 0; return b; }, Error::BadHeader},
      {"header cut", [] { Bytes b = ValidIco(); b.resize(5); return b; }, Error::Truncated},
      {"directory cut", [] { Bytes b = ValidIco(); b.resize(14); return b; }, Error::Truncated},
      {"entry past the end", [] { Bytes b = ValidIco(); Set32(b, 18, 100000); return b; }, Error::Truncated},
      {"bitmap header cut", [] { Bytes b = ValidIco(); b.resize(30); return b; }, Error::Truncated},
      {"RLE-compressed entry", [] { Bytes b = ValidIco(); b[22 + 14] = 8; Set32(b, 22 + 16, 1); return b; },
       Error::BadHeader},
      {"odd height 1", [] { Bytes b = ValidIco(); Set32(b, 22 + 8, 1); return b; }, Error::BadHeader},
  };
  for (const DirCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = c.make();
    Image img;
    // An empty vector's data() may or may not be null, so the empty case passes a null pointer
    // explicitly.
    EXPECT_EQ(DecodeIco(b.empty() ? nullptr : b.data(), b.size(), Limits{}, img), c.expected);
    EXPECT_FALSE(img.HasPixels());
  }
}

}  // namespace
