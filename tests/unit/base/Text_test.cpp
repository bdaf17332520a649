// The program's texts and UTF-16: GBK exactly as code page 936 converts it, every other character through a
// four-byte code of its own, and every code point there and back.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/GbkText.h"
#include "base/Text.h"

namespace base {
namespace {

std::wstring Units(char32_t c) {
  if (c < 0x10000) return std::wstring(1, static_cast<wchar_t>(c));
  c -= 0x10000;
  return {static_cast<wchar_t>(0xD800 + (c >> 10)), static_cast<wchar_t>(0xDC00 + (c & 0x3FF))};
}

// Code page 936's bytes for the character, or nothing when it has none.
bool CodePage936(const std::wstring& w, std::string* bytes) {
  BOOL lost = FALSE;
  char out[8];
  const int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), out,
                                    sizeof out, nullptr, &lost);
  if (n <= 0 || lost) return false;
  bytes->assign(out, static_cast<size_t>(n));
  return true;
}

TEST(Text, EveryCodePointGoesThereAndBackAndGbkKeepsCodePage936sBytes) {
  size_t fourByte = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::wstring w = Units(c);
    const std::string text = WideToText(w);
    ASSERT_EQ(TextToWide(text), w) << std::hex << static_cast<unsigned>(c);
    std::string gbk;
    if (CodePage936(w, &gbk)) {
      ASSERT_EQ(text, gbk) << std::hex << static_cast<unsigned>(c);
    } else {
      ASSERT_EQ(text.size(), 4u) << std::hex << static_cast<unsigned>(c);
      ASSERT_TRUE(IsFourByteCode(text, 0)) << std::hex << static_cast<unsigned>(c);
      ASSERT_EQ(Utf16Length(text), w.size()) << std::hex << static_cast<unsigned>(c);
      ++fourByte;
    }
  }
  EXPECT_GT(fourByte, 1000000u);
}

TEST(Text, GbkTextConvertsAsCodePage936ConvertsIt) {
  // Every two-byte code, stray bytes among them, as one text: the same units as the system gives.
  std::string all;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      all += static_cast<char>(lead);
      all += static_cast<char>(trail);
    }
  }
  all += "\x81\x30\x81";  // a four-byte code cut short is no code: it stays GBK
  all += "\xFF\x80 a\x81";
  const int n = MultiByteToWideChar(936, 0, all.data(), static_cast<int>(all.size()), nullptr, 0);
  std::wstring system(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(936, 0, all.data(), static_cast<int>(all.size()), system.data(), n);
  EXPECT_EQ(TextToWide(all), system);
}

TEST(Text, CharactersGbkLacksTakeTheirFourByteCodes) {
  const struct {
    const wchar_t* wide;
    const char* text;
  } kCases[] = {
      {L"\u6C49", "\xBA\xBA"},             // 汉: GBK
      {L"\u20AC", "\x80"},                 // €: code page 936's one byte
      {L"\U0002000B", "\x95\x32\x83\x37"},  // 𠀋: beyond the BMP, as GB18030
      {L"\u2764", "\x81\x37\xC5\x38"},     // ❤: as GB18030
      {L"\u00DF", "\x81\x30\x89\x38"},     // ß
      {L"\u0100", "\x81\x30\x8B\x38"},     // Ā: not ā (A8A1)
      // 䶮: GB18030 puts it at FE9F, which code page 936 reads as a private-use stand-in; it takes the
      // four-byte code GB18030 gives that stand-in.
      {L"\u4DAE", "\x83\x36\xCF\x39"},
      {L"\uE863", "\xFE\x9F"},  // the stand-in itself keeps code page 936's bytes
      {L"\xD800", "\x84\x31\xA4\x37"},      // a surrogate without its partner: U+FFFD
      {L"a\xDC00" L"b", "a\x84\x31\xA4\x37" "b"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "case " << c.text);
    EXPECT_EQ(WideToText(c.wide), c.text);
  }
  // UTF-8 both ways, ill-formed bytes as U+FFFD.
  EXPECT_EQ(Utf8ToText("\xE5\x88\x98\xE4\xB6\xAE"), "\xC1\xF5\x83\x36\xCF\x39");  // 刘䶮
  EXPECT_EQ(TextToUtf8("\xC1\xF5\x83\x36\xCF\x39"), "\xE5\x88\x98\xE4\xB6\xAE");
  EXPECT_EQ(Utf8ToText("a\xFF"), "a\x84\x31\xA4\x37");
}

}  // namespace
}  // namespace base
