// Character sets of outside files: detection, UTF-8, UTF-16 and GB18030 of our own, and the conversions
// each build supplies at its edge (code pages 936 and 932 on Windows, iconv natively).
// Texts inside interop are UTF-8; the store's GBK is reached only through these conversions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/Utf8.h"

namespace interop {

enum class Charset { Utf8, Utf16LE, Utf16BE, Gb18030, ShiftJis, Latin1 };

struct DetectedCharset {
  Charset charset;
  size_t bomLength;  // bytes of a byte-order mark to skip
};

// BOM, then UTF-16 without BOM (zero bytes in every other place), then strict UTF-8, else GB18030 (GBK).
DetectedCharset DetectCharset(std::string_view bytes);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
using base::IsStrictUtf8;

// A charset named by a vCard CHARSET parameter (letter case ignored); GB2312 and GBK are read as GB18030.
// False for a name we do not know.
bool CharsetFromName(std::string_view name, Charset* charset);

// Bytes in a charset to UTF-8; bytes that are no character become U+FFFD.
std::string ToUtf8(std::string_view bytes, Charset charset);

// GB18030 both ways (base/Gb18030.h, the same in every build). Reading takes GBK and code page 936 files too;
// writing gives GBK text the bytes code page 936 gives it, and everything else its GB18030 code.
std::string Gb18030ToUtf8(std::string_view bytes);
std::string Utf8ToGb18030(std::string_view utf8);

// Edge conversions (CharsetWin32.cpp or CharsetIconv.cpp).
// The store's own texts and UTF-8 (on Windows base/Text.h: GBK, with GB18030's four-byte codes for what GBK
// lacks, so nothing is lost either way; natively GBK through iconv, where a character GBK lacks becomes '?').
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
std::string ShiftJisToUtf8(std::string_view bytes);  // cards from Japanese phones (code page 932)

// One code point of UTF-8 at text[i]; *length receives its bytes (1 for a byte that starts no character,
// which gives U+FFFD).
using base::AppendUtf8;
using base::DecodeUtf8;

}  // namespace interop
