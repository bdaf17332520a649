// The tables of the GB18030 codec, made at build time by base/make-gb18030.py.
#pragma once

#include <cstddef>
#include <cstdint>

namespace base::gb18030 {

struct Encoding {
  char32_t codePoint;
  uint16_t code;  // lead byte << 8 | trail byte
};

struct FourByteRange {
  uint32_t linear;  // the first code's index from 81308130, counting 10 * 126 * 10 codes per lead byte
  char32_t codePoint;
};

// What each two-byte code reads as, lead 81..FE by trail 40..7E, 80..FE.
extern const char32_t kTwoByte[126 * 190];
// The two-byte code each character is written with, by code point.
extern const Encoding kTwoByteByCodePoint[];
extern const size_t kTwoByteByCodePointSize;
// Runs of four-byte codes of the BMP, consecutive in both code and code point, in order of both.
extern const FourByteRange kFourByteBmp[];
extern const size_t kFourByteBmpSize;
// The program's own four-byte codes (Gb18030.h, TextToUnits): the characters of the BMP that code page 936
// lacks and GB18030-2000 puts at two-byte codes which 936 reads as private-use stand-ins, each with the
// four-byte code GB18030-2000 gives its stand-in. By code point.
extern const FourByteRange kOwnFourByte[];
extern const size_t kOwnFourByteSize;

}  // namespace base::gb18030
