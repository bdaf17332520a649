// The generated readings table (ReadingsTable.cpp in the build tree, made by make-readings.py): the toneless
// pinyin readings of each GBK double-byte character, by code. Read it through suggest/Readings.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace suggest::table {

// Codes run lead 0x81..0xFE by trail 0x40..0xFE without 0x7F: 126 x 190 slots.
inline constexpr size_t kTrailsPerLead = 190;
inline constexpr size_t kCodeCount = 126 * kTrailsPerLead;

extern const char kSyllableText[];        // every syllable, one after the other
extern const uint16_t kSyllableStart[];   // syllable i is kSyllableText[start[i] .. start[i + 1])
extern const uint16_t kSetStart[];        // reading set j is kSetSyllables[start[j] .. start[j + 1])
extern const uint16_t kSetSyllables[];
extern const uint16_t kSetOfCode[kCodeCount];  // set 0 is empty

}  // namespace suggest::table
