// Conversion between the program's GBK texts and the UTF-16 of the Unicode windows.
// The code page is always named: 936, never CP_ACP.
#pragma once

#include <string>
#include <string_view>

namespace base {

constexpr unsigned kGbkCodePage = 936;

std::wstring GbkToWide(std::string_view gbk);

// A character GBK cannot hold becomes '?', never its nearest look-alike ("Ā" is not "ā"). When unstorable
// is given it receives those characters, in the order they stand (a surrogate pair as one).
std::string WideToGbk(std::wstring_view wide, std::wstring* unstorable = nullptr);

}  // namespace base
