// Peer GIF, PCX and JPEG files: the box shows what their references show, pixel for pixel, and no
// file of the corpus (damaged ones and fuzzer finds included) does harm.
// References: tests/data/picture/{gif,pcx,jpeg}-refs.tsv, written by scripts/make-picture-refs-gif-pcx-jpeg.py.
#include <gtest/gtest.h>

#include <cinttypes>
#include <filesystem>
#include <sstream>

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
using picture_test::RefRow;
using picture_test::ShownHash;

class CorpusGifPcxJpeg : public testing::TestWithParam<const char*> {};

TEST_P(CorpusGifPcxJpeg, MatchesTheReferences) {
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  const std::string kind = GetParam();
  const std::vector<RefRow> rows = ReadRefs(kind);
  ASSERT_GT(rows.size(), 30u) << "reference table of " << kind << " missing";
  int compared = 0;
  for (const RefRow& r : rows) {
    Bytes file;
    ASSERT_TRUE(ReadFile(CorpusDir() + "/" + kind + "/" + r.file, file)) << r.file;
    Image im;
    const Error e = DecodePicture(file.data(), file.size(), Limits{}, im);
    EXPECT_EQ(im.width, r.width) << r.file;
    EXPECT_EQ(im.height, r.height) << r.file;
    if (r.value.rfind("policy:", 0) == 0) continue;  // shown differently on purpose; see the reason
    // Corrupt: libjpeg met damaged entropy data and resynchronised, as the reference decoder did.
    EXPECT_TRUE(e == Error::Ok || e == Error::Corrupt) << r.file << ": " << picture_test::ErrorName(e);
    EXPECT_EQ(im.shownWidth, std::min(r.width, 352)) << r.file;
    EXPECT_EQ(im.shownHeight, std::min(r.height, 400)) << r.file;
    EXPECT_EQ(Hex(ShownHash(im)), r.value) << r.file << " against " << r.source;
    ++compared;
  }
  RecordProperty("compared", compared);
}

INSTANTIATE_TEST_SUITE_P(Sets, CorpusGifPcxJpeg, testing::Values("gif", "pcx", "jpeg"));

// Files every peer decoder refuses (their verdict in the corpus's CROSSCHECK.tsv) show nothing, or
// only what was decoded before the damage.
TEST(CorpusGifPcxJpegDamaged, RefusedOrShownPartly) {
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  int checked = 0;
  for (const char* kind : {"gif", "pcx", "jpeg"}) {
    Bytes text;
    ASSERT_TRUE(ReadFile(CorpusDir() + "/" + kind + "/CROSSCHECK.tsv", text));
    std::istringstream in(std::string(text.begin(), text.end()));
    std::string line;
    while (std::getline(in, line)) {
      if (line.find("ALL-REFUSED") == std::string::npos) continue;
      const std::string name = line.substr(0, line.find('\t'));
      Bytes file;
      ASSERT_TRUE(ReadFile(CorpusDir() + "/" + name, file)) << name;
      Image im;
      const Error e = DecodePicture(file.data(), file.size(), Limits{}, im);
      bool anyShown = false;
      for (const Pixel& p : im.pixels) anyShown |= p.a != 0;
      EXPECT_TRUE(e != Error::Ok || !anyShown) << name << " shows a whole picture";
      if (e != Error::Truncated && e != Error::Corrupt) {
        EXPECT_FALSE(anyShown) << name;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

// Every file of the three sets goes through the sniffing decoder unharmed.
TEST(CorpusGifPcxJpegDamaged, EveryFileDecodesWithoutHarm) {
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  DecodeEveryFileUnharmed({"gif", "pcx", "jpeg"});
}

}  // namespace
