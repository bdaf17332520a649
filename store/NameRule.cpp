// The usable-name rule: a contact's name is a record key only if it is one valid file-name component; and
// the nearest usable form of a name that is not.
#include <array>
#include <string>
#include <string_view>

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

// The part before the first dot, less trailing spaces, names a DOS device whatever the extension:
// "con", "CON.txt" and "Con  .ini" all open the console, and so do CONIN$ and CONOUT$.
bool IsDeviceName(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));  // '.' is below 0x40: never a trail byte
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view device : kPlain)
    if (EqualsIgnoringAsciiCase(stem, device)) return true;
  if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9')
    return EqualsIgnoringAsciiCase(stem.substr(0, 3), "COM") || EqualsIgnoringAsciiCase(stem.substr(0, 3), "LPT");
  return false;
}

// The full-width form of a printable ASCII character (U+FF01..U+FF5E), in GBK: 0xA3 then the byte with its
// high bit set ("／" is A3 AF). GBK holds every one of them.
void AppendFullWidth(std::string& out, char c) {
  out += '\xA3';
  out += static_cast<char>(static_cast<unsigned char>(c) | 0x80);
}

// The bytes the character at name[i] takes in UTF-8, at most: a double-byte GBK character is one of the
// Basic Multilingual Plane, three bytes at most (two for the Greek, Cyrillic and accented letters).
size_t Utf8BytesAtMost(std::string_view name, size_t i) { return base::GbkCharacterLength(name, i) == 2 ? 3 : 1; }

bool FitsFileName(std::string_view name) {
  size_t bytes = 0;
  for (size_t i = 0; i < name.size(); i += base::GbkCharacterLength(name, i)) bytes += Utf8BytesAtMost(name, i);
  return bytes <= kMaxNameUtf8Bytes;
}

// The longest prefix that fits, on a character boundary.
void CutToFileNameLength(std::string& name) {
  size_t end = 0;
  for (size_t at = 0, bytes = 0; at < name.size(); at += base::GbkCharacterLength(name, at)) {
    bytes += Utf8BytesAtMost(name, at);
    if (bytes > kMaxNameUtf8Bytes) break;
    end = at + base::GbkCharacterLength(name, at);
  }
  name.resize(end);
}

}  // namespace

std::string NearestUsableName(std::string_view name) {
  if (CheckContactName(name) == NameProblem::None) return std::string(name);
  std::string out;
  out.reserve(name.size() + 8);
  for (size_t i = 0; i < name.size();) {
    const size_t n = base::GbkCharacterLength(name, i);
    const auto c = static_cast<unsigned char>(name[i]);
    if (n == 2) {
      out.append(name.substr(i, 2));
    } else if (IsForbidden(c)) {
      AppendFullWidth(out, name[i]);
    } else if (c >= 0x20) {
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
  for (size_t i = 0; i < name.size(); i += base::GbkCharacterLength(name, i)) {
    if (base::GbkCharacterLength(name, i) == 2) continue;  // a double-byte character, even with trail byte 0x5C
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20) return NameProblem::ControlCharacter;
    if (IsForbidden(c)) return NameProblem::ForbiddenCharacter;
  }
  if (IsDeviceName(name)) return NameProblem::DeviceName;
  return FitsFileName(name) ? NameProblem::None : NameProblem::TooLong;
}

}  // namespace store
