// The tables of the GB18030 codec, made at build time by interop/make-gb18030.py.
#pragma once

#include <cstddef>
#include <cstdint>

namespace interop::gb18030 {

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

}  // namespace interop::gb18030
