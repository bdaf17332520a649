// The .SHE skin format: the 33 skins of the program, and the refusal of null, short, foreign and damaged data.
#include "skin/SkinFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector rather than a failure here, so a test that
// indexes the bytes depends on the file being there. Binary mode keeps bytes that look like line
// ends as they are.
Bytes ReadSkinFile(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "/skin%02d.she", number);
  Bytes bytes;
  if (FILE* f = std::fopen((std::string(YSL_SKIN_DIR) + name).c_str(), "rb")) {
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
  }
  return bytes;
}

// Lowest byte first, over four bytes that must already exist: 0xFFFFFFF0 at 8 stores F0 FF FF FF
// in bytes 8 to 11.
void PutU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Length and checksum made right again after an edit, so that only the edited field is wrong.
Bytes Resealed(Bytes b) {
  PutU32(b, 8, static_cast<uint32_t>(b.size()));
  // The checksum covers byte 16 to the end, so the header's own fields are outside it. Fewer than
  // 16 bytes would make the subtraction wrap round.
  PutU32(b, 12, skin::Crc32(b.data() + 16, b.size() - 16));
  return b;
}

TEST(SkinFormat, EveryProgramSkinParsesAndLooksDistinct) {
  std::set<std::string> looks;  // colours and metrics as bytes
  std::set<std::string> names;
  for (int n = 1; n <= 33; ++n) {
    const Bytes bytes = ReadSkinFile(n);
    ASSERT_GE(bytes.size(), 4u) << "skin " << n;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), ".SHE") << "skin " << n;
    skin::Skin s;
    ASSERT_EQ(skin::ParseSkin(bytes.data(), bytes.size(), &s), skin::ParseError::None) << "skin " << n;
    EXPECT_EQ(s.version, 1);
    std::string look;
    for (const auto& c : s.colours) look += {char(c.r), char(c.g), char(c.b), char(c.a)};
    for (uint8_t m : s.metrics) look += char(m);
    // insert reports false when an equal string is already in the set, so two skins with the same
    // colours and metrics fail here even if their names differ.
    EXPECT_TRUE(looks.insert(look).second) << "skin " << n << " looks like an earlier one";
    EXPECT_TRUE(names.insert(s.name).second) << "skin " << n << " has an earlier name";
  }
}

TEST(SkinFormat, StartupSkinFields) {
  const Bytes bytes = ReadSkinFile(11);
  skin::Skin s;
  ASSERT_EQ(skin::ParseSkin(bytes.data(), bytes.size(), &s), skin::ParseError::None);
  EXPECT_EQ(std::string(s.name), "Azure Glass");
  // The three channels differ, so a parser that swapped red and blue would fail here.
  EXPECT_EQ(s.Get(skin::Colour::Background), (skin::Rgba{0xDC, 0xE9, 0xF6, 0xFF}));
  EXPECT_EQ(s.Get(skin::Colour::ButtonText), (skin::Rgba{0x0A, 0x24, 0x40, 0xFF}));
  EXPECT_EQ(s.Get(skin::Metric::ButtonCornerRadius), 6);
  EXPECT_EQ(s.Get(skin::Metric::FaceStyle), 2);
}

TEST(SkinFormat, Crc32KnownValue) {
  const char text[] = "123456789";
  // The length 9 leaves out the array's ending zero. The result is the usual published check value
  // of CRC-32.
  EXPECT_EQ(skin::Crc32(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
}

TEST(SkinFormat, RefusesBadData) {
  const Bytes good = ReadSkinFile(11);
  ASSERT_FALSE(good.empty());
  // Byte 16 holds the name's length and the name follows it; then come a colour count, four bytes
  // for each colour, a metric count and one byte for each metric. With a name of 11 bytes and 22
  // colours, the counts are at 28 and 29 + 88 = 117.
  const size_t nameLength = good[16];
  const size_t colourCountAt = 17 + nameLength;
  const size_t metricCountAt = colourCountAt + 1 + 4 * good[colourCountAt];
  struct Case {
    const char* name;
    std::function<Bytes()> make;
    skin::ParseError expected;
  };
  // The order of the parser's checks decides how a case is built. Edits to the header, and those
  // meant to fail on length or checksum, are left unsealed; edits to the body are resealed, or
  // they would stop at BadChecksum before the check they are for.
  const std::vector<Case> cases = {
      {"empty", [] { return Bytes{}; }, skin::ParseError::NoData},
      {"header cut short", [&] { return Bytes(good.begin(), good.begin() + 15); }, skin::ParseError::TooShort},
      {"magic only", [] { return Bytes{'.', 'S', 'H', 'E'}; }, skin::ParseError::TooShort},
      {"other magic", [&] { Bytes b = good; b[1] = 's'; return b; }, skin::ParseError::BadMagic},
      {"a BMP", [&] { Bytes b = good; b[0] = 'B'; b[1] = 'M'; return b; }, skin::ParseError::BadMagic},
      {"version 2", [&] { Bytes b = good; b[4] = 2; return b; }, skin::ParseError::BadVersion},
      {"header size 20", [&] { Bytes b = good; b[6] = 20; return b; }, skin::ParseError::BadHeaderSize},
      {"last byte missing", [&] { return Bytes(good.begin(), good.end() - 1); }, skin::ParseError::BadLength},
      {"stored length too large", [&] { Bytes b = good; PutU32(b, 8, 0xFFFFFFF0u); return b; },
       skin::ParseError::BadLength},
      {"a colour byte flipped", [&] { Bytes b = good; b[colourCountAt + 5] ^= 0x40; return b; },
       skin::ParseError::BadChecksum},
      {"checksum zeroed", [&] { Bytes b = good; PutU32(b, 12, 0); return b; }, skin::ParseError::BadChecksum},
      {"empty name", [&] { Bytes b = good; b.erase(b.begin() + 17, b.begin() + 17 + nameLength); b[16] = 0;
                           return Resealed(b); }, skin::ParseError::BadName},
      {"control byte in name", [&] { Bytes b = good; b[17] = 0x07; return Resealed(b); }, skin::ParseError::BadName},
      {"name runs past the end", [&] { Bytes b(good.begin(), good.begin() + 18); b[16] = 40; return Resealed(b); },
       skin::ParseError::Truncated},
      {"too few colours", [&] { Bytes b = good; b[colourCountAt] = 21; return Resealed(b); },
       skin::ParseError::TooFewColours},
      {"colour table cut", [&] { return Resealed(Bytes(good.begin(), good.begin() + colourCountAt + 40)); },
       skin::ParseError::Truncated},
      {"no metrics section", [&] { return Resealed(Bytes(good.begin(), good.begin() + metricCountAt)); },
       skin::ParseError::Truncated},
      {"too few metrics", [&] { Bytes b = good; b[metricCountAt] = 7; return Resealed(b); },
       skin::ParseError::TooFewMetrics},
      {"border width 0", [&] { Bytes b = good; b[metricCountAt + 2] = 0; return Resealed(b); },
       skin::ParseError::MetricOutOfRange},
      {"corner radius 200", [&] { Bytes b = good; b[metricCountAt + 1] = 200; return Resealed(b); },
       skin::ParseError::MetricOutOfRange},
      {"trailing byte", [&] { Bytes b = good; b.push_back(0); return Resealed(b); }, skin::ParseError::TrailingBytes},
  };
  for (const Case& c : cases) {
    const Bytes b = c.make();
    skin::Skin s;
    // A mark to find again after the call: a refused parse must leave the caller's name as it was.
    s.name[0] = 'u';
    // An empty vector may still give a pointer that is not null, so null is passed outright for
    // that case.
    EXPECT_EQ(skin::ParseSkin(b.empty() ? nullptr : b.data(), b.size(), &s), c.expected) << c.name;
    EXPECT_EQ(std::string(s.name), "u") << c.name;
  }
  skin::Skin s;
  // Either half missing is enough for NoData: null with a length of 100, or real bytes with a
  // length of 0.
  EXPECT_EQ(skin::ParseSkin(nullptr, 100, &s), skin::ParseError::NoData);
  EXPECT_EQ(skin::ParseSkin(good.data(), 0, &s), skin::ParseError::NoData);
}

TEST(SkinFormat, EveryCutAndEveryBitFlipIsRefused) {
  const Bytes good = ReadSkinFile(11);
  ASSERT_FALSE(good.empty());
  skin::Skin s;
  // The bytes that remain are unchanged, so the stored length is larger than what is passed; the
  // shortest cuts do not even hold a whole header.
  for (size_t n = 1; n < good.size(); ++n) {
    const Bytes cut(good.begin(), good.begin() + n);  // an exact-size copy, so a read past it is caught
    EXPECT_NE(skin::ParseSkin(cut.data(), cut.size(), &s), skin::ParseError::None) << "cut to " << n;
  }
  for (size_t i = 0; i < good.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      Bytes b = good;
      b[i] ^= static_cast<uint8_t>(1u << bit);
      // A CRC notices any single changed bit in the bytes it covers, and a flip in the stored
      // checksum breaks the match from the other side. Flips before it fall to the checks of
      // magic, version, header size and length. Which error comes back is left open.
      EXPECT_NE(skin::ParseSkin(b.data(), b.size(), &s), skin::ParseError::None) << "byte " << i << " bit " << bit;
    }
  }
}

TEST(SkinFormat, LaterVersionsMayAddColoursAndMetrics) {
  Bytes b = ReadSkinFile(11);
  const size_t colourCountAt = 17 + b[16];
  const size_t metricCountAt = colourCountAt + 1 + 4 * b[colourCountAt];
  // The metrics go in first because they are at the end: the colour inserted below moves the
  // metric count four bytes on, and metricCountAt would then point at the new colour.
  b.insert(b.end(), {9, 9});  // two more metrics
  b[metricCountAt] += 2;
  b.insert(b.begin() + metricCountAt, {1, 2, 3, 4});  // one more colour
  b[colourCountAt] += 1;
  b = Resealed(b);
  skin::Skin s;
  ASSERT_EQ(skin::ParseSkin(b.data(), b.size(), &s), skin::ParseError::None);
  // The right value here shows that the added colour was stepped over; read from the old place,
  // the metrics would start inside it.
  EXPECT_EQ(s.Get(skin::Metric::FaceStyle), 2);
}

}  // namespace
