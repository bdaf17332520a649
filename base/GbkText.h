// Rules for GBK (code page 936) byte strings that need no Win32, so they also build natively.
// The one walker over GBK characters: every rule that looks at characters, not bytes, steps with it.
//
// The program's own texts (names and values, from the windows, the files of other programs and the record
// files) are GBK for every character code page 936 holds, so that GBK text is byte for byte what the design's
// files hold; a character 936 lacks takes a GB18030 four-byte code (lead byte, digit, lead byte, digit:
// Gb18030.h), which no GBK character's bytes form. Text with no four-byte code is GBK.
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

// A four-byte code at text[i]: lead byte, '0'..'9', lead byte, '0'..'9'.
inline bool IsFourByteCode(std::string_view text, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  return i + 4 <= text.size() && IsGbkLeadByte(at(0)) && at(1) >= 0x30 && at(1) <= 0x39 && IsGbkLeadByte(at(2)) &&
         at(3) >= 0x30 && at(3) <= 0x39;
}
// The index of the four-byte code at text[i] (IsFourByteCode) from 81308130: 10 * 126 * 10 codes a lead byte.
inline unsigned FourByteIndex(std::string_view text, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(text[i + k])); };
  return (((at(0) - 0x81) * 10 + (at(1) - 0x30)) * 126 + (at(2) - 0x81)) * 10 + (at(3) - 0x30);
}
// Four-byte codes from this index on stand for the characters beyond the BMP (90308130 and after).
inline constexpr unsigned kFirstSupplementaryIndex = 189000;

// Bytes that make up the character of the program's text at text[i]: 4 for a four-byte code, else
// GbkCharacterLength.
inline size_t TextCharacterLength(std::string_view text, size_t i) {
  return IsFourByteCode(text, i) ? 4 : GbkCharacterLength(text, i);
}
// Whether the text holds a character code page 936 lacks: false for GBK text.
bool HasFourByteCode(std::string_view text);
// The UTF-16 units of the program's text, as Windows counts a file name: one for each GBK character, stray
// byte and four-byte code of the BMP, two for a character beyond it.
size_t Utf16Length(std::string_view text);
// The bytes of its UTF-8 at most: each double-byte character counted as three (GBK holds nothing beyond the
// BMP), a four-byte code of the BMP as three and one beyond it as four.
size_t Utf8LengthAtMost(std::string_view text);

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
