// The generated readings table: every Hanzi the Unicode data gives a reading has one, the GBK ones as the
// system decodes them, and the readings the suggestions rely on.
#include "suggest/Readings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/unit/suggest/GbkLiteral.h"

namespace {

// The readings of a GBK text of one character, through the system's own decoding of GBK.
std::vector<std::string> ReadingsOfText(const std::string& gbk) {
  const std::u32string points = Utf32(gbk);
  if (points.size() != 1) return {};
  std::vector<std::string> out;
  const suggest::Readings r = suggest::ReadingsOf(points[0]);
  for (size_t i = 0; i < r.size(); ++i) out.emplace_back(r[i]);
  std::sort(out.begin(), out.end());
  return out;
}

bool Has(const std::vector<std::string>& readings, const std::string& r) {
  return std::find(readings.begin(), readings.end(), r) != readings.end();
}

// The GBK codes of the characters the Unicode data gives a reading, listed at build time straight from
// Unihan_Readings.txt (list-hanzi-with-readings.py), the data the table is made from.
const uint16_t kWithReadingInTheData[] = {
#include "HanziWithReadings.inc"
};
// The same, as code points: the extensions beyond GBK and beyond the BMP included.
const uint32_t kPointsWithReadingInTheData[] = {
#include "CodePointsWithReadings.inc"
};

std::vector<std::string> ReadingsOfPoint(char32_t point) {
  std::vector<std::string> out;
  const suggest::Readings r = suggest::ReadingsOf(point);
  for (size_t i = 0; i < r.size(); ++i) out.emplace_back(r[i]);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(Readings, EveryGbkHanziWithAReadingInTheDataHasOne) {
  size_t without = 0;
  std::string first;  // the GBK codes of the first few without one
  for (const uint16_t code : kWithReadingInTheData) {
    const std::string gbk{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    if (!ReadingsOfText(gbk).empty()) continue;
    if (++without <= 20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%04X ", code);
      first += hex;
    }
  }
  EXPECT_EQ(without, 0u) << "without a reading in the table: " << first;
}

TEST(Readings, EveryCodePointWithAReadingInTheDataHasOne) {
  size_t without = 0;
  std::string first;
  for (const uint32_t point : kPointsWithReadingInTheData) {
    if (!suggest::ReadingsOf(static_cast<char32_t>(point)).empty()) continue;
    if (++without <= 20) {
      char hex[12];
      std::snprintf(hex, sizeof hex, "U+%04X ", static_cast<unsigned>(point));
      first += hex;
    }
  }
  EXPECT_EQ(without, 0u) << "without a reading in the table: " << first;
}

TEST(Readings, CharactersBeyondGbk) {
  struct Case {
    char32_t point;
    std::vector<std::string> readings;
  };
  const Case cases[] = {
      {U'\u4DAE', {"yan"}},      // 䶮, extension A, a given name
      {U'\U00020000', {"he"}},   // 𠀀, extension B
      {U'\U0002A6A5', {"zhe"}},  // 𪚥, extension C
      {U'\U00030EDD', {"biang"}},  // 𰻝, extension G
      {U'\U0002000B', {}},       // 𠀋: the data gives it no Mandarin reading
      {U'\U0002F800', {"li"}},   // a compatibility ideograph beyond the BMP takes its base form's (丽)
      {U'\u00E9', {}}, {U'\U0001F3B8', {}}, {U'\U0003FFFF', {}}, {U'\U00040000', {}}, {U'\U0010FFFF', {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadingsOfPoint(c.point), c.readings) << std::hex << static_cast<uint32_t>(c.point);
  }
}

TEST(Readings, SurnameReadings) {
  struct Case {
    const char8_t* hanzi;
    const char* reading;
  };
  const Case cases[] = {
      {u8"单", "shan"}, {u8"单", "dan"}, {u8"曾", "zeng"}, {u8"仇", "qiu"}, {u8"解", "xie"}, {u8"查", "zha"},
      {u8"朴", "piao"}, {u8"区", "ou"},  {u8"乐", "yue"},  {u8"盖", "ge"},  {u8"尉", "yu"},  {u8"迟", "chi"},
      {u8"万", "mo"},   {u8"俟", "qi"},  {u8"覃", "qin"},  {u8"召", "shao"}, {u8"繁", "po"}, {u8"员", "yun"},
      {u8"缪", "miao"}, {u8"翟", "zhai"}, {u8"长", "zhang"}, {u8"长", "chang"},
      {u8"能", "nai"},  {u8"蕃", "pi"},                      // the two added readings
      {u8"〇", "ling"},
      {u8"女", "nv"},   {u8"绿", "lv"},   {u8"誠", "cheng"}, // ü as v; a trail byte 0x5C
  };
  for (const Case& c : cases) {
    const std::string gbk = Gbk(c.hanzi);
    EXPECT_TRUE(Has(ReadingsOfText(gbk), c.reading)) << c.reading;
  }
  EXPECT_EQ(Gbk(u8"郎"), "\xC0\xC9");  // the unified one; the compatibility form is FD9C
  EXPECT_EQ(ReadingsOfText("\xFD\x9C"), std::vector<std::string>{"lang"});
}

TEST(Readings, ArchaicReadingsStayOut) {
  EXPECT_EQ(ReadingsOfText(Gbk(u8"王")), std::vector<std::string>{"wang"});
  EXPECT_EQ(ReadingsOfText(Gbk(u8"明")), std::vector<std::string>{"ming"});
  EXPECT_TRUE(suggest::ReadingsOf(U'a').empty());
  EXPECT_TRUE(ReadingsOfText("\xA1\xA1").empty());  // the ideographic space
}

// The list sorts a Hanzi by its first reading: the most common one, not the first in alphabetical order.
TEST(Readings, FirstTheMostCommon) {
  struct Case {
    const char8_t* hanzi;
    const char* first;
  };
  const Case cases[] = {
      {u8"长", "zhang"}, {u8"单", "dan"}, {u8"重", "zhong"}, {u8"曾", "ceng"}, {u8"朝", "chao"},
      {u8"覃", "tan"},   {u8"区", "qu"},  {u8"能", "neng"},  {u8"张", "zhang"},
  };
  for (const Case& c : cases) {
    const std::u32string point = Utf32(Gbk(c.hanzi));
    ASSERT_EQ(point.size(), 1u) << c.first;
    const suggest::Readings r = suggest::ReadingsOf(point[0]);
    ASSERT_FALSE(r.empty()) << c.first;
    EXPECT_EQ(r[0], c.first);
  }
}

// Syllable numbers follow the alphabet: comparing them compares whole syllables.
TEST(Readings, SyllablesNumberedInAlphabeticalOrder) {
  const char8_t* const hanzi[] = {u8"诸", u8"庄", u8"张", u8"赵", u8"阿", u8"啊", u8"左", u8"女", u8"吕"};
  for (const char8_t* a : hanzi) {
    for (const char8_t* b : hanzi) {
      const suggest::Readings ra = suggest::ReadingsOf(Utf32(Gbk(a))[0]), rb = suggest::ReadingsOf(Utf32(Gbk(b))[0]);
      EXPECT_EQ(ra.Syllable(0) < rb.Syllable(0), ra[0] < rb[0]) << ra[0] << " " << rb[0];
      EXPECT_EQ(ra.Syllable(0) == rb.Syllable(0), ra[0] == rb[0]) << ra[0] << " " << rb[0];
    }
  }
}
