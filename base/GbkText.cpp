// GBK byte-string rules (no Win32).
#include "base/GbkText.h"

namespace base {

// Walks byte strings from the front, one character at a time, because a trail byte can equal an
// ASCII character or another lead byte and only the walk tells them apart. The functions that
// count or look for four-byte codes step over such a code as one character, while the prefix and
// path functions step with GBK lengths alone. A step is at least one byte, so the loops end on any
// input.
size_t GbkCharacterLength(std::string_view text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (IsGbkLeadByte(c) && i + 1 < text.size() && IsGbkTrailByte(static_cast<unsigned char>(text[i + 1])))
    return 2;
  return 1;
}

bool HasFourByteCode(std::string_view text) {
  for (size_t i = 0; i < text.size(); i += TextCharacterLength(text, i)) {
    if (IsFourByteCode(text, i)) return true;
  }
  return false;
}

size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size(); i += TextCharacterLength(text, i)) {
    // 90 30 81 30 has index 15 * 12600 = 189000, the first to take two units.
    units += IsFourByteCode(text, i) && FourByteIndex(text, i) >= kFirstSupplementaryIndex ? 2 : 1;
  }
  return units;
}

size_t Utf8LengthAtMost(std::string_view text) {
  size_t bytes = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t n = TextCharacterLength(text, i);
    if (n == 4) {
      bytes += FourByteIndex(text, i) >= kFirstSupplementaryIndex ? 4 : 3;
    } else {
      bytes += n == 2 ? 3 : 1;
    }
    i += n;
  }
  return bytes;
}

size_t WholeCharacterLength(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t n = GbkCharacterLength(text, i);
    // A stray lead byte further in also has length 1 but is kept; only in last place can its trail
    // byte have been cut off.
    if (n == 1 && i + 1 == text.size() && IsGbkLeadByte(static_cast<unsigned char>(text[i]))) break;
    i += n;
  }
  return i;
}

size_t FindLastBackslash(std::string_view text) {
  size_t last = std::string_view::npos;
  // A four-byte code passes here as four single bytes, since its digits are no trail bytes, so the
  // walk stays in step after it.
  for (size_t i = 0; i < text.size(); i += GbkCharacterLength(text, i)) {
    if (text[i] == '\\') last = i;
  }
  return last;
}

std::string DirectoryOfPath(std::string_view path) {
  const size_t cut = FindLastBackslash(path);
  if (cut == std::string_view::npos) return std::string(path);
  return std::string(path.substr(0, cut));
}

}  // namespace base
