// Files that once crashed a picture decoder or that a fuzzer found (tests/data/picture/crashers): each
// gives its clean result, a refusal that shows nothing or a damaged picture that shows at most its
// top-left corner cut to the box, through its own decoder and through the photo box's sniffing one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "picture/Picture.h"
#include "tests/unit/picture/ErrorNames.h"
#include "tests/unit/picture/PeerFiles.h"

namespace {

using picture::Error;
using picture::Image;
using picture::Limits;
using picture_test::DataDir;
using picture_test::ReadFile;
using Decoder = Error (*)(const picture::Byte*, size_t, const Limits&, Image&);

enum class Shown { Nothing, Corner };

struct Crasher {
  const char* file;   // in tests/data/picture/crashers
  Decoder decode;     // the decoder of the form the file was made for
  Error error;
  int width, height;  // the natural size the decoder reports
  Shown shown;
  int visible;        // shown pixels with alpha > 0, in the photo box
  bool sniffed;       // recognised from its leading bytes, so the photo box decodes it the same way
};

const Crasher kCrashers[] = {
    // image-rs fuzzer finds.
    {"crash-981fee302fe0fc543ee48292cc3d6ace7e97e633.ico", picture::DecodeIco, Error::BadHeader, 0, 0, Shown::Nothing,
     0, true},
    {"oom-0d0085eb7f66ea55d9119206235cd29e089b9140.ico", picture::DecodeIco, Error::TooLarge, 0, 0, Shown::Nothing,
     0, true},
    {"oom-ff076e7064c13ec1f8e2c5bbbfb7a77a08db2361.ico", picture::DecodeIco, Error::TooLarge, 0, 0, Shown::Nothing,
     0, true},
    // Damaged entropy data before the first row: the size is known, nothing is shown.
    {"oss-fuzz-36829.jpeg", picture::DecodeJpeg, Error::Corrupt, 3, 62728, Shown::Nothing, 0, true},
    // A logical screen whose image never comes: the screen stays clear.
    {"zero-loop-count.gif", picture::DecodeGif, Error::Corrupt, 70, 70, Shown::Corner, 0, true},
    // Pillow's PCX fuzzer finds. The first has encoding byte 0x20, so nothing takes it for a PCX.
    {"ossfuzz-4836216264589312.pcx", picture::DecodePcx, Error::BadHeader, 0, 0, Shown::Nothing, 0, false},
    {"pcx_overrun.bin", picture::DecodePcx, Error::BadHeader, 0, 0, Shown::Nothing, 0, true},
    {"pcx_overrun2.bin", picture::DecodePcx, Error::BadHeader, 0, 0, Shown::Nothing, 0, true},
    // 521 scans: the decoder stops after 500, before any row.
    {"many-scans.jpeg", picture::DecodeJpeg, Error::Corrupt, 8, 8, Shown::Nothing, 0, true},
};

std::string Path(const char* file) { return DataDir() + "/crashers/" + file; }

int Visible(const Image& im) {
  return static_cast<int>(std::count_if(im.pixels.begin(), im.pixels.end(), [](const picture::Pixel& p) {
    return p.a != 0;
  }));
}

TEST(Crashers, EachGivesItsCleanResult) {
  for (const Crasher& c : kCrashers) {
    SCOPED_TRACE(c.file);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(ReadFile(Path(c.file), bytes));
    for (const Limits box : {Limits{}, Limits{7, 5}}) {
      SCOPED_TRACE(testing::Message() << "box " << box.maxWidth << " x " << box.maxHeight);
      Image im;
      const Error e = c.decode(bytes.data(), bytes.size(), box, im);
      EXPECT_EQ(e, c.error) << picture_test::ErrorName(e);
      EXPECT_EQ(im.width, c.width);
      EXPECT_EQ(im.height, c.height);
      if (c.shown == Shown::Nothing) {
        EXPECT_FALSE(im.HasPixels());
        EXPECT_TRUE(im.pixels.empty());
      } else {
        EXPECT_EQ(im.shownWidth, std::min(c.width, box.maxWidth));
        EXPECT_EQ(im.shownHeight, std::min(c.height, box.maxHeight));
        EXPECT_EQ(im.pixels.size(), static_cast<size_t>(im.shownWidth) * im.shownHeight);
      }
      if (box.maxWidth == Limits{}.maxWidth) {
        EXPECT_EQ(Visible(im), c.visible);
      }

      // The photo box sniffs the form first: the same result, or a form it does not know.
      Image viaBox;
      const Error boxError = picture::DecodePicture(bytes.data(), bytes.size(), box, viaBox);
      if (c.sniffed) {
        EXPECT_EQ(boxError, e);
        EXPECT_EQ(viaBox.shownWidth, im.shownWidth);
        EXPECT_EQ(viaBox.shownHeight, im.shownHeight);
        EXPECT_TRUE(viaBox.pixels == im.pixels);
      } else {
        EXPECT_EQ(boxError, Error::UnknownFormat);
        EXPECT_FALSE(viaBox.HasPixels());
      }
    }
  }
}

// A file added to the folder without its expected result would never be decoded here.
TEST(Crashers, EveryFileOfTheFolderHasItsRow) {
  std::set<std::string> named;
  for (const Crasher& c : kCrashers) named.insert(c.file);
  for (const auto& entry : std::filesystem::directory_iterator(DataDir() + "/crashers")) {
    const std::string name = entry.path().filename().string();
    if (name == "PROVENANCE.txt") continue;
    EXPECT_EQ(named.count(name), 1u) << name << " has no row in kCrashers";
  }
}

}  // namespace
