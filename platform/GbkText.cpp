// GBK byte-string rules (no Win32).
#include "platform/GbkText.h"

namespace platform {

size_t FindLastBackslash(std::string_view text) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsGbkLeadByte(c) && i + 1 < text.size()) {
      ++i;  // the trail byte is never a separator
    } else if (c == '\\') {
      last = i;
    }
  }
  return last;
}

std::string DirectoryOfPath(std::string_view path) {
  const size_t cut = FindLastBackslash(path);
  if (cut == std::string_view::npos) return std::string(path);
  return std::string(path.substr(0, cut));
}

}  // namespace platform
