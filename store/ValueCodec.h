// How a field value is stored behind "key=" in a record file so that the system's profile reader hands it
// back whole. No Win32 here: the codec builds natively too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace store {

// The profile reader gives back the bytes after "key=" on one line, less the blanks at either end and less a
// pair of enclosing quotes ('…' or "…"), so a value with a line break, an edge blank or enclosing quotes
// would not come back as it was typed. Such a value is stored escaped; every other value is stored as it is,
// byte for byte, so ordinary record files look exactly like those of earlier versions.
//
// The escaped form uses '%' (0x25; below 0x40, so never the trail byte of a GBK character) and three
// sequences, all else standing for itself:
//   %%    a percent sign
//   %r    CR (0x0D)            %n    LF (0x0A)
//   %xHH  the byte 0xHH (two upper-case hexadecimal digits)
// In the escaped form every '%' is written as "%%", CR and LF as %r and %n, NUL and the other bytes below
// 0x20 as %xHH, and a first or last byte that the reader would cut (a blank, including tab, VT, FF and
// Ctrl-Z, which Wine counts as blanks) or a quote at either end as %xHH. The escaped form therefore holds no
// line break, starts and ends with no blank and no quote, and reads back unchanged whatever the reader does
// with quotes. "%20" (a URL's space) is not a sequence and stays as it is.
//
// Reading decodes every value. A '%' not followed by a sequence stays as it is, so a value written by an
// earlier version reads back as it did then unless it held one of the sequences above.
std::string EncodeProfileValue(std::string_view value);
std::string DecodeProfileValue(std::string_view stored);

// True when the value is stored as it is (EncodeProfileValue gives it back unchanged).
bool IsPlainProfileValue(std::string_view value);

// The same codec on UTF-8 text, for the values of a Unicode (UTF-16) record. The codec looks only at bytes
// below 0x40 ('%', line breaks, controls, blanks, quotes), which are never part of a GBK double-byte character
// nor of a UTF-8 multi-byte one, so the GBK codec serves UTF-8 as it is: for text that GBK holds, the result is
// the GBK codec's result in the other encoding. A hand-written "%xHH" of 0x80 or above stands for that byte of
// UTF-8 here, of GBK there (the codec itself writes it only below 0x20 and for blanks and quotes).
std::string EncodeProfileValueUtf8(std::string_view value);
std::string DecodeProfileValueUtf8(std::string_view stored);
bool IsPlainProfileValueUtf8(std::string_view value);

}  // namespace store
