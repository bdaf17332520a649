// Charset detection and the conversions that need no code-page table.
#include "interop/Charset.h"

#include <cstdint>

#include "base/Gb18030.h"
#include "interop/Ascii.h"

namespace interop {

namespace {

// Finds out which charset foreign bytes are in, from the bytes themselves or from a declared name,
// and converts them to UTF-8 for the rest of interop. Detection runs from the clearest evidence to
// the weakest, so the order of its tests matters. ToUtf8 does not skip a byte-order mark: the
// caller drops the bomLength bytes that DetectCharset reports. The decoding loops advance by the
// length the decoder returns, so damaged input still moves forward.
bool StartsWith(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(0, p.size()) == p; }

// Units from the bytes, then one conversion (base/Utf8.h): a lone surrogate and an odd last byte give U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Widened as unsigned, since a negative char would spread its sign bits over the other byte.
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
  }
  std::string out = base::UnitsToUtf8(units);
  if (bytes.size() % 2) AppendUtf8(out, U'\uFFFD');
  return out;
}

}  // namespace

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
    // Zeros must fill at least half of the places on one side and none on the other: 41 00 42 00
    // has two odd zeros, and 2 * 4 >= 4. This comes before the UTF-8 test because a zero byte is
    // well-formed UTF-8 and such text would pass there.
    if (oddZeros * 4 >= n && evenZeros == 0) return {Charset::Utf16LE, 0};
    if (evenZeros * 4 >= n && oddZeros == 0) return {Charset::Utf16BE, 0};
  }
  // Empty and plain ASCII input ends here as UTF-8.
  if (IsStrictUtf8(b)) return {Charset::Utf8, 0};
  return {Charset::Gb18030, 0};
}

// On false, *charset is left untouched, so a caller can set its default beforehand.
bool CharsetFromName(std::string_view name, Charset* charset) {
  struct Name {
    const char* name;
    Charset charset;
  };
  // A bare UTF-16 says nothing of byte order and is taken as little-endian.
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
      // Well-formed text is copied unchanged; the loop below runs only when something needs
      // replacing.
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
      // A Latin-1 byte is its own code point, so E9 becomes C3 A9. Without the cast a negative
      // char would turn into a huge code point.
      for (const char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
      return out;
    }
  }
  return {};
}

std::string Gb18030ToUtf8(std::string_view bytes) {
  std::string out;
  // A two-byte character mostly becomes three bytes, hence half as much again. This is an
  // estimate, not a limit.
  out.reserve(bytes.size() + bytes.size() / 2);
  for (size_t i = 0; i < bytes.size();) {
    size_t n;
    AppendUtf8(out, base::DecodeGb18030(bytes, i, &n));
    i += n;
  }
  return out;
}

std::string Utf8ToGb18030(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t n;
    // An ill-formed byte arrives as U+FFFD and is written as that character's code, so the output
    // can outgrow the reserve.
    base::AppendGb18030(out, DecodeUtf8(utf8, i, &n));
    i += n;
  }
  return out;
}

}  // namespace interop
