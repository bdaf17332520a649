// The code-page conversions on Windows: GBK (936) and Shift-JIS (932), never with best fit.
#include <windows.h>

#include <limits>

#include "interop/Charset.h"
#include "base/Text.h"

namespace interop {

namespace {

std::wstring ToWide(UINT codePage, std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return {};
  const int size = static_cast<int>(bytes.size());
  int n = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, out.data(), n);
  return out;
}

std::string WideToUtf8(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size() * 3);
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = U'\uFFFD';
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace

std::string ShiftJisToUtf8(std::string_view bytes) { return WideToUtf8(ToWide(932, bytes)); }

std::string GbkToUtf8(std::string_view gbk) { return WideToUtf8(base::GbkToWide(gbk)); }

std::string Utf8ToGbk(std::string_view utf8, std::string* unstorable) {
  // Code page 936 holds nothing beyond U+FFFF, and the system would give a '?' for each half of a surrogate
  // pair: such a character becomes one '?' here, the rest goes through the system in runs.
  std::string out, lostAll;
  std::wstring run;
  auto flush = [&] {
    if (run.empty()) return;
    std::wstring lost;
    out += base::WideToGbk(run, unstorable ? &lost : nullptr);
    lostAll += WideToUtf8(lost);
    run.clear();
  };
  for (size_t i = 0; i < utf8.size();) {
    size_t n;
    const char32_t c = DecodeUtf8(utf8, i, &n);
    if (c >= 0x10000) {
      flush();
      out += '?';
      lostAll.append(utf8.substr(i, n));
    } else {
      run += static_cast<wchar_t>(c);
    }
    i += n;
  }
  flush();
  if (unstorable) *unstorable = lostAll;
  return out;
}

}  // namespace interop
