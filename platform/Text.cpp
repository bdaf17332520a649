// GBK <-> UTF-16 with code page 936 named explicitly.
#include "platform/Text.h"

#include <windows.h>

#include <limits>

namespace platform {

// The first call only measures and the second fills a string of exactly that size. The length is
// passed explicitly, so the input needs no terminator. Empty, oversized or unconvertible input
// gives an empty string.
std::wstring GbkToWide(std::string_view gbk) {
  if (gbk.empty() || gbk.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return {};
  const int n = MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), out.data(), n);
  return out;
}

// Measures, then converts, like GbkToWide. Sizes differ between the two forms: 你好 is 2 wide
// characters but 4 GBK bytes.
std::string WideToGbk(std::wstring_view wide) {
  if (wide.empty() || wide.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return {};
  const int n = WideCharToMultiByte(kGbkCodePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(kGbkCodePage, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

}  // namespace platform
