// The generated readings table (ReadingsTable.cpp in the build tree, made by make-readings.py): the toneless
// pinyin readings of each character by code point. Read it through suggest/Readings.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace suggest::table {

// Code points run in pages of 256; the blocks cover U+0000..U+3FFFF, the planes of the ideographs.
inline constexpr size_t kPageSize = 256;
inline constexpr size_t kBlockCount = 0x400;

extern const uint16_t kSyllableCount;
extern const char kSyllableText[];        // every syllable in alphabetical order, one after the other
extern const uint16_t kSyllableStart[];   // syllable i is kSyllableText[start[i] .. start[i + 1])
extern const uint16_t kSetStart[];        // reading set j is kSetSyllables[start[j] .. start[j + 1])
extern const uint16_t kSetSyllables[];
extern const uint16_t kPageOfBlock[kBlockCount];  // page of code points block * 256 ..; page 0 is all empty
extern const uint16_t kSetOfPagePoint[];          // set of code point page * 256 + i; set 0 is empty

}  // namespace suggest::table
