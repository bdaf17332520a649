// UTF-8 and UTF-16 without Win32: one decoder and one encoder for every layer that meets Unicode text (the
// files of other programs, Unicode record files).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// One code point of UTF-8 at text[i] (i < text.size()); *length receives its bytes. A byte that starts no
// well-formed character (a stray continuation byte, a cut sequence, an overlong form, an encoded surrogate,
// anything above U+10FFFF) gives U+FFFD with length 1.
char32_t DecodeUtf8(std::string_view text, size_t i, size_t* length);
void AppendUtf8(std::string& out, char32_t c);

// Well-formed UTF-8 throughout (a U+FFFD written as such is well-formed).
bool IsStrictUtf8(std::string_view text);

// The units of well-formed UTF-8; nothing for any ill-formed byte: such bytes stand for no text, and a caller
// that must give back what it was handed refuses them.
std::optional<std::u16string> Utf8ToUnits(std::string_view utf8);

// The UTF-8 of any units. A surrogate without its partner becomes U+FFFD, as WideCharToMultiByte(CP_UTF8)
// gives it, so that text read from a damaged file is always well-formed.
std::string UnitsToUtf8(std::u16string_view units);

}  // namespace base
