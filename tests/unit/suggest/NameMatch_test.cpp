// The suggestion rules: which names the typed text matches, with which rank, and the order of the list.
#include "suggest/NameMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/unit/suggest/GbkLiteral.h"

namespace {

using suggest::Rank;

const char* RankName(Rank r) {
  static const char* const kNames[] = {"ExactName", "NamePrefix", "WholeSyllables", "Initials", "Mixed",
                                       "PinyinFromLaterCharacter", "ContainsText", "Number", "None"};
  return kNames[static_cast<int>(r)];
}

// Test texts are u8"" literals (both builds keep them as UTF-8); bytes that are no UTF-8 are plain escapes.
std::string Text(std::u8string_view utf8) {
  return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

Rank RankOf(std::string_view typed, std::string_view name) {
  return suggest::MatchName(suggest::MakeQuery(typed), suggest::PrepareName(name));
}
Rank RankOf(std::u8string_view typed, std::u8string_view name) { return RankOf(Text(typed), Text(name)); }

// The names offered in this order, as the suggestion list shows them; the names' bytes are GBK, as the
// program's texts are. The first `first` names are offered and listed before the others, as numbers read
// later are.
std::vector<std::string> Suggested(std::u8string_view typed, const std::vector<std::u8string_view>& names,
                                   size_t first = 0) {
  const suggest::Query q = suggest::MakeQuery(Text(typed));
  suggest::HitList hits;
  std::vector<suggest::Name> prepared;
  std::vector<std::string> bytes;
  for (std::u8string_view n : names) {
    prepared.push_back(suggest::PrepareName(Text(n)));
    bytes.push_back(Gbk(n));
  }
  for (size_t i = 0; i < prepared.size(); ++i) {
    if (i == first) hits.Sorted();
    hits.Offer({i, suggest::MatchName(q, prepared[i]), &prepared[i], bytes[i]});
  }
  std::vector<std::string> out;
  for (const suggest::Hit& h : hits.Sorted()) out.push_back(Text(names[h.index]));
  return out;
}

std::vector<std::string> Texts(const std::vector<std::u8string_view>& names) {
  std::vector<std::string> out;
  for (std::u8string_view n : names) out.push_back(Text(n));
  return out;
}

}  // namespace

TEST(NameMatch, RankOfEachRule) {
  struct Case {
    const char8_t* typed;
    const char8_t* name;
    Rank rank;
  };
  const Case cases[] = {
      // 1. the exact name; Latin letters in either case
      {u8"张三", u8"张三", Rank::ExactName},
      {u8"tom张", u8"Tom张", Rank::ExactName},
      {u8"李2", u8"李2", Rank::ExactName},
      // 2. the name begins with the text, on whole characters
      {u8"张", u8"张三丰", Rank::NamePrefix},
      {u8"TOM", u8"Tom张", Rank::NamePrefix},
      {u8"O'", u8"O'Neil", Rank::NamePrefix},
      {u8"誠", u8"誠一", Rank::NamePrefix},  // 誠 is D5 5C in GBK: a trail byte that is a backslash
      // 3. from the first character, whole syllables, the last one may be cut
      {u8"zhangsan", u8"张三", Rank::WholeSyllables},
      {u8"zhang san", u8"张三", Rank::WholeSyllables},
      {u8"zhang'san", u8"张三", Rank::WholeSyllables},
      {u8"ZhangSan", u8"张三", Rank::WholeSyllables},
      {u8"zhangs", u8"张三", Rank::WholeSyllables},
      {u8"z", u8"张三", Rank::WholeSyllables},
      {u8"张s", u8"张三", Rank::WholeSyllables},  // the character itself counts as whole
      {u8"san", u8"三毛", Rank::WholeSyllables},
      {u8"moqi", u8"万俟", Rank::WholeSyllables},
      {u8"yuchi", u8"尉迟", Rank::WholeSyllables},
      {u8"shan", u8"单田芳", Rank::WholeSyllables},
      {u8"nvwa", u8"女娲", Rank::WholeSyllables},
      {u8"nüwa", u8"女娲", Rank::WholeSyllables},  // ü typed through an input method
      {u8"tomz", u8"Tom张", Rank::WholeSyllables},
      {u8"li2", u8"李2", Rank::WholeSyllables},
      {u8"chengy", u8"誠一", Rank::WholeSyllables},
      // 4. from the first character, initials only (zh, ch, sh are initials too)
      {u8"zs", u8"张三", Rank::Initials},
      {u8"ZS", u8"张三", Rank::Initials},
      {u8"zs", u8"赵四", Rank::Initials},
      {u8"zsf", u8"张三丰", Rank::Initials},
      {u8"zhs", u8"张三", Rank::Initials},
      {u8"stf", u8"单田芳", Rank::Initials},
      {u8"dtf", u8"单田芳", Rank::Initials},
      {u8"zswj", u8"长孙无忌", Rank::Initials},
      {u8"cswj", u8"长孙无忌", Rank::Initials},
      {u8"nvw", u8"女娲", Rank::WholeSyllables},  // nv is 女 whole
      {u8"l2", u8"李2", Rank::Initials},
      {u8"cy", u8"誠一", Rank::Initials},
      // 5. from the first character, mixed
      {u8"zsan", u8"张三", Rank::Mixed},
      {u8"zhsan", u8"张三", Rank::Mixed},
      {u8"zhasan", u8"张三", Rank::Mixed},
      {u8"zhsf", u8"张三丰", Rank::Initials},
      // 6. from a later character
      {u8"san", u8"张三", Rank::PinyinFromLaterCharacter},
      {u8"sf", u8"张三丰", Rank::PinyinFromLaterCharacter},
      {u8"feng", u8"张三丰", Rank::PinyinFromLaterCharacter},  // from the third character
      {u8"三丰", u8"张三丰", Rank::PinyinFromLaterCharacter},
      {u8"张", u8"Tom张", Rank::PinyinFromLaterCharacter},
      {u8"2", u8"李2", Rank::PinyinFromLaterCharacter},
      // 7. the text elsewhere in the name (what the pinyin walk drops: spaces, apostrophes)
      {u8"'", u8"O'Neil", Rank::ContainsText},
      {u8" l", u8"Tom Lee", Rank::PinyinFromLaterCharacter},
      {u8"m l", u8"Tom Lee", Rank::PinyinFromLaterCharacter},
      {u8" ", u8"Tom Lee", Rank::ContainsText},
      // no match
      {u8"sz", u8"张三丰", Rank::None},         // a character skipped
      {u8"zf", u8"张三丰", Rank::None},
      {u8"zhangsanx", u8"张三", Rank::None},    // more than the name holds
      {u8"zangsan", u8"张三", Rank::None},      // no z/zh fuzziness
      {u8"nuw", u8"女娲", Rank::None},          // ü is v
      {u8"wangyu", u8"王", Rank::None},
      {u8"yu", u8"王", Rank::None},             // archaic readings are left out
      {u8"z", u8"語", Rank::None},              // 語 is D5 5A in GBK: a trail byte that is a Z
      {u8"\\", u8"誠一", Rank::None},           // nor a backslash
      {u8"", u8"张三", Rank::None},
      {u8"tz", u8"Tom张", Rank::None},
      {u8"张四", u8"张三", Rank::None},
  };
  for (const Case& c : cases) {
    const Rank got = RankOf(c.typed, c.name);
    EXPECT_EQ(got, c.rank) << reinterpret_cast<const char*>(c.typed) << " for "
                           << reinterpret_cast<const char*>(c.name) << ": " << RankName(got) << ", not "
                           << RankName(c.rank);
  }
}

TEST(NameMatch, HalfACharacterNeverMatches) {
  // 张 is E5 BC A0: its first bytes alone, typed or left at the start of a name, are no 张.
  const std::string zhang = Text(u8"张");
  for (size_t cut : {1, 2}) {
    EXPECT_EQ(RankOf(zhang.substr(0, cut), Text(u8"张三")), Rank::None) << cut;
    EXPECT_EQ(RankOf(Text(u8"张"), zhang.substr(0, cut) + Text(u8"三")), Rank::None) << cut;
  }
  // 叭鼲 is B0 C8 FD 40 in GBK: 三 (C8 FD) lies across its two characters.
  EXPECT_EQ(RankOf(u8"三", u8"叭鼲"), Rank::None);
  EXPECT_EQ(RankOf(u8"三", u8"叭三"), Rank::PinyinFromLaterCharacter);
}

// Characters GBK cannot hold: a Hanzi of extension A with a reading, one of extension B without, emoji and
// Hangul (no readings: their text only); full-width letters stay apart from Latin ones.
TEST(NameMatch, CharactersBeyondGbk) {
  struct Case {
    const char8_t* typed;
    const char8_t* name;
    Rank rank;
  };
  const Case cases[] = {
      {u8"liu y", u8"刘䶮", Rank::WholeSyllables},  // 䶮 is U+4DAE, yan
      {u8"liuyan", u8"刘䶮", Rank::WholeSyllables},
      {u8"ly", u8"刘䶮", Rank::Initials},
      {u8"lyan", u8"刘䶮", Rank::Mixed},
      {u8"yan", u8"刘䶮", Rank::PinyinFromLaterCharacter},
      {u8"刘䶮", u8"刘䶮", Rank::ExactName},
      {u8"liu䶮", u8"刘䶮", Rank::WholeSyllables},
      {u8"𠀋", u8"𠀋一", Rank::NamePrefix},  // 𠀋 is U+2000B, four bytes, and has no reading
      {u8"𠀋y", u8"𠀋一", Rank::WholeSyllables},
      {u8"yi", u8"𠀋一", Rank::PinyinFromLaterCharacter},
      {u8"z𠀋y", u8"张𠀋一", Rank::Initials},
      {u8"zy", u8"张𠀋一", Rank::None},
      {u8"𠀋", u8"张𠀋一", Rank::PinyinFromLaterCharacter},
      {u8"🎸", u8"🎸", Rank::ExactName},
      {u8"zhang🎸", u8"张🎸", Rank::WholeSyllables},
      {u8"🎸", u8"张🎸", Rank::PinyinFromLaterCharacter},
      {u8"zhang", u8"🎸张", Rank::PinyinFromLaterCharacter},
      {u8"z", u8"🎸", Rank::None},
      {u8"👍", u8"👍🏽", Rank::NamePrefix},  // a character is a code point: the skin tone is one of its own
      {u8"김", u8"김민준", Rank::NamePrefix},
      {u8"민준", u8"김민준", Rank::PinyinFromLaterCharacter},
      {u8"kim", u8"김민준", Rank::None},
      {u8"m", u8"김민준", Rank::None},
      {u8"lee김", u8"Lee김", Rank::ExactName},
      {u8"Ａ", u8"Ａ张", Rank::NamePrefix},
      {u8"a", u8"Ａ张", Rank::None},
      {u8"ａ", u8"Ａ张", Rank::None},
      {u8"ｚ", u8"张", Rank::None},
      {u8"ü", u8"ü", Rank::ExactName},
  };
  for (const Case& c : cases) {
    const Rank got = RankOf(c.typed, c.name);
    EXPECT_EQ(got, c.rank) << reinterpret_cast<const char*>(c.typed) << " for "
                           << reinterpret_cast<const char*>(c.name) << ": " << RankName(got) << ", not "
                           << RankName(c.rank);
  }
  // (A variable: the check's own text is compiled to GBK, which holds none of them.)
  const std::string four = Text(u8"张𠀋🎸김");
  EXPECT_EQ(suggest::PrepareName(four).characters, 4u);
}

// A byte that starts no UTF-8 character is a character of its own (shown as U+FFFD): it never joins its
// neighbours, and the rest of the name is found as before.
TEST(NameMatch, IllFormedBytes) {
  struct Case {
    std::string typed;
    std::string name;
    Rank rank;
  };
  const std::string zhangByteSan = Text(u8"张") + "\xFF" + Text(u8"三");
  const Case cases[] = {
      {zhangByteSan, zhangByteSan, Rank::ExactName},
      {Text(u8"张\uFFFD三"), zhangByteSan, Rank::ExactName},  // what the box shows for it
      {Text(u8"张"), zhangByteSan, Rank::NamePrefix},
      {"zhang", zhangByteSan, Rank::WholeSyllables},
      {"san", zhangByteSan, Rank::PinyinFromLaterCharacter},
      {"\xFF", zhangByteSan, Rank::PinyinFromLaterCharacter},
      {"zs", zhangByteSan, Rank::None},
      {"\xFE", zhangByteSan, Rank::PinyinFromLaterCharacter},  // any such byte is U+FFFD
      {"zhangsan", Text(u8"张三") + "\xE5", Rank::WholeSyllables},  // a name cut inside its last character
      {Text(u8"张三"), Text(u8"张三") + "\xE5\xBC", Rank::NamePrefix},
      {"zhang\xFF", Text(u8"张三"), Rank::None},
      // An overlong apostrophe or space is no apostrophe or space: it is not dropped.
      {"zhang\xC0\xA7san", Text(u8"张三"), Rank::None},
      {"zhang\xC0\xA0san", Text(u8"张三"), Rank::None},
      {"\x80\x80", "\x80\x80", Rank::ExactName},
      {"\xED\xA0\x80", Text(u8"张") + "\xED\xA0\x80", Rank::PinyinFromLaterCharacter},  // an encoded surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(RankOf(c.typed, c.name), c.rank) << c.typed << " for " << c.name;
  EXPECT_EQ(suggest::PrepareName(zhangByteSan).characters, 3u);
  EXPECT_EQ(suggest::PrepareName("\xF0\x9F\x8E").characters, 3u);  // 🎸 cut: three bytes, no character
}

TEST(NameMatch, Numbers) {
  struct Case {
    const char* typed;
    const char* number;
    Rank rank;
  };
  const Case cases[] = {
      {"138", "13800138000", Rank::Number},
      {"0013", "13800138000", Rank::Number},
      {"138 0013", "13800138000", Rank::Number},
      {"8000", "13800138000", Rank::Number},
      {"13", "13800138000", Rank::None},     // fewer than three digits
      {"13a8", "13800138000", Rank::None},   // not digits only
      {"139", "13800138000", Rank::None},
      {"123", "", Rank::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(suggest::MatchNumber(suggest::MakeQuery(c.typed), c.number), c.rank) << c.typed;
  }
}

TEST(NameMatch, ListOrder) {
  struct Case {
    const char8_t* typed;
    std::vector<std::u8string_view> names;  // in the system's order
    std::vector<std::u8string_view> shown;
  };
  const Case cases[] = {
      // rank first, then pinyin syllable by syllable
      {u8"san", {u8"张三", u8"三毛", u8"三", u8"李四"}, {u8"三", u8"三毛", u8"张三"}},
      {u8"zs", {u8"张三丰", u8"赵四", u8"张三", u8"周"}, {u8"张三", u8"张三丰", u8"赵四"}},
      {u8"张", {u8"Tom张", u8"张三丰", u8"张三", u8"张"}, {u8"张", u8"张三", u8"张三丰", u8"Tom张"}},
      {u8"zhang", {u8"长孙无忌", u8"张三", u8"zhangwei"}, {u8"zhangwei", u8"张三", u8"长孙无忌"}},
      {u8"zh", {u8"赵四", u8"周", u8"张三", u8"zh"}, {u8"zh", u8"张三", u8"赵四", u8"周"}},
      {u8"zsan", {u8"赵三", u8"张s三", u8"张三"}, {u8"张三", u8"赵三"}},
      // whole syllables compared, not the letters run together: zhu ge liang, then zhuang zi
      {u8"zh", {u8"庄子", u8"诸葛亮"}, {u8"诸葛亮", u8"庄子"}},
      {u8"zhu", {u8"诸葛亮", u8"庄周", u8"朱"}, {u8"朱", u8"诸葛亮", u8"庄周"}},
      // a surname's reading, whichever reading matched: 长孙 is zhang sun, 曾 zeng
      {u8"c", {u8"陈", u8"长孙", u8"曹"}, {u8"曹", u8"陈", u8"长孙"}},
      {u8"z", {u8"赵", u8"曾", u8"张"}, {u8"曾", u8"张", u8"赵"}},
      // the same pinyin: the GBK bytes (章 D5C2, 张 D5C5; 三 C8FD, 叁 C8FE), whatever the system's order
      {u8"zhangsan", {u8"张三", u8"章三", u8"张叁"}, {u8"章三", u8"张三", u8"张叁"}},
      // Latin letters among the syllables (a before san), folded; other characters after every syllable; then
      // the bytes
      {u8"张", {u8"张a", u8"张A", u8"张1", u8"张三", u8"张"}, {u8"张", u8"张A", u8"张a", u8"张三", u8"张1"}},
      {u8"l", {u8"Lee", u8"李", u8"lee", u8"刘"}, {u8"Lee", u8"lee", u8"李", u8"刘"}},
      // the best match stays first, wherever its pinyin would put it
      {u8"zhu", {u8"诸葛亮", u8"朱", u8"zhu"}, {u8"zhu", u8"朱", u8"诸葛亮"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Suggested(c.typed, c.names), Texts(c.shown)) << reinterpret_cast<const char*>(c.typed);
  }
}

TEST(NameMatch, EveryMatchIsListed) {
  const std::vector<std::u8string_view> names = {u8"张一", u8"张二", u8"张三", u8"张四", u8"张五", u8"张六",
                                                 u8"张七", u8"张八", u8"张九", u8"张", u8"李四"};
  const std::vector<std::string> all = Texts({u8"张", u8"张八", u8"张二", u8"张九", u8"张六", u8"张七", u8"张三",
                                              u8"张四", u8"张五", u8"张一"});
  EXPECT_EQ(Suggested(u8"张", names), all);
  // Hits offered after the list was sorted are merged into their places.
  for (size_t first : {1u, 4u, 9u}) EXPECT_EQ(Suggested(u8"张", names, first), all) << first;
}

TEST(NameMatch, OrderAndLetterOfAllContacts) {
  // The whole list in order, with each name's letter in the index.
  struct Row {
    const char8_t* name;
    char letter;
  };
  const Row rows[] = {
      {u8"Alice", 'A'},     // a Latin letter before the syllable it begins
      {u8"阿三", 'A'},
      {u8"Bob", 'B'},
      {u8"柏杨", 'B'},      // bai as a surname
      {u8"卜", 'B'},        // bu
      {u8"单于", 'C'},      // chan yu
      {u8"长", 'C'},        // chang alone
      {u8"陈", 'C'},
      {u8"程一", 'C'},      // cheng yi twice: the bytes, B3CC before D55C
      {u8"誠一", 'C'},      // D5 5C: a trail byte that is a backslash
      {u8"Grace", 'G'},
      {u8"盖聂", 'G'},      // ge
      {u8"Ivan", 'I'},      // i and j both come before ji
      {u8"Jack", 'J'},
      {u8"纪", 'J'},
      {u8"Lee", 'L'},
      {u8"李白", 'L'},
      {u8"万俟丽", 'M'},    // mo qi
      {u8"区", 'O'},        // ou
      {u8"朴", 'P'},        // piao
      {u8"仇", 'Q'},        // qiu
      {u8"单", 'S'},        // shan
      {u8"尉缭", 'W'},      // wei alone
      {u8"解缙", 'X'},      // xie
      {u8"尉迟恭", 'Y'},    // yu chi
      {u8"曾", 'Z'},        // zeng
      {u8"查", 'Z'},        // zha
      {u8"长孙无忌", 'Z'},  // zhang sun
      {u8"诸葛亮", 'Z'},    // zhu ge liang before zhuang zi: whole syllables
      {u8"庄子", 'Z'},
      {u8"110", '#'},       // a digit or a sign first: last, by code point
      {u8"3M", '#'},
      {u8"@home", '#'},
      {u8"\u00E9clair", '#'},  // é is no letter of the index
  };
  struct Entry {
    std::string text;
    std::string gbk;
    suggest::Name name;
  };
  std::vector<Entry> entries;
  for (const Row& r : rows) {
    const std::string text = Text(r.name);
    entries.push_back({text, Gbk(r.name), suggest::PrepareName(text)});
    EXPECT_EQ(entries.back().name.letter, r.letter) << text;
  }
  std::vector<Entry> sorted(entries.rbegin(), entries.rend());
  std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
    return suggest::ListedBefore(a.name, a.gbk, b.name, b.gbk);
  });
  std::vector<std::string> got, want;
  for (const Entry& e : sorted) got.push_back(e.text);
  for (const Entry& e : entries) want.push_back(e.text);
  EXPECT_EQ(got, want);
}
