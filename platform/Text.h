// Conversion between the program's GBK texts and the UTF-16 of the Unicode windows.
// The code page is always named: 936, never CP_ACP.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr unsigned kGbkCodePage = 936;

std::wstring GbkToWide(std::string_view gbk);
std::string WideToGbk(std::wstring_view wide);

}  // namespace platform
