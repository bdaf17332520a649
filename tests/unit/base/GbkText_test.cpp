#include "base/GbkText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct CutCase {
  const char* name;
  std::string path;
  std::string dir;
};

TEST(DirectoryOfPath, CutsAtLastBackslashCharacter) {
  // "\xD5\x5C" is the GBK character pair whose trail byte is 0x5C; it must never count as a separator.
  const CutCase cases[] = {
      {"plain", "C:\\apps\\ysl\\ysl.exe", "C:\\apps\\ysl"},
      {"drive root", "C:\\ysl.exe", "C:"},
      {"trail byte 0x5C in the folder", "C:\\\xB1\x5C\xD5\x5C\\ysl.exe", "C:\\\xB1\x5C\xD5\x5C"},
      {"trail byte 0x5C right before the name", "C:\\a\xD5\x5Cysl.exe", "C:"},
      {"unc", "\\\\host\\share\\ysl.exe", "\\\\host\\share"},
      {"lone lead byte at the end", "C:\\a\\\x81", "C:\\a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::DirectoryOfPath(c.path), c.dir) << c.name;
  }
}

TEST(GbkText, WholeCharacterLengthLeavesOutACutCharacter) {
  const std::pair<std::string, size_t> cases[] = {
      {"", 0}, {"ab", 2}, {"a\xD6\xD0", 3}, {"a\xD6", 1}, {"\xD6\xD0\xD6", 2}, {"\xD6\xD0\xD6\x5C", 4},
      {"\x81\r", 2}, {"\x80", 1},
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(base::WholeCharacterLength(text), length) << text;
}

// The walker of the program's texts: a four-byte code is one character, of one UTF-16 unit in the BMP and
// two beyond it; anything short of a whole code is GBK as before.
TEST(GbkText, FourByteCodesAreOneCharacterEach) {
  const struct {
    const char* name;
    std::string text;
    std::vector<size_t> lengths;  // TextCharacterLength at each character
    size_t units, utf8AtMost;
    bool fourByte;
  } cases[] = {
      {"GBK", "a\xC1\xF5", {1, 2}, 2, 4, false},
      {"BMP code (U+4DAE)", "\xC1\xF5\x83\x36\xCF\x39", {2, 4}, 2, 6, true},
      {"beyond the BMP (U+2000B)", "\x95\x32\x83\x37" "a", {4, 1}, 3, 5, true},
      {"last BMP code", "\x84\x31\xA4\x39", {4}, 1, 3, true},
      {"first beyond it", "\x90\x30\x81\x30", {4}, 2, 4, true},
      {"cut short", "\x81\x30\x81", {1, 1, 1}, 3, 3, false},
      {"digit then lead byte: no code", "\x81\x30\x81" "a", {1, 1, 2}, 3, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<size_t> lengths;
    for (size_t i = 0; i < c.text.size(); i += base::TextCharacterLength(c.text, i)) {
      lengths.push_back(base::TextCharacterLength(c.text, i));
    }
    EXPECT_EQ(lengths, c.lengths);
    EXPECT_EQ(base::Utf16Length(c.text), c.units);
    EXPECT_EQ(base::Utf8LengthAtMost(c.text), c.utf8AtMost);
    EXPECT_EQ(base::HasFourByteCode(c.text), c.fourByte);
  }
}

}  // namespace
