// The readings of a Hanzi: its toneless pinyin syllables (ü written v), from the Unicode Han database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace suggest {

class Readings {
 public:
  Readings() = default;
  Readings(const uint16_t* ids, size_t count) : ids_(ids), count_(count) {}
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::string_view operator[](size_t i) const;
  // Reading i's number among all syllables: they are numbered in alphabetical order.
  uint16_t Syllable(size_t i) const { return ids_[i]; }

 private:
  const uint16_t* ids_ = nullptr;
  size_t count_ = 0;
};

// Syllable id's text.
std::string_view SyllableText(uint16_t id);
// How many syllables come before text in alphabetical order: the id of the first one at or after it.
uint16_t SyllablesBefore(std::string_view text);

// The readings of a character by its code point (every plane of the ideographs), the most common first; none
// for one that is no Hanzi, or has none.
Readings ReadingsOf(char32_t codePoint);

}  // namespace suggest
