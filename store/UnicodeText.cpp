// UTF-8 to UTF-16 and back (see UnicodeText.h).
#include "store/UnicodeText.h"

namespace store {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Expects a code point up to U+10FFFF that is no surrogate, and does not check. U+4E2D takes the
// three-byte branch: E4, B8, AD.
void AppendCodePoint(std::string& out, char32_t c) {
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

}  // namespace

// All or nothing: one ill-formed sequence anywhere gives nullopt, not the part converted so far.
std::optional<std::u16string> Utf8ToUnits(std::string_view utf8) {
  std::u16string units;
  // Enough for any input: no sequence gives more units than it has bytes.
  units.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    size_t n;
    char32_t c, least;
    if (lead < 0x80) {
      units.push_back(lead);
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      n = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      n = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      n = 4, c = lead & 0x07, least = 0x10000;
    } else {
      return std::nullopt;  // a continuation byte, C0/C1 (always overlong) or F5..FF
    }
    if (utf8.size() - i < n) return std::nullopt;
    for (size_t k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(utf8[i + k]);
      if (!IsContinuation(b)) return std::nullopt;
      c = (c << 6) | (b & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below the least of 0x800
    // (overlong); ED A0 80 gives the surrogate D800; F4 90 80 80 gives 0x110000, past the last
    // code point.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    if (c < 0x10000) {
      units.push_back(static_cast<char16_t>(c));
    } else {
      // For example U+1F600 leaves 0xF600, whose upper ten bits 0x3D give D83D and lower ten 0x200
      // give DE00.
      c -= 0x10000;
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
    // The bound on i + 1 comes before the look at the next unit, so a high surrogate at the very
    // end falls to the next branch.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      AppendCodePoint(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      // A surrogate without its partner becomes U+FFFD, so this direction cannot fail, but such
      // text does not convert back to the same units.
      AppendCodePoint(out, 0xFFFD);
    } else {
      AppendCodePoint(out, u);
    }
  }
  return out;
}

}  // namespace store
