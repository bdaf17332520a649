// Rules for GBK (code page 936) byte strings that need no Win32, so they also build natively.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A lead byte of a GBK double-byte character (0x81..0xFE); the byte after it belongs to the same character.
inline bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Position of the last backslash character, skipping trail bytes of double-byte characters
// (a trail byte may be 0x5C); npos when there is none.
size_t FindLastBackslash(std::string_view text);

// The directory part of a full path: cut before its last backslash character.
// "C:\a\b.exe" gives "C:\a"; "C:\b.exe" gives "C:".
std::string DirectoryOfPath(std::string_view path);

}  // namespace platform
