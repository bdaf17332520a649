// Conversion between the program's texts (GBK, with GB18030's four-byte codes for what GBK lacks: GbkText.h)
// and the UTF-16 of the Unicode windows and of the W functions. The code page is always named: 936, never
// CP_ACP.
#pragma once

#include <string>
#include <string_view>

namespace base {

constexpr unsigned kGbkCodePage = 936;

// GBK text converts exactly as code page 936 converts it; a four-byte code gives its character.
std::wstring TextToWide(std::string_view text);

// Every character code page 936 holds becomes its bytes, never a look-alike ("Ā" is not "ā"); every other one
// its four-byte code. A surrogate without its partner becomes U+FFFD. Nothing is lost: TextToWide gives the
// same units back.
std::string WideToText(std::wstring_view wide);

// Code page 936 alone, as the profile functions convert an ANSI file's text: what it lacks becomes '?'.
std::string WideToGbk(std::wstring_view wide);

// The same through UTF-8, for the files of other programs and the Unicode record files. Ill-formed UTF-8
// bytes become U+FFFD.
std::string TextToUtf8(std::string_view text);
std::string Utf8ToText(std::string_view utf8);

}  // namespace base
