// The peer BMP, ICO and CUR files of the shared corpus: pixels against the references, what the bad
// files give, and no crash on any file of the corpus whatever its form.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "BmpIcoTestUtil.h"
#include "picture/Picture.h"
#include "tests/unit/picture/ErrorNames.h"

namespace {

using namespace bmpico_test;
using picture::Error;
using picture::Image;
using picture::Limits;

static_assert(sizeof(Pixel) == 4, "pixels are hashed as RGBA bytes");

Error DecodeFile(const std::string& rel, const Bytes& b, Image& img, Limits limits = {}) {
  return rel.compare(0, 4, "bmp/") == 0 ? picture::DecodeBmp(b.data(), b.size(), limits, img)
                                         : picture::DecodeIco(b.data(), b.size(), limits, img);
}

// Every peer file whose result is not Ok, and every file of the bad and fuzz sets.
const std::map<std::string, Error>& ExpectedResults() {
  static const std::map<std::string, Error> m = {
      // bmpsuite's bad files.
      {"bmp/bmpsuite/b/badbitcount.bmp", Error::BadHeader},
      {"bmp/bmpsuite/b/badbitssize.bmp", Error::Ok},    // the image-size field is not needed
      {"bmp/bmpsuite/b/baddens1.bmp", Error::Ok},       // nor the densities
      {"bmp/bmpsuite/b/baddens2.bmp", Error::Ok},
      {"bmp/bmpsuite/b/badfilesize.bmp", Error::Ok},    // nor the file size
      {"bmp/bmpsuite/b/badheadersize.bmp", Error::BadHeader},
      {"bmp/bmpsuite/b/badpalettesize.bmp", Error::BadHeader},
      {"bmp/bmpsuite/b/badplanes.bmp", Error::BadHeader},
      {"bmp/bmpsuite/b/badrle.bmp", Error::Corrupt},
      {"bmp/bmpsuite/b/badrle4.bmp", Error::Corrupt},
      {"bmp/bmpsuite/b/badrle4bis.bmp", Error::Corrupt},
      {"bmp/bmpsuite/b/badrle4ter.bmp", Error::Corrupt},
      {"bmp/bmpsuite/b/badrlebis.bmp", Error::Corrupt},
      {"bmp/bmpsuite/b/badrleter.bmp", Error::Corrupt},
      {"bmp/bmpsuite/b/badwidth.bmp", Error::BadHeader},
      {"bmp/bmpsuite/b/pal8badindex.bmp", Error::Ok},   // indices past the palette draw black
      {"bmp/bmpsuite/b/reallybig.bmp", Error::TooLarge},
      {"bmp/bmpsuite/b/rgb16-880.bmp", Error::Ok},      // an empty mask is a channel at 0
      {"bmp/bmpsuite/b/rletopdown.bmp", Error::BadHeader},
      {"bmp/bmpsuite/b/shortfile.bmp", Error::Truncated},
      // Variants we do not decode.
      {"bmp/bmpsuite/q/pal1huffmsb.bmp", Error::Unsupported},
      {"bmp/bmpsuite/q/rgb24jpeg.bmp", Error::Unsupported},
      {"bmp/bmpsuite/q/rgb24png.bmp", Error::Unsupported},
      {"bmp/bmpsuite/q/rgb24rle24.bmp", Error::Unsupported},
      {"bmp/bmpsuite/q/rgba64.bmp", Error::Unsupported},
      {"bmp/wuffs/rgb24png.bmp", Error::Unsupported},
      {"bmp/bmpsuite/x/ba-bm.bmp", Error::UnknownFormat},
      {"bmp/pillow/l2rgb_read.bmp", Error::BadHeader},
      {"bmp/wine/dlls_mf_tests_nv12frame-grabber.bmp", Error::BadHeader},  // planes 0
      {"bmp/wine/dlls_mf_tests_rgb32frame-grabber.bmp", Error::BadHeader},
      // image-rs: files that must fail, and lenient ones.
      {"bmp/image-rs/bad/Bad_badbitcount.bmp", Error::BadHeader},
      {"bmp/image-rs/bad/Bad_clrsUsed.bmp", Error::BadHeader},
      {"bmp/image-rs/bad/Bad_height.bmp", Error::TooLarge},
      {"bmp/image-rs/bad/Bad_reallybig.bmp", Error::TooLarge},
      {"bmp/image-rs/bad/Bad_shortfile.bmp", Error::Truncated},
      {"bmp/image-rs/bad/Bad_unusual_extend_buffer_usage.bmp", Error::Truncated},
      {"bmp/image-rs/bad/Bad_width.bmp", Error::TooLarge},
      {"bmp/image-rs/images/lenient/rle_overflow.bmp", Error::Corrupt},
      {"bmp/image-rs/images/imagemagick_invalid_run_length_issue_2321.bmp", Error::Corrupt},  // runs cut at the row end
      {"bmp/pillow/hopper_rle8_row_overflow.bmp", Error::Corrupt},
      // Icons and cursors.
      {"ico/image-rs/bad/Bad_smile-incorrect-image-length.ico", Error::Ok},  // the entry's byte count is not trusted
      {"ico/image-rs/regression/crash-981fee302fe0fc543ee48292cc3d6ace7e97e633.ico", Error::BadHeader},
      {"ico/image-rs/regression/oom-0d0085eb7f66ea55d9119206235cd29e089b9140.ico", Error::TooLarge},
      {"ico/image-rs/regression/oom-ff076e7064c13ec1f8e2c5bbbfb7a77a08db2361.ico", Error::TooLarge},
      {"ico/mozilla-reftest/ico-bmp-corrupted/invalid-bpp.ico", Error::BadHeader},
      {"ico/mozilla-reftest/ico-bmp-corrupted/invalid-compression-RLE4.ico", Error::BadHeader},
      {"ico/mozilla-reftest/ico-bmp-corrupted/invalid-compression-RLE8.ico", Error::BadHeader},
      {"ico/mozilla-reftest/ico-bmp-corrupted/invalid-compression.ico", Error::BadHeader},
      {"ico/pillow/decompression_bomb.ico", Error::Truncated},  // claims 65535 x 32767: shown partly
      {"cur/pillow/no_cursors.cur", Error::BadHeader},
      {"cur/negative-tga-magic-collision/rgba16.tga", Error::BadHeader},
      {"cur/negative-tga-magic-collision/tga__common__200x32_rgb_bl_raw.tga", Error::BadHeader},
      {"cur/negative-tga-magic-collision/tga__common__200x32_rgba_bl_raw.tga", Error::BadHeader},
      {"cur/negative-tga-magic-collision/tga__common__200x32_rgba_tl_raw.tga", Error::BadHeader},
  };
  return m;
}

Error Expected(const std::string& rel) {
  auto it = ExpectedResults().find(rel);
  return it == ExpectedResults().end() ? Error::Ok : it->second;
}

struct Reference {
  std::string file, ref, mode, note;
  int width = 0, height = 0;
  uint64_t hash = 0;
};

std::vector<Reference> ReadReferences() {
  std::vector<Reference> refs;
  std::ifstream in(DataDir() + "/bmp-ico-refs.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream cols(line);
    Reference r;
    std::string w, h, hash;
    std::getline(cols, r.file, '\t');
    std::getline(cols, r.ref, '\t');
    std::getline(cols, w, '\t');
    std::getline(cols, h, '\t');
    std::getline(cols, r.mode, '\t');
    std::getline(cols, hash, '\t');
    std::getline(cols, r.note);
    r.width = std::atoi(w.c_str());
    r.height = std::atoi(h.c_str());
    r.hash = std::strtoull(hash.c_str(), nullptr, 16);
    refs.push_back(r);
  }
  return refs;
}

uint64_t Hash(const std::vector<Pixel>& px) {
  return Fnv1a64(reinterpret_cast<const unsigned char*>(px.data()), px.size() * sizeof(Pixel));
}

// Returns an empty text when the decoded picture matches the reference, else what differs.
std::string Compare(const Reference& r, const Image& img) {
  if (img.width != r.width || img.height != r.height) return "natural size differs";
  if (img.shownWidth != std::min(r.width, 352) || img.shownHeight != std::min(r.height, 400))
    return "shown size differs";
  if (r.mode == "tol1") {
    std::string name = r.file;
    std::replace(name.begin(), name.end(), '/', '_');
    Bytes raw;
    if (!ReadFile(DataDir() + "/bmp-ico-raw/" + name + ".rgba", raw) || raw.size() != img.pixels.size() * 4)
      return "raw reference missing";
    for (size_t i = 0; i < img.pixels.size(); ++i) {
      const Pixel& p = img.pixels[i];
      const uint8_t ours[4] = {p.r, p.g, p.b, p.a};
      for (int c = 0; c < 4; ++c)
        if (std::abs(ours[c] - raw[4 * i + c]) > 1) return "pixel " + std::to_string(i) + " off by more than 1";
    }
    return "";
  }
  if (r.mode == "opaque") {
    for (const Pixel& p : img.pixels)
      if (p.a != 255) return "not opaque";
  }
  return Hash(Normalise(img.pixels, r.mode)) == r.hash ? "" : "pixels differ";
}

TEST(CorpusBmpIco, MatchesTheReferencePictures) {
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  const std::vector<Reference> refs = ReadReferences();
  ASSERT_FALSE(refs.empty()) << "no references in " << DataDir();
  for (const Reference& r : refs) {
    SCOPED_TRACE(r.file + " against " + r.ref + (r.note.empty() ? "" : " (" + r.note + ")"));
    Bytes b;
    ASSERT_TRUE(ReadFile(CorpusDir() + "/" + r.file, b));
    Image img;
    EXPECT_EQ(DecodeFile(r.file, b, img), Expected(r.file));
    EXPECT_EQ(Compare(r, img), "");
  }
}

TEST(CorpusBmpIco, BadAndUnsupportedFilesGiveTheirResult) {
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  for (const auto& [rel, expected] : ExpectedResults()) {
    SCOPED_TRACE(rel);
    Bytes b;
    ASSERT_TRUE(ReadFile(CorpusDir() + "/" + rel, b));
    Image img;
    const Error e = DecodeFile(rel, b, img);
    EXPECT_EQ(e, expected) << picture_test::ErrorName(e);
    // Refused means no picture; damaged means a picture of the visible size, partly transparent.
    const bool refused = e == Error::BadHeader || e == Error::Unsupported || e == Error::TooLarge ||
                         e == Error::UnknownFormat;
    EXPECT_EQ(img.HasPixels(), !refused);
  }
  // Every file of the bad and fuzz-found sets has its decision in the table.
  namespace fs = std::filesystem;
  for (const char* dir : {"bmp/bmpsuite/b", "bmp/image-rs/bad", "ico/image-rs/bad", "ico/image-rs/regression",
                          "ico/mozilla-reftest/ico-bmp-corrupted", "cur/negative-tga-magic-collision"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(CorpusDir() + "/" + dir))) {
      const std::string rel = std::string(dir) + "/" + entry.path().filename().string();
      EXPECT_EQ(ExpectedResults().count(rel), 1u) << rel << " has no expected result";
    }
  }
}

// Both decoders over every file of the corpus (GIF, JPEG, PCX too): whatever comes back is consistent
// and bounded by the box. Run under the sanitizers, this is where an overrun would show.
TEST(CorpusBmpIco, NoPeerFileCrashesEitherDecoder) {
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  namespace fs = std::filesystem;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(CorpusDir()))) {
    if (!entry.is_regular_file()) continue;
    Bytes b;
    const std::string path = entry.path().string();
    if (!ReadFile(path, b) || b.empty()) continue;
    ++files;
    for (Limits limits : {Limits{}, Limits{7, 5}}) {
      for (auto decode : {picture::DecodeBmp, picture::DecodeIco}) {
        Image img;
        decode(b.data(), b.size(), limits, img);
        SCOPED_TRACE(path);
        ASSERT_EQ(img.pixels.size(), static_cast<size_t>(img.shownWidth) * img.shownHeight);
        ASSERT_LE(img.shownWidth, limits.maxWidth);
        ASSERT_LE(img.shownHeight, limits.maxHeight);
        ASSERT_LE(img.shownWidth, img.width);
        ASSERT_LE(img.shownHeight, img.height);
      }
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
