// Rules for GBK (code page 936) byte strings that need no Win32, so they also build natively.
// The one walker over GBK characters: every rule that looks at characters, not bytes, steps with it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// A lead byte of a GBK double-byte character (0x81..0xFE).
inline bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// A byte that can follow a lead byte (0x40..0xFE but 0x7F); 0x5C ('\\') is one of them.
inline bool IsGbkTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Bytes that make up the character at text[i] (i < text.size()): 2 for a lead byte followed by a trail byte,
// else 1. A line break, '%' or '\\' after a stray lead byte is therefore still seen, and a trail byte 0x5C is
// never taken for a backslash.
size_t GbkCharacterLength(std::string_view text, size_t i);

// The length of the longest prefix of text that ends on a character boundary: a lead byte at the very end,
// whose trail byte was cut off, is left out.
size_t WholeCharacterLength(std::string_view text);

// Position of the last backslash character, skipping trail bytes of double-byte characters
// (a trail byte may be 0x5C); npos when there is none.
size_t FindLastBackslash(std::string_view text);

// The directory part of a full path: cut before its last backslash character.
// "C:\a\b.exe" gives "C:\a"; "C:\b.exe" gives "C:".
std::string DirectoryOfPath(std::string_view path);

}  // namespace base
