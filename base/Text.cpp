// GBK <-> UTF-16 with code page 936 named explicitly.
#include "base/Text.h"

#include <windows.h>

#include <limits>

namespace base {

namespace {

// WC_NO_BEST_FIT_CHARS: without it the system maps a character GBK lacks to a look-alike and says nothing.
int ToGbk(std::wstring_view wide, char* out, int size, BOOL* usedDefault) {
  return WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out,
                             size, nullptr, usedDefault);
}

}  // namespace

std::wstring GbkToWide(std::string_view gbk) {
  if (gbk.empty() || gbk.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return {};
  const int n = MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), out.data(), n);
  return out;
}

std::string WideToGbk(std::wstring_view wide, std::wstring* unstorable) {
  if (unstorable) unstorable->clear();
  if (wide.empty() || wide.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 2)) return {};
  BOOL usedDefault = FALSE;
  const int n = ToGbk(wide, nullptr, 0, &usedDefault);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  ToGbk(wide, out.data(), n, nullptr);
  if (usedDefault && unstorable) {
    // Which characters: each one converted alone.
    for (size_t i = 0; i < wide.size();) {
      const size_t len = IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() && IS_LOW_SURROGATE(wide[i + 1]) ? 2 : 1;
      const std::wstring_view c = wide.substr(i, len);
      BOOL lost = FALSE;
      char bytes[8];
      if (ToGbk(c, bytes, sizeof bytes, &lost) <= 0 || lost) unstorable->append(c);
      i += len;
    }
  }
  return out;
}

}  // namespace base
