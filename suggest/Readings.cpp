// Lookups in the generated readings table.
#include "suggest/Readings.h"

#include "suggest/ReadingsTable.h"

namespace suggest {

std::string_view Readings::operator[](size_t i) const { return SyllableText(ids_[i]); }

// The end is the next syllable's start, so id must be below kSyllableCount; SyllablesBefore can
// return kSyllableCount itself, which is no valid id here.
std::string_view SyllableText(uint16_t id) {
  const uint16_t start = table::kSyllableStart[id];
  return std::string_view(table::kSyllableText + start, table::kSyllableStart[id + 1] - start);
}

// Binary search for the first syllable not less than text. Among a, ai, an, the text "ag" narrows
// [0, 3) to [0, 1) to [1, 1) and gives 1.
uint16_t SyllablesBefore(std::string_view text) {
  uint16_t low = 0, high = table::kSyllableCount;
  while (low < high) {
    const uint16_t mid = static_cast<uint16_t>((low + high) / 2);
    if (SyllableText(mid) < text) {
      low = static_cast<uint16_t>(mid + 1);
    } else {
      high = mid;
    }
  }
  return low;
}

Readings ReadingsOf(char32_t codePoint) {
  const size_t block = codePoint / table::kPageSize;
  // Code points from 0x40000 up would index past kPageOfBlock. U+4E2D has block 0x4E and place
  // 0x2D in its page.
  if (block >= table::kBlockCount) return {};
  const size_t page = table::kPageOfBlock[block];
  const uint16_t set = table::kSetOfPagePoint[page * table::kPageSize + codePoint % table::kPageSize];
  const uint16_t start = table::kSetStart[set];
  return Readings(table::kSetSyllables + start, table::kSetStart[set + 1] - start);
}
}  // namespace suggest
