// Charset detection and the conversions that need no code-page table.
#include "interop/Charset.h"

#include <cstdint>

#include "interop/Ascii.h"

namespace interop {

namespace {

bool StartsWith(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(0, p.size()) == p; }

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char16_t v = unit(i + 2);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (v - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? U'\uFFFD' : static_cast<char32_t>(u));
  }
  if (i < bytes.size()) AppendUtf8(out, U'\uFFFD');  // an odd last byte
  return out;
}

}  // namespace

char32_t DecodeUtf8(std::string_view s, size_t i, size_t* length) {
  *length = 1;
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return c;
  size_t n;
  char32_t cp, min;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2, cp = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, cp = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return U'\uFFFD';
  }
  if (i + n > s.size()) return U'\uFFFD';
  for (size_t k = 1; k < n; ++k) {
    const auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return U'\uFFFD';
    cp = (cp << 6) | (t & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return U'\uFFFD';
  *length = n;
  return cp;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsStrictUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n;
    if (DecodeUtf8(s, i, &n) == U'\uFFFD' && !(n == 3 && StartsWith(s.substr(i), "\xEF\xBF\xBD"))) return false;
    i += n;
  }
  return true;
}

DetectedCharset DetectCharset(std::string_view b) {
  if (StartsWith(b, "\xEF\xBB\xBF")) return {Charset::Utf8, 3};
  if (StartsWith(b, "\xFF\xFE")) return {Charset::Utf16LE, 2};
  if (StartsWith(b, "\xFE\xFF")) return {Charset::Utf16BE, 2};
  // UTF-16 without a BOM: ASCII text shows as a zero in every other byte. Look at the start only.
  const size_t n = b.size() < 256 ? b.size() & ~size_t{1} : 256;
  if (n >= 4) {
    size_t evenZeros = 0, oddZeros = 0;
    for (size_t i = 0; i < n; i += 2) {
      evenZeros += b[i] == '\0';
      oddZeros += b[i + 1] == '\0';
    }
    if (oddZeros * 4 >= n && evenZeros == 0) return {Charset::Utf16LE, 0};
    if (evenZeros * 4 >= n && oddZeros == 0) return {Charset::Utf16BE, 0};
  }
  if (IsStrictUtf8(b)) return {Charset::Utf8, 0};
  return {Charset::Gb18030, 0};
}

bool CharsetFromName(std::string_view name, Charset* charset) {
  struct Name {
    const char* name;
    Charset charset;
  };
  static const Name kNames[] = {
      {"UTF-8", Charset::Utf8},          {"UTF8", Charset::Utf8},           {"GB18030", Charset::Gb18030},
      {"GBK", Charset::Gb18030},         {"GB2312", Charset::Gb18030},      {"CP936", Charset::Gb18030},
      {"UTF-16", Charset::Utf16LE},      {"UTF-16LE", Charset::Utf16LE},    {"UTF-16BE", Charset::Utf16BE},
      {"SHIFT_JIS", Charset::ShiftJis},  {"SJIS", Charset::ShiftJis},     {"CP932", Charset::ShiftJis},
      {"ISO-8859-1", Charset::Latin1},   {"US-ASCII", Charset::Latin1},     {"WINDOWS-1252", Charset::Latin1},
  };
  for (const Name& n : kNames) {
    if (EqualsNoCase(name, n.name)) {
      *charset = n.charset;
      return true;
    }
  }
  return false;
}

std::string ToUtf8(std::string_view bytes, Charset charset) {
  switch (charset) {
    case Charset::Utf8: {
      if (IsStrictUtf8(bytes)) return std::string(bytes);
      std::string out;
      for (size_t i = 0; i < bytes.size();) {
        size_t n;
        AppendUtf8(out, DecodeUtf8(bytes, i, &n));
        i += n;
      }
      return out;
    }
    case Charset::Utf16LE: return Utf16ToUtf8(bytes, false);
    case Charset::Utf16BE: return Utf16ToUtf8(bytes, true);
    case Charset::Gb18030: return Gb18030ToUtf8(bytes);
    case Charset::ShiftJis: return ShiftJisToUtf8(bytes);
    case Charset::Latin1: {
      std::string out;
      for (const char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
      return out;
    }
  }
  return {};
}

}  // namespace interop
