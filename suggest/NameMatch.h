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
};
Name PrepareName(std::string_view name);

Rank MatchName(const Query& query, const Name& name);
// Rank::Number when the query's digits occur in number, else Rank::None.
Rank MatchNumber(const Query& query, std::string_view number);

// The best few of all candidates offered, in order: rank, then the shorter name, then the order offered.
struct Hit {
  size_t index;  // the caller's
  Rank rank;
  size_t characters;
};
class BestHits {
 public:
  explicit BestHits(size_t limit) : limit_(limit) {}
  void Offer(const Hit& hit);
  const std::vector<Hit>& Hits() const { return hits_; }

 private:
  size_t limit_;
  std::vector<Hit> hits_;
};

}  // namespace suggest
