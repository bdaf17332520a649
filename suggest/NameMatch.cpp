// The matching and ranking rules of the name suggestions.
#include "suggest/NameMatch.h"

#include <algorithm>

#include "base/Utf8.h"

namespace suggest {

namespace {

// ü (U+00FC): typed through an input method, it stands for v as well.
constexpr char32_t kUmlautU = U'\u00FC';
constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

// Latin letters lower-cased, and each ill-formed byte written as U+FFFD: the walks below may then take the
// bytes of any character at a boundary for that character.
std::string Folded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      ++i;
      continue;
    }
    size_t n;
    const char32_t cp = base::DecodeUtf8(text, i, &n);
    if (cp == U'\uFFFD' && n == 1) {
      out += kReplacement;
    } else {
      out.append(text, i, n);
    }
    i += n;
  }
  return out;
}

bool Dropped(char32_t c) { return c == U' ' || c == U'\''; }

// Order units: the syllables are numbered in alphabetical order (make-readings.py), so comparing their numbers
// compares whole syllables: "zhu" before "zhuang". A character without a reading (a Latin letter lower-cased,
// a digit, a Hanzi the data gives none) comes after all of them, by its code point.
constexpr char32_t kNoReading = 0x10000;

// What the pinyin walk found: the state bits below, reached with the whole query taken.
enum : uint8_t {
  kFirstWholeInitials = 1,  // from the first character: the pieces before the last all whole, and all initials
  kFirstWhole = 2,          // ... all whole, not all initials
  kFirstInitials = 4,       // ... not all whole, all initials
  kFirstMixed = 8,          // ... neither
  kLater = 16,              // from a later character
};

// A piece of the query taken by one character of the name.
struct Piece {
  size_t size;
  bool whole;    // a whole syllable, the character itself, or a character that is no Hanzi
  bool initial;  // an initial (z, zh), the character itself, or a character that is no Hanzi
};

uint8_t Advance(uint8_t states, const Piece& piece, bool last) {
  uint8_t out = states & kLater;
  for (uint8_t bit = kFirstWholeInitials; bit <= kFirstMixed; bit <<= 1) {
    if (!(states & bit)) continue;
    bool whole = bit == kFirstWholeInitials || bit == kFirstWhole;
    bool initials = bit == kFirstWholeInitials || bit == kFirstInitials;
    if (!last) whole = whole && piece.whole;  // the last syllable may be cut
    initials = initials && piece.initial;
    out |= whole ? (initials ? kFirstWholeInitials : kFirstWhole) : (initials ? kFirstInitials : kFirstMixed);
  }
  return out;
}

// The pieces the character can take at q[p]: itself, or any non-empty prefix of one of its readings.
template <typename F>
void ForEachPiece(const Name::Unit& unit, std::string_view q, size_t p, F take) {
  // q is well-formed and p lies on a character of it: the same bytes are the same character.
  if (q.compare(p, unit.size, std::string_view(unit.bytes, unit.size)) == 0) take(Piece{unit.size, true, true});
  for (size_t r = 0; r < unit.readings.size(); ++r) {
    const std::string_view reading = unit.readings[r];
    size_t k = 0;
    while (k < reading.size() && p + k < q.size() && IsLetter(q[p + k]) && q[p + k] == reading[k]) {
      ++k;
      const bool initial = k == 1 || (k == 2 && reading[1] == 'h' && (reading[0] == 'z' || reading[0] == 'c' ||
                                                                       reading[0] == 's'));
      take(Piece{k, k == reading.size(), initial});
    }
  }
}

// Every way the whole query splits into pieces taken by consecutive characters of the name.
uint8_t PinyinMatch(std::string_view q, const Name& name) {
  if (q.empty() || name.units.empty()) return 0;
  // Each character takes at most six letters (zhuang) or one character.
  if (q.size() > 6 * name.units.size()) return 0;
  std::vector<uint8_t> at(q.size() + 1, 0), next(q.size() + 1, 0);
  uint8_t found = 0;
  for (size_t i = 0; i < name.units.size(); ++i) {
    at[0] |= i == 0 ? kFirstWholeInitials : kLater;
    std::fill(next.begin(), next.end(), 0);
    for (size_t p = 0; p < q.size(); ++p) {
      if (!at[p]) continue;
      ForEachPiece(name.units[i], q, p, [&](const Piece& piece) {
        const size_t end = p + piece.size;
        const uint8_t states = Advance(at[p], piece, end == q.size());
        if (end == q.size()) {
          found |= states;
        } else {
          next[end] |= states;
        }
      });
    }
    std::swap(at, next);
  }
  return found;
}

// Whether text occurs in the name on whole characters: at its start, or after it.
bool OccursAt(const Name& name, std::string_view text, size_t at) {
  return at + text.size() <= name.folded.size() && name.boundary[at] && name.boundary[at + text.size()] &&
         std::string_view(name.folded).substr(at, text.size()) == text;
}

bool ContainsElsewhere(const Name& name, std::string_view text) {
  for (size_t i = 1; i + text.size() <= name.folded.size(); ++i) {
    if (OccursAt(name, text, i)) return true;
  }
  return false;
}

struct Facts {
  const Query& query;
  const Name& name;
  uint8_t pinyin;
};

// The ranking rules, best first: the first that holds gives the rank.
struct RankRule {
  Rank rank;
  bool (*holds)(const Facts&);
};
constexpr RankRule kRankRules[] = {
    // "张三" for 张三; "tom张" for Tom张
    {Rank::ExactName, [](const Facts& f) { return f.name.folded == f.query.text; }},
    // "张" for 张三丰, on whole characters
    {Rank::NamePrefix, [](const Facts& f) { return OccursAt(f.name, f.query.text, 0); }},
    // "zhangsan", "zhang san", "zhangs", "张s", "san" for 三毛
    {Rank::WholeSyllables, [](const Facts& f) { return (f.pinyin & (kFirstWholeInitials | kFirstWhole)) != 0; }},
    // "zs", "zsf", "zhs"
    {Rank::Initials, [](const Facts& f) { return (f.pinyin & kFirstInitials) != 0; }},
    // "zsan", "zhsan"
    {Rank::Mixed, [](const Facts& f) { return (f.pinyin & kFirstMixed) != 0; }},
    // "san" for 张三
    {Rank::PinyinFromLaterCharacter, [](const Facts& f) { return (f.pinyin & kLater) != 0; }},
    // "三丰" for 张三丰
    {Rank::ContainsText, [](const Facts& f) { return ContainsElsewhere(f.name, f.query.text); }},
};

}  // namespace

Query MakeQuery(std::string_view typed) {
  Query q;
  q.text = Folded(typed);
  size_t digits = 0;
  for (size_t i = 0; i < q.text.size();) {
    size_t n;
    const char32_t c = base::DecodeUtf8(q.text, i, &n);
    if (c == kUmlautU) {
      q.pinyin += 'v';
    } else if (!Dropped(c)) {
      q.pinyin.append(q.text, i, n);
      if (c >= U'0' && c <= U'9') ++digits;
    }
    i += n;
  }
  q.digits = digits >= 3 && digits == q.pinyin.size();
  return q;
}

Name PrepareName(std::string_view name) {
  Name out;
  out.folded = Folded(name);
  out.boundary.assign(out.folded.size() + 1, false);
  for (size_t i = 0; i < out.folded.size();) {
    out.boundary[i] = true;
    size_t n;
    const char32_t c = base::DecodeUtf8(out.folded, i, &n);
    ++out.characters;
    if (!Dropped(c)) {
      Name::Unit u{{}, static_cast<uint8_t>(n), {}};
      out.folded.copy(u.bytes, n, i);
      if (c >= 0x80) u.readings = ReadingsOf(c);
      out.order += u.readings.empty() ? kNoReading + c : static_cast<char32_t>(u.readings.Syllable(0));
      out.units.push_back(u);
    }
    i += n;
  }
  out.boundary[out.folded.size()] = true;
  return out;
}

Rank MatchName(const Query& query, const Name& name) {
  if (query.text.empty()) return Rank::None;
  const Facts facts{query, name, PinyinMatch(query.pinyin, name)};
  for (const RankRule& rule : kRankRules) {
    if (rule.holds(facts)) return rule.rank;
  }
  return Rank::None;
}

Rank MatchNumber(const Query& query, std::string_view number) {
  return query.digits && number.find(query.pinyin) != std::string_view::npos ? Rank::Number : Rank::None;
}

void HitList::Offer(const Hit& hit) {
  if (hit.rank != Rank::None) hits_.push_back(hit);
}

const std::vector<Hit>& HitList::Sorted() {
  if (sorted_ == hits_.size()) return hits_;
  const auto before = [](const Hit& a, const Hit& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (const int c = a.name->order.compare(b.name->order)) return c < 0;
    if (const int c = a.text.compare(b.text)) return c < 0;  // as unsigned bytes
    return a.index < b.index;
  };
  const auto middle = hits_.begin() + static_cast<std::ptrdiff_t>(sorted_);
  std::sort(middle, hits_.end(), before);
  std::inplace_merge(hits_.begin(), middle, hits_.end(), before);
  sorted_ = hits_.size();
  return hits_;
}

}  // namespace suggest
