// The code-page conversions on Windows: the store's texts (base/Text.h) and Shift-JIS (932).
#include <windows.h>

#include <limits>

#include "interop/Charset.h"
#include "base/Text.h"
#include "base/Utf8.h"

namespace interop {

namespace {

std::wstring ToWide(UINT codePage, std::string_view bytes) {
  // The API takes its length as an int and fails on a length of zero, so empty or larger input
  // gives an empty string here.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return {};
  const int size = static_cast<int>(bytes.size());
  // With no output buffer the call only counts the UTF-16 units needed. The explicit size means no
  // terminator is counted, so n is exactly the string's length.
  int n = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, out.data(), n);
  return out;
}

}  // namespace

std::string ShiftJisToUtf8(std::string_view bytes) {
  const std::wstring wide = ToWide(932, bytes);
  // wchar_t is 16 bits on Windows, so the same units can be viewed as char16_t without copying;
  // wide must outlive the view.
  return base::UnitsToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::string GbkToUtf8(std::string_view gbk) { return base::TextToUtf8(gbk); }

std::string Utf8ToGbk(std::string_view utf8) { return base::Utf8ToText(utf8); }

}  // namespace interop
