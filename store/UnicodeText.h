// UTF-8 text and the UTF-16 units of a Unicode record file, converted without Win32 so that the record's
// bytes and its parse build natively too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace store {

// The units of well-formed UTF-8; nothing for any ill-formed byte (a stray continuation byte, a cut sequence,
// an overlong form, an encoded surrogate D800..DFFF, anything above U+10FFFF): such bytes stand for no text,
// and a record must give back what it was handed.
std::optional<std::u16string> Utf8ToUnits(std::string_view utf8);

// The UTF-8 of any units. A surrogate without its partner becomes U+FFFD, as WideCharToMultiByte(CP_UTF8)
// gives it, so that text read from a damaged file is always well-formed.
std::string UnitsToUtf8(std::u16string_view units);

}  // namespace store
