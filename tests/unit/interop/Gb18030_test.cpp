// Our GB18030: the texts phones hold, the choices between editions, bad input, every code point written and
// read back, and against references of its own: glibc's iconv natively, the system's code page 936 on Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interop/Charset.h"
#include "base/Gb18030.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace interop {
namespace {

using base::AppendGb18030;
using base::DecodeGb18030;

std::string Utf8(char32_t c) {
  std::string s;
  AppendUtf8(s, c);
  return s;
}

std::string Gb(char32_t c) {
  std::string s;
  AppendGb18030(s, c);
  return s;
}

// Code page 936 gave these private-use code points to characters GBK lacked; GB18030 gives their codes the
// characters themselves, so they are written as Windows writes them and read back as the real characters.
bool IsStandIn(char32_t c) { return c >= 0xE766 && c <= 0xE864; }

// 81 codes where GB18030-2000 put characters, 7 more in 2005 and 18 in 2022.
constexpr size_t kStandInsReadAsCharacters = 106;

TEST(Gb18030, TextsOfPhonesRoundTrip) {
  struct Case {
    const char* name;
    std::string_view utf8;
    std::string_view gb18030;
  };
  const Case kCases[] = {
      {"extension A in a two-byte code", "刘䶮", "\xC1\xF5\xFE\x9F"},
      {"extension B", "𠀋一", "\x95\x32\x83\x37\xD2\xBB"},
      {"emoji and variation selector", "妈妈❤️", "\xC2\xE8\xC2\xE8\x81\x37\xC5\x38\x84\x31\x82\x35"},
      {"Hangul", "김민준", "\x82\x38\x8B\x31\x83\x30\xEE\x37\x83\x33\xC1\x39"},
      {"Latin", "KMS Außenstelle", "KMS Au\x81\x30\x89\x38" "enstelle"},
      {"macron", "Ā小", "\x81\x30\x8B\x38\xD0\xA1"},
      {"supplementary emoji", "Tom 🎸", "Tom \x94\x39\xC2\x32"},
      {"GBK", "张三，北京", "\xD5\xC5\xC8\xFD\xA3\xAC\xB1\xB1\xBE\xA9"},
      {"empty", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToGb18030(c.utf8), c.gb18030);
    EXPECT_EQ(Gb18030ToUtf8(c.gb18030), c.utf8);
    EXPECT_EQ(ToUtf8(c.gb18030, Charset::Gb18030), c.utf8);
  }
}

// Where editions and code page 936 differ: what we write, what that reads as, and an older code also read.
TEST(Gb18030, EditionChoices) {
  struct Case {
    const char* name;
    char32_t c;
    std::string_view written;
    char32_t readsAs;
    std::string_view alsoRead;  // empty: none
  };
  const Case kCases[] = {
      {"euro sign as code page 936 writes it; GB18030's code read too", 0x20AC, "\x80", 0x20AC, "\xA2\xE3"},
      {"m with acute in its 2005 two-byte code; the 2000 four-byte code read too", 0x1E3F, "\xA8\xBC", 0x1E3F,
       "\x81\x35\xF4\x37"},
      {"vertical comma in its 2022 two-byte code; the earlier four-byte code read too", 0xFE10, "\xA6\xD9",
       0xFE10, "\x84\x31\x82\x36"},
      {"radical of 2022 in a two-byte code; the earlier four-byte code read too", 0x9FB4, "\xFE\x59", 0x9FB4,
       "\x82\x35\x90\x37"},
      {"extension B of 2022 in a two-byte code; its linear code read too", 0x20087, "\xFE\x51", 0x20087,
       "\x95\x32\x90\x31"},
      {"code page 936's stand-in for the vertical comma keeps its GBK code", 0xE78D, "\xA6\xD9", 0xFE10, ""},
      {"code page 936's stand-in for m with acute keeps its GBK code", 0xE7C7, "\xA8\xBC", 0x1E3F, ""},
      {"code page 936's stand-in at GB18030's euro code keeps it; its four-byte code read too", 0xE76C,
       "\xA2\xE3", 0x20AC, "\x83\x36\xC7\x39"},
      {"user-defined area as both give it", 0xE000, "\xAA\xA1", 0xE000, ""},
      {"replacement character", 0xFFFD, "\x84\x31\xA4\x37", 0xFFFD, ""},
      {"last code point", 0x10FFFF, "\xE3\x32\x9A\x35", 0x10FFFF, ""},
      {"first beyond ASCII", 0x80, "\x81\x30\x81\x30", 0x80, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Gb(c.c), c.written);
    EXPECT_EQ(Gb18030ToUtf8(c.written), Utf8(c.readsAs));
    if (!c.alsoRead.empty()) {
      EXPECT_EQ(Gb18030ToUtf8(c.alsoRead), Utf8(c.c));
    }
  }
}

TEST(Gb18030, BadInputGivesReplacementsAndKeepsWhatFollows) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::string_view utf8;
  };
  const Case kCases[] = {
      {"lone lead at the end", "A\x81", "A\uFFFD"},
      {"four-byte code cut after two", "\x81\x30", "\uFFFD"},
      {"four-byte code cut after three", "\x81\x30\x81", "\uFFFD"},
      {"bad fourth byte: the rest read again", "\x81\x30\x81\x41", "\uFFFD" "0\u4E04"},
      {"bad third byte: the rest read again", "\x81\x30" "AB", "\uFFFD" "0AB"},
      {"DEL is no trail byte", "\x81\x7F", "\uFFFD\x7F"},
      {"FF is no trail byte and no lead", "\x81\xFF", "\uFFFD\uFFFD"},
      {"lead before a newline", "\xB0\n", "\uFFFD\n"},
      {"lead before a space", "\xB0 \xB0\xA1", "\uFFFD \u554A"},
      {"first code past the BMP's", "\x84\x31\xA5\x30", "\uFFFD"},
      {"last code before the supplementary planes", "\x8F\x39\xFE\x39", "\uFFFD"},
      {"first code past U+10FFFF", "\xE3\x32\x9A\x36", "\uFFFD"},
      {"last four-byte code", "\xFE\x39\xFE\x39", "\uFFFD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Gb18030ToUtf8(c.bytes), c.utf8);
  }
}

// Views that stop inside a code whose following bytes would complete it: nothing past the view is read.
TEST(Gb18030, NeverReadsPastTheEnd) {
  const std::string whole = "\x81\x30\x81\x30\xB0\xA1";  // U+0080 啊
  for (size_t n : {1, 2, 3}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Gb18030ToUtf8(std::string_view(whole).substr(0, n)), "\uFFFD");
  }
  EXPECT_EQ(Gb18030ToUtf8(std::string_view(whole).substr(0, 5)), "\u0080\uFFFD");
  EXPECT_EQ(Gb18030ToUtf8(whole), "\u0080\u554A");
  size_t length = 0;
  EXPECT_EQ(DecodeGb18030(std::string_view(whole).substr(0, 3), 0, &length), U'\uFFFD');
  EXPECT_EQ(length, 3u);
}

TEST(Gb18030, InvalidUtf8IsWrittenAsReplacements) {
  EXPECT_EQ(Utf8ToGb18030("a\xC0\xAF" "b"), "a\x84\x31\xA4\x37\x84\x31\xA4\x37" "b");
}

// Every code point beyond ASCII: written in two or four bytes and read back as itself, but for the stand-ins
// of code page 936, which read as the characters GB18030 gives their codes. So no two characters share a code.
TEST(Gb18030, EveryCodePointReadsBackAsWritten) {
  size_t standIns = 0;
  for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string code = Gb(c);
    ASSERT_TRUE(code.size() == 2 || code.size() == 4 || (c == 0x20AC && code == "\x80")) << std::hex << +c;
    size_t length = 0;
    const char32_t back = DecodeGb18030(code, 0, &length);
    ASSERT_EQ(length, code.size()) << std::hex << +c;
    if (back == c) continue;
    ASSERT_TRUE(IsStandIn(c) && code.size() == 2 && !IsStandIn(back)) << std::hex << +c << " reads as " << +back;
    ASSERT_TRUE(Gb(back) == code || back == 0x20AC) << std::hex << +c;
    ++standIns;
  }
  EXPECT_EQ(standIns, kStandInsReadAsCharacters);
}

#ifndef _WIN32

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (Ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Empty when iconv refuses any of the input.
  std::string Convert(std::string_view in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* src = const_cast<char*>(in.data());
    char* dst = out;
    size_t left = in.size(), room = sizeof out;
    if (iconv(cd_, &src, &left, &dst, &room) == static_cast<size_t>(-1) || left != 0) return {};
    return std::string(out, static_cast<size_t>(dst - out));
  }

 private:
  iconv_t cd_;
};

uint32_t Linear(std::string_view code) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(code[i]) + 0u; };
  return (((b(0) - 0x81) * 10 + (b(1) - 0x30)) * 126 + (b(2) - 0x81)) * 10 + (b(3) - 0x30);
}

std::string FourByteCode(uint32_t linear) {
  std::string s(4, '\0');
  s[3] = static_cast<char>(0x30 + linear % 10);
  linear /= 10;
  s[2] = static_cast<char>(0x81 + linear % 126);
  linear /= 126;
  s[1] = static_cast<char>(0x30 + linear % 10);
  s[0] = static_cast<char>(0x81 + linear / 10);
  return s;
}

// glibc's GB18030 is GB 18030-2022 (Debian 12 onwards). It writes every character as we do but the euro sign
// and code page 936's stand-ins.
TEST(Gb18030, WritesAsGlibcButForCodePage936) {
  Iconv glibc("GB18030", "UTF-8");
  ASSERT_TRUE(glibc.Ok());
  std::vector<char32_t> differ;
  for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (Gb(c) != glibc.Convert(Utf8(c))) differ.push_back(c);
  }
  std::vector<char32_t> expected = {0x20AC};
  for (char32_t c = 0xE766; c <= 0xE864; ++c) {
    if (Gb18030ToUtf8(Gb(c)) != Utf8(c)) expected.push_back(c);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected.size(), 1 + kStandInsReadAsCharacters);
  EXPECT_EQ(differ, expected);
}

// It reads every code as we do but 80 and the four-byte codes later editions took from the characters they
// had: 2005 gave 8135F437 to the private use area, 2022 left the older codes of its 18 characters unassigned.
TEST(Gb18030, ReadsAsGlibcButForEarlierEditions) {
  Iconv glibc("UTF-8", "GB18030");
  ASSERT_TRUE(glibc.Ok());
  std::vector<std::string> differ;
  const auto check = [&](const std::string& code) {
    std::string ours = Gb18030ToUtf8(code);
    if (ours == "\uFFFD" && code != "\x84\x31\xA4\x37") ours.clear();
    if (ours != glibc.Convert(code)) differ.push_back(code);
  };
  for (int lead = 0x80; lead <= 0xFF; ++lead) check(std::string(1, static_cast<char>(lead)));
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail != 0x7F) check({static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  for (uint32_t linear = 0; linear < 126 * 10 * 126 * 10; ++linear) check(FourByteCode(linear));
  std::vector<std::string> expected = {"\x80", "\x81\x35\xF4\x37"};
  for (uint32_t linear = Linear("\x82\x35\x90\x37"); linear <= Linear("\x82\x35\x91\x34"); ++linear) {
    expected.push_back(FourByteCode(linear));
  }
  for (uint32_t linear = Linear("\x84\x31\x82\x36"); linear <= Linear("\x84\x31\x83\x35"); ++linear) {
    expected.push_back(FourByteCode(linear));
  }
  EXPECT_EQ(differ, expected);
}

#else

// Every code of code page 936 as the system reads it: written back with the same bytes, and read the same but
// for the stand-ins GB18030 gives characters.
TEST(Gb18030, GbkTextHasTheBytesOfCodePage936) {
  std::vector<std::string> codes = {"\x80"};
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail != 0x7F) codes.push_back({static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  size_t standIns = 0;
  for (const std::string& code : codes) {
    wchar_t w[2] = {};
    ASSERT_EQ(MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, code.data(), static_cast<int>(code.size()), w, 2), 1)
        << testing::PrintToString(code);
    EXPECT_EQ(Gb(w[0]), code) << std::hex << static_cast<unsigned>(w[0]);
    if (Gb18030ToUtf8(code) == Utf8(w[0])) continue;
    EXPECT_TRUE(IsStandIn(w[0])) << testing::PrintToString(code);
    ++standIns;
  }
  EXPECT_EQ(standIns, kStandInsReadAsCharacters);
}

#endif

}  // namespace
}  // namespace interop
