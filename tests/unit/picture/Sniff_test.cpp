// Recognising a picture's form from its leading bytes, and handing it to the right decoder.
#include <gtest/gtest.h>

#include "tests/unit/picture/GifPcxBuilders.h"

namespace {

using namespace gifpcx_test;
using picture::DecodePicture;
using picture::Error;
using picture::Format;
using picture::Image;
using picture::Limits;
using picture::SniffFormat;

// Each lead goes in at its exact length, so a case also checks that a short one is not read past
// its end: GIF89 without its last letter has to be Unknown. Near misses differ from a good case in
// one place. The icon's entry count is little-endian: the bytes 0, 1 make 256, while 0, 0 make
// none and rule the icon out, which keeps a TGA that begins 00 00 02 00 from passing as a cursor.
TEST(SniffFormat, NamesTheFormFromTheLeadingBytes) {
  struct Case {
    const char* name;
    Bytes lead;
    Format expected;
  };
  const Case cases[] = {
      {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}, Format::Jpeg},
      {"JPEG, any marker after SOI", {0xFF, 0xD8, 0xFF, 0xDB}, Format::Jpeg},
      {"SOI without a marker", {0xFF, 0xD8, 0x00, 0xE0}, Format::Unknown},
      {"BMP", {'B', 'M', 0x46, 0, 0, 0}, Format::Bmp},
      {"bm in lower case", {'b', 'm', 0x46, 0, 0, 0}, Format::Unknown},
      {"GIF87a", {'G', 'I', 'F', '8', '7', 'a'}, Format::Gif},
      {"GIF89a", {'G', 'I', 'F', '8', '9', 'a'}, Format::Gif},
      {"GIF88a", {'G', 'I', 'F', '8', '8', 'a'}, Format::Unknown},
      {"GIF cut before its version", {'G', 'I', 'F', '8', '9'}, Format::Unknown},
      {"icon with one entry", {0, 0, 1, 0, 1, 0}, Format::Icon},
      {"icon with 256 entries", {0, 0, 1, 0, 0, 1}, Format::Icon},
      {"cursor with two entries", {0, 0, 2, 0, 2, 0}, Format::Cursor},
      {"true-colour TGA: 00 00 02 00 then no entries", {0, 0, 2, 0, 0, 0, 0, 0}, Format::Unknown},
      {"icon directory without entries", {0, 0, 1, 0, 0, 0}, Format::Unknown},
      {"icon directory cut before its count", {0, 0, 1, 0}, Format::Unknown},
      {"type 3", {0, 0, 3, 0, 1, 0}, Format::Unknown},
      {"PCX version 5, RLE, 8 bits", {0x0A, 5, 1, 8}, Format::Pcx},
      {"PCX version 0, raw, 1 bit", {0x0A, 0, 0, 1}, Format::Pcx},
      {"PCX version 3, 2 bits", {0x0A, 3, 1, 2}, Format::Pcx},
      {"PCX version 2 and 4, 4 bits", {0x0A, 4, 1, 4}, Format::Pcx},
      {"PCX version 1", {0x0A, 1, 1, 8}, Format::Unknown},
      {"PCX version 6", {0x0A, 6, 1, 8}, Format::Unknown},
      {"PCX encoding 2", {0x0A, 5, 2, 8}, Format::Unknown},
      {"PCX 24 bits per pixel", {0x0A, 5, 1, 24}, Format::Unknown},
      {"a line feed and text", {0x0A, 'h', 'e', 'l', 'l', 'o'}, Format::Unknown},
      {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A}, Format::Unknown},
      {"one byte", {0xFF}, Format::Unknown},
      {"nothing", {}, Format::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(SniffFormat(c.lead.data(), c.lead.size()), c.expected) << c.name;
}

// No file name is passed, so the bytes alone choose the decoder.
TEST(DecodePicture, DecodesByContentWhateverTheName) {
  Gif gif;
  // Index 1 comes out white and 0 black, so the top row starts white, black. The PCX below starts
  // black, white: opposite pixels, and neither expectation would accept the other's picture.
  gif.indexes = {1, 0, 0, 1};
  Pcx pcx;
  pcx.lines = {0, 255, 255, 0};
  struct Case {
    const char* name;
    Bytes file;
    Error expected;
    bool shown;
  };
  const Case cases[] = {
      {"GIF", gif.Build(), Error::Ok, true},
      {"PCX", pcx.Build(), Error::Ok, true},
      {"no bytes", {}, Error::Empty, false},
      {"text", {'h', 'e', 'l', 'l', 'o'}, Error::UnknownFormat, false},
      {"JPEG SOI and nothing else", {0xFF, 0xD8, 0xFF}, Error::Truncated, false},
  };
  for (const Case& c : cases) {
    // A new image for each case, so pixels of an earlier success cannot make HasPixels true for a
    // file that fails.
    Image im;
    EXPECT_EQ(DecodePicture(c.file.data(), c.file.size(), Limits{}, im), c.expected) << c.name;
    EXPECT_EQ(im.HasPixels(), c.shown) << c.name;
    // Pixels are looked at only where a picture is expected; the failing cases have none to index.
    // The first letter of the name, G or P, picks the expected colours.
    if (c.shown) {
      EXPECT_EQ(im.At(0, 0), Opaque(c.name[0] == 'G' ? 0xFFFFFF : 0)) << c.name;
      EXPECT_EQ(im.At(1, 0), Opaque(c.name[0] == 'G' ? 0 : 0xFFFFFF)) << c.name;
    }
  }
}

}  // namespace
