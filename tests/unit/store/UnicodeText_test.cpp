// UTF-8 to UTF-16 and back: the forms every Unicode record goes through, exact in both builds; under Wine
// against the system's own CP_UTF8 conversions.
#include "store/UnicodeText.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using store::UnitsToUtf8;
using store::Utf8ToUnits;

// Each row is checked in both directions, so it has to be the one exact pair of forms. For example
// E5 88 98 gives (5 << 12) | (8 << 6) | 0x18 = U+5218, and U+2000B becomes the two units D840
// DC0B. The row with NUL passes an explicit length of 3, because a plain literal would end at the
// NUL.
TEST(Utf8ToUnits, WellFormedTextGivesItsUnits) {
  const struct {
    const char* name;
    std::string utf8;
    std::u16string units;
  } cases[] = {
      {"empty", "", u""},
      {"ASCII with NUL and DEL", std::string("a\0\x7F", 3), std::u16string(u"a\0\x7F", 3)},
      {"two bytes", "\xC3\x9F\xC4\x80", u"\u00DF\u0100"},  // ß Ā
      {"three bytes", "\xE5\x88\x98\xE4\xB6\xAE", u"\u5218\u4DAE"},  // 刘䶮
      {"variation selector", "\xE2\x9D\xA4\xEF\xB8\x8F", u"\u2764\uFE0F"},  // ❤️
      {"byte order mark and noncharacters", "\xEF\xBB\xBF\xEF\xBF\xBE\xEF\xBF\xBF", u"\uFEFF\uFFFE\uFFFF"},
      {"last before the surrogates, first after", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
      {"four bytes", "\xF0\xA0\x80\x8B\xF0\x9F\x98\x80", u"\U0002000B\U0001F600"},  // 𠀋 😀
      {"the last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
  };
  for (const auto& c : cases) {
    const std::optional<std::u16string> units = Utf8ToUnits(c.utf8);
    // ASSERT leaves the test here, since the next line dereferences the optional.
    ASSERT_TRUE(units) << c.name;
    EXPECT_EQ(*units, c.units) << c.name;
    EXPECT_EQ(UnitsToUtf8(c.units), c.utf8) << c.name;
  }
}

// One bad sequence rejects the whole string: "a\x80" gives nothing, not "a". Overlong forms count
// as bad although their bits name a character: C0 AF would come out as 0x2F, the slash. F4 90 80
// 80 would be 0x110000, one past the last code point.
TEST(Utf8ToUnits, IllFormedBytesGiveNothing) {
  const struct {
    const char* name;
    std::string utf8;
  } cases[] = {
      {"stray continuation byte", "a\x80"},
      {"continuation byte before a backslash", "\xA9\\"},
      {"cut two-byte sequence", "\xC3"},
      {"cut three-byte sequence", "\xE5\x88"},
      {"cut four-byte sequence", "\xF0\xA0\x80"},
      {"lead byte before ASCII", "\xE5" "ab"},
      {"overlong slash", "\xC0\xAF"},
      {"overlong C1", "\xC1\xBF"},
      {"overlong three bytes", "\xE0\x80\xAF"},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF"},
      {"encoded high surrogate", "\xED\xA0\x80"},
      {"encoded low surrogate", "\xED\xBF\xBF"},
      {"encoded surrogate pair", "\xED\xA0\x80\xED\xB0\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"F5 lead byte", "\xF5\x80\x80\x80"},
      {"FE and FF", "\xFE\xFF"},
      {"GBK text", "\xD5\xC5\xC8\xFD"},
  };
  for (const auto& c : cases) EXPECT_FALSE(Utf8ToUnits(c.utf8)) << c.name;
}

// Only one direction is checked, because a replaced surrogate cannot be recovered. In the last row
// the first D800 has no low unit behind it and becomes EF BF BD, while the second pairs with DC00
// to U+10000, which is F0 90 80 80.
TEST(UnitsToUtf8, LoneSurrogatesBecomeTheReplacementCharacter) {
  const struct {
    const char* name;
    std::u16string units;
    std::string utf8;
  } cases[] = {
      {"high at the end", u"a\xD800", "a\xEF\xBF\xBD"},
      {"low alone", u"\xDC00" u"b", "\xEF\xBF\xBD" "b"},
      {"reversed pair", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"two highs then a low", u"\xD800\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnitsToUtf8(c.units), c.utf8) << c.name;
}

#ifdef _WIN32

std::optional<std::u16string> SystemUnits(const std::string& utf8) {
  // The system call fails for a length of 0, so empty text is answered here and not mistaken for
  // ill-formed text.
  if (utf8.empty()) return std::u16string();
  // With no buffer the call only counts units. MB_ERR_INVALID_CHARS makes ill-formed bytes fail
  // with 0 instead of being replaced, which matches the empty optional of Utf8ToUnits.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::u16string units(n, u'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      reinterpret_cast<wchar_t*>(units.data()), n);
  return units;
}

std::string SystemUtf8(const std::u16string& units) {
  if (units.empty()) return {};
  const auto* w = reinterpret_cast<const wchar_t*>(units.data());
  // Flags of 0 let a lone surrogate through as U+FFFD, the same result UnitsToUtf8 is held to.
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(units.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(units.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Random short strings over the bytes and units where conversions go wrong: the system decides.
TEST(Utf8ToUnits, AgreesWithTheSystemOverRandomText) {
  // The fixed seed repeats the same strings in each run, so a failure can be reproduced.
  std::mt19937 random(24);
  const unsigned char bytes[] = {0x00, 'a',  0x7F, 0x80, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF,
                                 0xF0, 0xF4, 0xF5, 0xFF, 0x9F, 0xA0, 0x8F, 0x90, 0xB0, 0xBB};
  const char16_t units[] = {0, u'a', 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF,
                            0xE000, 0xFEFF, 0xFFFD, 0xFFFF, 0x4DAE};
  for (int round = 0; round < 20000; ++round) {
    std::string utf8;
    std::u16string u16;
    const int n = random() % 7;
    for (int i = 0; i < n; ++i) {
      utf8 += static_cast<char>(bytes[random() % sizeof bytes]);
      u16 += units[random() % (sizeof units / sizeof units[0])];
    }
    // Two empty optionals compare equal, so both sides must also agree on what to reject.
    EXPECT_EQ(Utf8ToUnits(utf8), SystemUnits(utf8)) << testing::PrintToString(utf8);
    EXPECT_EQ(UnitsToUtf8(u16), SystemUtf8(u16)) << testing::PrintToString(u16);
  }
}

#endif  // _WIN32

}  // namespace
