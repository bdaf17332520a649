// The usable-name rule: a contact's name is a record key only if it is one valid file-name component.
#include <array>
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
// "con", "CON.txt" and "Con  .ini" all open the console.
bool IsDeviceName(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));  // '.' is below 0x40: never a trail byte
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  for (std::string_view device : kPlain)
    if (EqualsIgnoringAsciiCase(stem, device)) return true;
  if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9')
    return EqualsIgnoringAsciiCase(stem.substr(0, 3), "COM") || EqualsIgnoringAsciiCase(stem.substr(0, 3), "LPT");
  return false;
}

}  // namespace

NameProblem CheckContactName(std::string_view name) {
  for (size_t i = 0; i < name.size(); i += base::GbkCharacterLength(name, i)) {
    if (base::GbkCharacterLength(name, i) == 2) continue;  // a double-byte character, even with trail byte 0x5C
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20) return NameProblem::ControlCharacter;
    if (IsForbidden(c)) return NameProblem::ForbiddenCharacter;
  }
  return IsDeviceName(name) ? NameProblem::DeviceName : NameProblem::None;
}

}  // namespace store
