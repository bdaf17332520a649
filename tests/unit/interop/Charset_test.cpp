// The edge conversions both builds supply: GB18030 holds every character, and GBK text keeps its bytes.
#include "interop/Charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Gb18030, EveryCharacterComesBack) {
  // The fixtures are UTF-8 here in both builds.
  for (const char* text : {"刘䶮", "𠀋一", "妈妈❤️", "김민준", "KMS Außenstelle", "Ā小", "Tom 🎸", "", "a\r\nb"}) {
    const std::string utf8(text);
    const std::string written = interop::Utf8ToGb18030(utf8);
    EXPECT_EQ(written.find('?'), std::string::npos) << utf8;
    EXPECT_EQ(interop::Gb18030ToUtf8(written), utf8);
  }
  // Beyond the two-byte codes: four bytes, as GB18030 writes them.
  EXPECT_EQ(interop::Utf8ToGb18030("𠀋"), "\x95\x32\x83\x37");
  EXPECT_EQ(interop::Utf8ToGb18030("ß"), "\x81\x30\x89\x38");
}

TEST(Gb18030, GbkTextKeepsItsBytes) {
  size_t checked = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string utf8 = interop::GbkToUtf8(gbk);
      if (utf8 == "\xEF\xBF\xBD" || interop::Utf8ToGbk(utf8) != gbk) continue;  // no GBK character
      // The user-defined areas are private-use characters, which the two standards place apart.
      size_t n = 0;
      const char32_t c = interop::DecodeUtf8(utf8, 0, &n);
      if (c >= 0xE000 && c <= 0xF8FF) continue;
      ++checked;
      EXPECT_EQ(interop::Utf8ToGb18030(utf8), gbk) << std::hex << lead << trail;
    }
  }
  EXPECT_GT(checked, 21000u);
  EXPECT_EQ(interop::Utf8ToGb18030("plain ASCII, 123"), "plain ASCII, 123");
}

}  // namespace
