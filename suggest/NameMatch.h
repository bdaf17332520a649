// Which stored contacts the typed text suggests, and in which order: by name, by pinyin and by number.
// Names and the typed text are UTF-8, and a character is a code point; no Win32 here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "suggest/Readings.h"

namespace suggest {

// Best first; the rules that give each are the table kRankRules in NameMatch.cpp.
enum class Rank : uint8_t {
  ExactName,                   // the exact name
  NamePrefix,                  // begins with the typed text, on whole characters
  WholeSyllables,              // from the first character, whole syllables; the last may be cut
  Initials,                    // from the first character, initials only
  Mixed,                       // from the first character, mixed
  PinyinFromLaterCharacter,    // a pinyin match beginning at a later character
  ContainsText,                // contains the typed text elsewhere
  Number,                      // matched by 联系电话 or 腾讯QQ
  None,
};

// The typed text, prepared once per keystroke. Its texts are well-formed UTF-8: a byte that starts no character
// stands as U+FFFD, a character of its own, so that it never joins its neighbours into one.
struct Query {
  std::string text;    // Latin letters lower-cased
  std::string pinyin;  // and spaces and apostrophes dropped, ü written v
  bool digits = false; // three or more digits and nothing else: the numbers are searched as well
};
Query MakeQuery(std::string_view typed);

// A stored name, prepared once per listing.
struct Name {
  struct Unit {
    char bytes[4];      // its UTF-8
    uint8_t size;       // 1 to 4
    Readings readings;  // a Hanzi's; none for any other character
  };
  std::string folded;             // as Query::text
  std::vector<bool> boundary;     // boundary[i]: a character of folded begins (or the text ends) at byte i
  std::vector<Unit> units;        // the characters of folded but spaces and apostrophes
  size_t characters = 0;          // code points
  // Its place in a list of names, one unit a character of units, as a phone's contacts are ordered: a Hanzi
  // by its syllable (the surname's reading for a surname at the start, else its first, most common, one),
  // compared whole, so that zhu ge liang comes before zhuang zi; a Latin letter among the syllables, by its
  // letter (l before la); any other character, and a Hanzi without a reading, after every syllable, by its code
  // point. A name that begins with one of those comes after all the others.
  std::u32string order;
  char letter = '#';  // its letter in the index: 'A'..'Z' by the first syllable or letter, else '#'
};
Name PrepareName(std::string_view name);

// Whether a comes before b in a list of names: by their order, then by the names' own bytes (the program's
// texts, as unsigned bytes).
bool ListedBefore(const Name& a, std::string_view aText, const Name& b, std::string_view bText);

Rank MatchName(const Query& query, const Name& name);
// Rank::Number when the query's digits occur in number, else Rank::None.
Rank MatchNumber(const Query& query, std::string_view number);

// A match, and what puts it in its place in the list.
struct Hit {
  size_t index;           // the caller's
  Rank rank;
  const Name* name;       // its order; it outlives the list
  std::string_view text;  // the name's own bytes (the program's text): the last tie-break
};
// Every match offered, in the list's order: rank (the best match first), then the names' order, then their
// bytes, then the order offered.
class HitList {
 public:
  // A hit of Rank::None is no match and is dropped.
  void Offer(const Hit& hit);
  // Those offered since the last call are sorted and merged in: a few more cost no new sort of the rest.
  const std::vector<Hit>& Sorted();

 private:
  std::vector<Hit> hits_;
  size_t sorted_ = 0;  // hits_[0, sorted_) are in order
};

}  // namespace suggest
