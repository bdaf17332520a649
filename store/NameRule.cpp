// The usable-name rule: a contact's name is a record key only if it is one valid file-name component; and
// the nearest usable form of a name that is not.
#include <array>
#include <string>
#include <string_view>

#include "base/Gb18030.h"
#include "base/GbkText.h"
#include "store/ContactStore.h"

namespace store {

namespace {

bool IsForbidden(unsigned char c) {
  switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return true;
    default:
      return false;
  }
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

// Windows reads the superscript digits ¹ ² ³ of ISO 8859-1 as digits of COM and LPT ("Naming Files, Paths,
// and Namespaces"); GBK lacks them, so in the program's text they are four-byte codes.
bool IsSuperscriptDigit(std::string_view text) {
  static const std::array<std::string, 3> kDigits = [] {
    std::array<std::string, 3> d;
    base::AppendFourByteText(d[0], U'\u00B9');
    base::AppendFourByteText(d[1], U'\u00B2');
    base::AppendFourByteText(d[2], U'\u00B3');
    return d;
  }();
  for (const std::string& d : kDigits)
    if (text == d) return true;
  return false;
}

// The part before the first dot, less trailing spaces, names a DOS device whatever the extension:
// "con", "CON.txt" and "Con  .ini" all open the console, and so do CONIN$ and CONOUT$. A four-byte code holds
// digits, but only after a lead byte: it is never a device's digit, only one of ¹ ² ³ as a whole.
bool IsDeviceName(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));  // '.' is below 0x40: never a trail byte
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view device : kPlain)
    if (EqualsIgnoringAsciiCase(stem, device)) return true;
  if (stem.size() < 4) return false;
  const std::string_view digit = stem.substr(3);
  if (!(digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') && !IsSuperscriptDigit(digit)) return false;
  return EqualsIgnoringAsciiCase(stem.substr(0, 3), "COM") || EqualsIgnoringAsciiCase(stem.substr(0, 3), "LPT");
}

// The full-width form of a printable ASCII character (U+FF01..U+FF5E), in GBK: 0xA3 then the byte with its
// high bit set ("／" is A3 AF). GBK holds every one of them.
void AppendFullWidth(std::string& out, char c) {
  out += '\xA3';
  out += static_cast<char>(static_cast<unsigned char>(c) | 0x80);
}

// The bytes the character at name[i] takes in UTF-8, at most (base::Utf8LengthAtMost). A file name holds
// "<name>.ini" in 255 UTF-16 units (NTFS) and 255 bytes of UTF-8 (Linux, where Wine keeps it); no character
// takes more units than UTF-8 bytes (one for three bytes or fewer, two for four), so the bytes decide.
size_t Utf8BytesAtMost(std::string_view name, size_t i) {
  return base::Utf8LengthAtMost(name.substr(i, base::TextCharacterLength(name, i)));
}

bool FitsFileName(std::string_view name) { return base::Utf8LengthAtMost(name) <= kMaxNameUtf8Bytes; }

// The longest prefix that fits, on a character boundary.
void CutToFileNameLength(std::string& name) {
  size_t end = 0;
  for (size_t at = 0, bytes = 0; at < name.size(); at += base::TextCharacterLength(name, at)) {
    bytes += Utf8BytesAtMost(name, at);
    if (bytes > kMaxNameUtf8Bytes) break;
    end = at + base::TextCharacterLength(name, at);
  }
  name.resize(end);
}

}  // namespace

std::string NearestUsableName(std::string_view name) {
  if (CheckContactName(name) == NameProblem::None) return std::string(name);
  std::string out;
  out.reserve(name.size() + 8);
  for (size_t i = 0; i < name.size();) {
    const size_t n = base::TextCharacterLength(name, i);
    const auto c = static_cast<unsigned char>(name[i]);
    if (n > 1) {
      out.append(name.substr(i, n));
    } else if (IsForbidden(c)) {
      AppendFullWidth(out, name[i]);
    } else if (c >= 0x20 && !base::IsGbkLeadByte(c)) {
      // A lead byte without its trail byte is no character, and is left out: kept, it would pair with the
      // next byte once a control between them is dropped ("\x95\x01\xCF|" would hide the '|' in "\x95\xCF").
      out += name[i];
    }
    i += n;
  }
  // Dropped controls may leave blanks at the end, which the name has nowhere else; so may the cut.
  auto trimEnd = [&out] {
    while (!out.empty() && out.back() == ' ') out.pop_back();
  };
  trimEnd();
  CutToFileNameLength(out);
  trimEnd();
  // A device name is a Latin letter first: that letter full-width keeps the name readable ("ＣON").
  if (IsDeviceName(out)) {
    const char first = out[0];
    out.erase(0, 1);
    std::string head;
    AppendFullWidth(head, first);
    out.insert(0, head);
    CutToFileNameLength(out);  // the wider letter may take the last byte; the stem keeps it
  }
  return out;
}

NameProblem CheckContactName(std::string_view name) {
  for (size_t i = 0; i < name.size(); i += base::TextCharacterLength(name, i)) {
    // A double-byte character, even with trail byte 0x5C, and a four-byte code, are ordinary characters.
    if (base::TextCharacterLength(name, i) > 1) continue;
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20) return NameProblem::ControlCharacter;
    if (IsForbidden(c)) return NameProblem::ForbiddenCharacter;
  }
  if (IsDeviceName(name)) return NameProblem::DeviceName;
  return FitsFileName(name) ? NameProblem::None : NameProblem::TooLong;
}

}  // namespace store
