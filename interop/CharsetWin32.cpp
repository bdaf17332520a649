// The code-page conversions on Windows: GB18030 (54936) and GBK (936), never with best fit.
#include <windows.h>

#include <limits>

#include "interop/Charset.h"
#include "base/Text.h"

namespace interop {

namespace {

constexpr UINT kGb18030CodePage = 54936;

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

std::wstring Utf8ToWide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t n;
    const char32_t c = DecodeUtf8(utf8, i, &n);
    if (c >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
    i += n;
  }
  return out;
}

}  // namespace

std::string Gb18030ToUtf8(std::string_view bytes) {
  std::wstring wide = ToWide(kGb18030CodePage, bytes);
  if (wide.empty() && !bytes.empty()) wide = ToWide(base::kGbkCodePage, bytes);  // a system without 54936
  return WideToUtf8(wide);
}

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

namespace interop {

std::string Utf8ToGb18030(std::string_view utf8) {
  const std::wstring wide = Utf8ToWide(utf8);
  if (wide.empty() || wide.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 4)) return {};
  const int size = static_cast<int>(wide.size());
  // 54936 takes no flags; a system without it fails here, and GBK serves.
  const int n = WideCharToMultiByte(kGb18030CodePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return Utf8ToGbk(utf8);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(kGb18030CodePage, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace interop
