// Letter case of the ASCII names in outside files (property names, parameters, column headers): other
// bytes, a GBK character's included, are compared as they are.
#pragma once

#include <cstddef>
#include <string_view>

namespace interop {

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace interop
