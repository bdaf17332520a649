// UTF-8 and UTF-16 (see Utf8.h).
#include "base/Utf8.h"

namespace base {

namespace {

// Reads and writes UTF-8 around one strict decoder, which judges a single character and leaves the
// response to its caller. DecodeUtf8 turns a refusal into this replacement character and moves on,
// while IsStrictUtf8 and Utf8ToUnits stop at the first one. In the other direction, surrogate
// pairs are joined before they reach the encoder.
constexpr char32_t kReplacement = U'\uFFFD';

// The code point of a well-formed character at text[i] and its length; false for an ill-formed byte.
bool DecodeStrict(std::string_view text, size_t i, char32_t* cp, size_t* length) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    *cp = lead;
    *length = 1;
    return true;
  }
  size_t n;
  // least is the smallest code point that needs n bytes. E0 9F BF decodes to 7FF, below 800, and
  // so is refused as overlong.
  char32_t c, least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return false;  // a continuation byte, C0/C1 (always overlong) or F5..FF
  }
  // Checked before the loop, which reads n - 1 bytes beyond the lead.
  if (text.size() - i < n) return false;
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    c = (c << 6) | (b & 0x3F);
  }
  // The lead byte alone does not exclude these: ED A0 80 decodes to D800 and F4 90 80 80 to
  // 110000.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  *cp = c;
  *length = n;
  return true;
}

}  // namespace

char32_t DecodeUtf8(std::string_view text, size_t i, size_t* length) {
  char32_t cp;
  if (DecodeStrict(text, i, &cp, length)) return cp;
  *length = 1;
  // Only one byte is consumed, so the next is read afresh: E4 41 gives U+FFFD and then 'A'.
  return kReplacement;
}

// The value is not checked, so callers must keep out surrogates and anything above 10FFFF. U+20AC
// takes the three-byte branch and gives E2 82 AC.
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

bool IsStrictUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t cp;
    size_t n;
    if (!DecodeStrict(text, i, &cp, &n)) return false;
    i += n;
  }
  return true;
}

std::optional<std::u16string> Utf8ToUnits(std::string_view utf8) {
  std::u16string units;
  units.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c;
    size_t n;
    if (!DecodeStrict(utf8, i, &c, &n)) return std::nullopt;
    if (c < 0x10000) {
      units.push_back(static_cast<char16_t>(c));
    } else {
      c -= 0x10000;
      // After the subtraction c is at most FFFFF, so each half fits in ten bits and cannot disturb
      // the surrogate marks.
      units.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
    i += n;
  }
  return units;
}

std::string UnitsToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      // Steps over the low half, which the loop would otherwise meet as a lone surrogate.
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace base
