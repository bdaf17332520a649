#include "base/GbkText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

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

}  // namespace
