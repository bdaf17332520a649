// Message texts with counts in them: wsprintf patterns of up to four %u.
#pragma once

#include <windows.h>

#include <string>

namespace query {

inline std::string FormatCounts(const char* pattern, unsigned a, unsigned b = 0, unsigned c = 0, unsigned d = 0) {
  char text[1024];  // wsprintf writes at most 1024 characters
  wsprintfA(text, pattern, a, b, c, d);
  return text;
}

}  // namespace query
