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
// compares whole syllables: "zhu" before "zhuang". A syllable s is (s + 1) * 32; a Latin letter c, between the
// syllables before "c" and those from it, is SyllablesBefore("c") * 32 + its place in the alphabet (i and j
// both come before ji, i first). A character without a reading (a digit, a sign, a Hanzi the data gives none)
// comes after all of them, by its code point.
constexpr char32_t kLetterSpan = 32;
constexpr char32_t kNoReading = 0x10000;

char32_t SyllableUnit(uint16_t syllable) { return (static_cast<char32_t>(syllable) + 1) * kLetterSpan; }

char32_t LetterUnit(char c) {
  static const std::u32string units = [] {
    std::u32string u;
    for (char l = 'a'; l <= 'z'; ++l) {
      u += SyllablesBefore(std::string_view(&l, 1)) * kLetterSpan + static_cast<char32_t>(l - 'a' + 1);
    }
    return u;
  }();
  return units[static_cast<size_t>(c - 'a')];
}

// Surnames a list orders by a reading other than their character's most common one: 曾 is ceng in 曾经 but
// zeng as a surname. Two-character surnames first, so that 尉迟 is yu chi while 尉 alone is wei. Each reading
// is one of the character's readings in the table (a test holds every row to it).
struct Surname {
  const char8_t* name;   // UTF-8 in both builds (the Windows build compiles plain literals to GBK)
  const char* readings;  // one syllable a character, space-separated
};
constexpr Surname kSurnames[] = {
    {u8"尉迟", "yu chi"}, {u8"万俟", "mo qi"}, {u8"长孙", "zhang sun"}, {u8"单于", "chan yu"}, {u8"澹台", "tan tai"},
    {u8"曾", "zeng"},     {u8"单", "shan"},    {u8"解", "xie"},         {u8"查", "zha"},      {u8"仇", "qiu"},
    {u8"朴", "piao"},     {u8"区", "ou"},      {u8"盖", "ge"},          {u8"乐", "yue"},      {u8"翟", "zhai"},
    {u8"缪", "miao"},     {u8"覃", "qin"},     {u8"召", "shao"},        {u8"繁", "po"},       {u8"秘", "bi"},
    {u8"种", "chong"},    {u8"员", "yun"},     {u8"句", "gou"},         {u8"折", "she"},      {u8"隗", "wei"},
    {u8"阚", "kan"},      {u8"洗", "xian"},    {u8"祭", "zhai"},        {u8"卜", "bu"},       {u8"长", "chang"},
    {u8"能", "nai"},      {u8"蕃", "pi"},      {u8"番", "pan"},         {u8"粘", "nian"},     {u8"莘", "shen"},
    {u8"郇", "huan"},     {u8"宓", "mi"},      {u8"柏", "bai"},         {u8"沈", "shen"},     {u8"都", "du"},
};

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

// The syllable of unit whose text is reading; its first one when it has no such reading.
uint16_t SyllableOf(const Name::Unit& unit, std::string_view reading) {
  for (size_t r = 0; r < unit.readings.size(); ++r) {
    if (unit.readings[r] == reading) return unit.readings.Syllable(r);
  }
  return unit.readings.Syllable(0);
}

// The readings of the surname the name begins with, one a character; none when it begins with no listed one.
std::vector<std::string_view> SurnameReadings(std::string_view folded) {
  for (const Surname& s : kSurnames) {
    const std::string_view name(reinterpret_cast<const char*>(s.name),
                                std::char_traits<char8_t>::length(s.name));
    if (folded.substr(0, name.size()) != name) continue;
    std::vector<std::string_view> out;
    std::string_view rest = s.readings;
    for (size_t space; (space = rest.find(' ')) != std::string_view::npos; rest.remove_prefix(space + 1)) {
      out.push_back(rest.substr(0, space));
    }
    out.push_back(rest);
    return out;
  }
  return {};
}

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
  const std::vector<std::string_view> surname = SurnameReadings(out.folded);
  for (size_t i = 0; i < out.folded.size();) {
    out.boundary[i] = true;
    size_t n;
    const char32_t c = base::DecodeUtf8(out.folded, i, &n);
    ++out.characters;
    if (!Dropped(c)) {
      Name::Unit u{{}, static_cast<uint8_t>(n), {}};
      out.folded.copy(u.bytes, n, i);
      if (c >= 0x80) u.readings = ReadingsOf(c);
      const size_t at = out.units.size();
      if (!u.readings.empty()) {
        const uint16_t syllable = at < surname.size() ? SyllableOf(u, surname[at]) : u.readings.Syllable(0);
        out.order += SyllableUnit(syllable);
        if (at == 0) out.letter = static_cast<char>(SyllableText(syllable)[0] - 'a' + 'A');
      } else if (c < 0x80 && IsLetter(static_cast<char>(c))) {
        out.order += LetterUnit(static_cast<char>(c));
        if (at == 0) out.letter = static_cast<char>(c - 'a' + 'A');
      } else {
        out.order += kNoReading + c;
      }
      out.units.push_back(u);
    }
    i += n;
  }
  out.boundary[out.folded.size()] = true;
  return out;
}

bool ListedBefore(const Name& a, std::string_view aText, const Name& b, std::string_view bText) {
  if (const int c = a.order.compare(b.order)) return c < 0;
  return aText < bText;  // std::char_traits<char> compares as unsigned char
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
    if (ListedBefore(*a.name, a.text, *b.name, b.text)) return true;
    if (ListedBefore(*b.name, b.text, *a.name, a.text)) return false;
    return a.index < b.index;
  };
  const auto middle = hits_.begin() + static_cast<std::ptrdiff_t>(sorted_);
  std::sort(middle, hits_.end(), before);
  std::inplace_merge(hits_.begin(), middle, hits_.end(), before);
  sorted_ = hits_.size();
  return hits_;
}

}  // namespace suggest
