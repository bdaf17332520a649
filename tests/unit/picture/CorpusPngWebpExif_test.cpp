// Peer PNG, WebP and EXIF-orientation files: the box shows what their references show, and no file of the
// corpus does harm. PNG and EXIF: tests/data/picture/{png,exif}-refs.tsv (scripts/make-picture-refs-png-webp-exif.py);
// WebP: the corpus's consensus PNGs, read through the PNG decoder the PNG table checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/unit/picture/CorpusChecks.h"
#include "tests/unit/picture/ErrorNames.h"
#include "tests/unit/picture/RefTable.h"

namespace {

using Bytes = std::vector<unsigned char>;
using picture::DecodePicture;
using picture::Error;
using picture::Image;
using picture::Limits;
using picture::Pixel;
using picture_test::CorpusDir;
using picture_test::CorpusPresent;
using picture_test::DecodeEveryFileUnharmed;
using picture_test::Hex;
using picture_test::ReadFile;
using picture_test::ReadRefs;
using picture_test::ShownHash;

bool AnyShown(const Image& im) {
  return std::any_of(im.pixels.begin(), im.pixels.end(), [](const Pixel& p) { return p.a != 0; });
}

class CorpusPngExif : public testing::TestWithParam<const char*> {};

TEST_P(CorpusPngExif, MatchesTheReferences) {
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  const std::string kind = GetParam();
  const auto rows = ReadRefs(kind);
  ASSERT_GT(rows.size(), 15u) << "reference table of " << kind << " missing";
  int compared = 0, refused = 0;
  for (const auto& r : rows) {
    Bytes file;
    ASSERT_TRUE(ReadFile(CorpusDir() + "/" + kind + "/" + r.file, file)) << r.file;
    Image im;
    const Error e = DecodePicture(file.data(), file.size(), Limits{}, im);
    if (r.value == "refused") {
      // Refused: nothing shown, or only the rows that arrived before the data ended or broke.
      EXPECT_NE(e, Error::Ok) << r.file;
      if (e != Error::Truncated && e != Error::Corrupt) {
        EXPECT_FALSE(AnyShown(im)) << r.file;
      }
      ++refused;
      continue;
    }
    EXPECT_EQ(e, Error::Ok) << r.file << ": " << picture_test::ErrorName(e);
    EXPECT_EQ(im.width, r.width) << r.file;
    EXPECT_EQ(im.height, r.height) << r.file;
    EXPECT_EQ(im.shownWidth, std::min(r.width, 352)) << r.file;
    EXPECT_EQ(im.shownHeight, std::min(r.height, 400)) << r.file;
    EXPECT_EQ(Hex(ShownHash(im)), r.value) << r.file << " against " << r.source;
    ++compared;
  }
  RecordProperty("compared", compared);
  RecordProperty("refused", refused);
}

INSTANTIATE_TEST_SUITE_P(Sets, CorpusPngExif, testing::Values("png", "exif"));

// Tolerance 0, lossy files included. The reference is dwebp of the same libwebp 1.2.4 (fancy
// upsampling, and libwebp's SIMD paths are bit-exact with its C ones); only the crop could differ, where the
// chroma upsampler meets the crop's edge: the decoder asks for one column and row past the box, and this
// test, with files wider than the box, catches a decoder that does not.
TEST(CorpusWebp, MatchesTheReferencesWithinTolerance) {
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  int compared = 0, maxLossy = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(CorpusDir() + "/webp")) {
    const std::filesystem::path path = entry.path();
    if (!entry.is_regular_file() || path.extension() != ".webp") continue;
    const std::string refPath = (path.parent_path() / "reference-consensus" / path.filename()).string() + ".png";
    Bytes file, refFile;
    if (!ReadFile(refPath, refFile)) continue;
    ASSERT_TRUE(ReadFile(path.string(), file));
    const std::string name = path.filename().string();
    static const char kLossy[] = "VP8 ";
    const bool lossy = std::search(file.begin(), file.end(), kLossy, kLossy + 4) != file.end();
    Image im, ref;
    ASSERT_EQ(DecodePicture(refFile.data(), refFile.size(), Limits{}, ref), Error::Ok) << refPath;
    const Error e = DecodePicture(file.data(), file.size(), Limits{}, im);
    EXPECT_EQ(e, Error::Ok) << name << ": " << picture_test::ErrorName(e);
    EXPECT_EQ(im.width, ref.width) << name;
    EXPECT_EQ(im.height, ref.height) << name;
    ASSERT_EQ(im.shownWidth, ref.shownWidth) << name;
    ASSERT_EQ(im.shownHeight, ref.shownHeight) << name;
    int worst = 0;
    for (size_t i = 0; i < im.pixels.size(); ++i) {
      const Pixel a = im.pixels[i], b = ref.pixels[i];
      int d = std::abs(a.a - b.a);
      if (a.a != 0 || b.a != 0) d = std::max({d, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      worst = std::max(worst, d);
    }
    EXPECT_EQ(worst, 0) << name << (lossy ? " (lossy)" : "");
    if (lossy) maxLossy = std::max(maxLossy, worst);
    ++compared;
  }
  EXPECT_GT(compared, 50);
  RecordProperty("largest lossy difference", maxLossy);
}

// Every file of the three sets goes through the sniffing decoder unharmed.
TEST(CorpusPngWebpExif, EveryFileDecodesWithoutHarm) {
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  DecodeEveryFileUnharmed({"png", "webp", "exif"});
}

}  // namespace
