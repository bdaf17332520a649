// The JPEG decoder: the box's corner decoded through crop and early stop gives the same pixels as a
// full decode, damaged files show partly, and libjpeg's errors come back as results.
#include <gtest/gtest.h>

#include <vector>

#include "picture/Picture.h"
#include "tests/unit/picture/PeerFiles.h"

namespace {

using Bytes = std::vector<unsigned char>;
using picture::DecodeJpeg;
using picture::Error;
using picture::Image;
using picture::Limits;
using picture::Pixel;
using picture_test::CorpusDir;
using picture_test::CorpusPresent;
using picture_test::ReadFile;

// JPEG stores each side in 16 bits, so this box can never cut a picture.
const Limits kWhole{65535, 65535};
const Pixel kClear{};

// Gives false when the file cannot be opened. Callers assert on it, so one file absent from an
// otherwise present corpus fails the test instead of skipping it.
bool Load(const char* name, Bytes& file) { return ReadFile(CorpusDir() + "/jpeg/" + name, file); }

// The full decode is the reference for every box. With subsampled chroma, pixels at the box's
// edges can depend on samples just outside it, so a crop that stops too early would show there
// first.
TEST(Jpeg, BoxCornerEqualsTheSameCornerOfAFullDecode) {
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  const char* files[] = {
      "wuffs/harvesters.jpeg",        // 1165 x 859, 4:2:0
      "pillow/iptc.jpg",              // 640 x 480, 4:2:2
      "pillow/xmp_test.jpg",          // 2000 x 1072, 4:4:4, restart markers
      "image-rs/images/progressive/3.jpg",  // 650 x 470, progressive
      "pillow/hopper_bad_exif.jpg",   // 500 x 500, grey, restart markers
      "wuffs/peacock.s-very-weird.jpeg",
  };
  // 264 is a multiple of 8 but not of 16, so it splits a 16-pixel 4:2:0 unit. 17 x 9 goes one
  // pixel past a 16 x 8 boundary, and 101 x 37 ends inside a block both ways.
  const Limits boxes[] = {{352, 400}, {264, 416}, {101, 37}, {17, 9}, {1, 1}};
  for (const char* name : files) {
    Bytes file;
    ASSERT_TRUE(Load(name, file)) << name;
    Image whole;
    const Error wholeResult = DecodeJpeg(file.data(), file.size(), kWhole, whole);
    // A damaged file may serve as reference too, as long as it still yields pixels to compare.
    ASSERT_TRUE(wholeResult == Error::Ok || wholeResult == Error::Corrupt) << name;
    ASSERT_EQ(whole.shownWidth, whole.width) << name;
    for (const Limits& box : boxes) {
      Image corner;
      // Damage below the box is never read, so a smaller box may well come out Ok.
      const Error e = DecodeJpeg(file.data(), file.size(), box, corner);
      EXPECT_TRUE(e == wholeResult || e == Error::Ok) << name;
      EXPECT_EQ(corner.width, whole.width) << name;
      EXPECT_EQ(corner.height, whole.height) << name;
      ASSERT_EQ(corner.shownWidth, std::min(box.maxWidth, whole.width)) << name;
      ASSERT_EQ(corner.shownHeight, std::min(box.maxHeight, whole.height)) << name;
      // Mismatches are counted, not asserted one by one, so a bad crop gives one message per box
      // with its extent.
      int differing = 0;
      for (int y = 0; y < corner.shownHeight; ++y)
        for (int x = 0; x < corner.shownWidth; ++x) differing += !(corner.At(x, y) == whole.At(x, y));
      EXPECT_EQ(differing, 0) << name << " in a " << box.maxWidth << " x " << box.maxHeight << " box";
    }
  }
}

// Compares a file cut to an eighth with the intact one, both in the default box.
TEST(Jpeg, CutFileShowsTheRowsAboveTheCut) {
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  const char* files[] = {"wuffs/harvesters.jpeg", "pillow/xmp_test.jpg"};
  for (const char* name : files) {
    Bytes file;
    ASSERT_TRUE(Load(name, file)) << name;
    Image whole;
    DecodeJpeg(file.data(), file.size(), Limits{}, whole);
    // The box's rows of a baseline file end long before the file: cut well inside them.
    file.resize(file.size() / 8);
    Image cut;
    ASSERT_EQ(DecodeJpeg(file.data(), file.size(), Limits{}, cut), Error::Truncated) << name;
    ASSERT_EQ(cut.shownWidth, whole.shownWidth) << name;
    ASSERT_EQ(cut.shownHeight, whole.shownHeight) << name;
    // Decoded JPEG pixels are opaque, so the first alpha of 0 in column 0 marks where the decoded
    // rows end.
    int firstClearRow = 0;
    while (firstClearRow < cut.shownHeight && cut.At(0, firstClearRow).a != 0) ++firstClearRow;
    // More than one 8-row block must have survived, and the next check makes sure the cut really
    // cost some rows; otherwise the loop below would prove little.
    EXPECT_GT(firstClearRow, 8) << name;
    EXPECT_LT(firstClearRow, cut.shownHeight) << name;
    for (int y = 0; y < cut.shownHeight; ++y)
      for (int x = 0; x < cut.shownWidth; ++x) {
        // There is no middle state: a row either equals the intact decode across its full width or
        // is entirely clear.
        const Pixel expected = y < firstClearRow ? whole.At(x, y) : kClear;
        ASSERT_EQ(cut.At(x, y), expected) << name << " at " << x << "," << y;
      }
  }
}

TEST(Jpeg, CutProgressiveFileShowsItsCompleteScans) {
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  Bytes file;
  ASSERT_TRUE(Load("wuffs/peacock.progressive.jpeg", file));
  // Early progressive scans cover the whole picture coarsely, so losing the last third costs
  // detail, not rows. That is why every pixel below must be opaque, unlike in a cut baseline file.
  file.resize(file.size() * 2 / 3);
  Image im;
  ASSERT_EQ(DecodeJpeg(file.data(), file.size(), Limits{}, im), Error::Truncated);
  ASSERT_EQ(im.shownWidth, 100);
  ASSERT_EQ(im.shownHeight, 75);
  for (const Pixel& p : im.pixels) ASSERT_EQ(p.a, 255);
}

TEST(Jpeg, ErrorsComeBackAsResults) {
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  Bytes baseline, twelveBit;
  ASSERT_TRUE(Load("libjpeg-turbo/testorig.jpg", baseline));
  ASSERT_TRUE(Load("libjpeg-turbo/testorig12.jpg", twelveBit));
  // Starts past the two-byte start marker and looks for FF C0, the baseline frame header. From
  // there the height is at +5 and +6 and the width at +7 and +8, high byte first; the bound of 9
  // keeps these inside the file.
  size_t sof = 2;
  while (sof + 9 < baseline.size() && !(baseline[sof] == 0xFF && baseline[sof + 1] == 0xC0)) ++sof;
  ASSERT_LT(sof + 9, baseline.size());
  Bytes zeroWidth = baseline;
  zeroWidth[sof + 7] = zeroWidth[sof + 8] = 0;
  // Takes the file by value, so the caller's copy stays intact. 65500 is 0xFFDC and is written as
  // FF, DC.
  auto withSize = [](Bytes file, size_t sofAt, unsigned w, unsigned h) {
    file[sofAt + 5] = static_cast<unsigned char>(h >> 8);
    file[sofAt + 6] = static_cast<unsigned char>(h);
    file[sofAt + 7] = static_cast<unsigned char>(w >> 8);
    file[sofAt + 8] = static_cast<unsigned char>(w);
    return file;
  };
  Bytes progressive;
  ASSERT_TRUE(Load("wuffs/peacock.progressive.jpeg", progressive));
  // Same search for FF C2, the progressive frame header, which has the same layout.
  size_t sof2 = 2;
  while (sof2 + 9 < progressive.size() && !(progressive[sof2] == 0xFF && progressive[sof2 + 1] == 0xC2)) ++sof2;
  ASSERT_LT(sof2 + 9, progressive.size());
  struct Case {
    const char* name;
    Bytes file;
    Error expected;
  };
  // The header case keeps four bytes of the frame header, its marker and length, and so ends
  // before the sizes. At 12000 x 12000 there are 144 million pixels; with two bytes per
  // coefficient, one full-size component alone takes 288 million bytes. The patched sizes must be
  // refused although the data behind them is that of a small picture.
  const Case cases[] = {
      {"no bytes", {}, Error::Empty},
      {"not a JPEG", {'B', 'M', 0, 0}, Error::UnknownFormat},
      {"ends inside the header", Bytes(baseline.begin(), baseline.begin() + sof + 4), Error::Truncated},
      {"width 0", zeroWidth, Error::BadHeader},
      {"12-bit samples", twelveBit, Error::Unsupported},
      {"65500 x 65500", withSize(baseline, sof, 65500, 65500), Error::TooLarge},
      // A progressive picture keeps all its coefficients: 12000 x 12000 needs more than we allow.
      {"progressive 12000 x 12000", withSize(progressive, sof2, 12000, 12000), Error::TooLarge},
  };
  for (const Case& c : cases) {
    Image im;
    EXPECT_EQ(DecodeJpeg(c.file.data(), c.file.size(), Limits{}, im), c.expected) << c.name;
    // Every failure here comes before the first row, so no pixels may be left behind, unlike in
    // the cut files above.
    EXPECT_FALSE(im.HasPixels()) << c.name;
  }
}

}  // namespace
