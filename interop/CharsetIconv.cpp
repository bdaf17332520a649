// The code-page conversions of the native build (tests and fuzzing), through iconv.
#include <iconv.h>

#include <cerrno>

#include "interop/Charset.h"

namespace interop {

namespace {

// Converts what it can; a byte sequence that is no character becomes '?' (to GBK) or U+FFFD (to UTF-8).
std::string Convert(const char* to, const char* from, std::string_view in, const std::string& bad) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out;
  char buffer[4096];
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    const size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      out += bad;
      ++src;
      --left;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string ShiftJisToUtf8(std::string_view bytes) { return Convert("UTF-8", "SHIFT_JIS", bytes, "\xEF\xBF\xBD"); }

std::string GbkToUtf8(std::string_view gbk) { return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD"); }

std::string Utf8ToGbk(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    size_t n;
    DecodeUtf8(utf8, i, &n);
    const std::string_view c = utf8.substr(i, n);
    std::string g = Convert("GBK", "UTF-8", c, "");
    out += g.empty() ? std::string("?") : g;
    i += n;
  }
  return out;
}

}  // namespace interop
