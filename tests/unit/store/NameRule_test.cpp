/*
 * Table-driven tests for the two functions that judge a contact name and turn an unfit one into a
 * name that fits. Each row holds raw program bytes and the expected answer; a loop runs the
 * function on every row and prints the row's label when an expectation fails. The names
 * NearestUsableName returns are also fed back to CheckContactName, so the two functions must agree
 * on the rules. Program text holds a character in two or four bytes, while the length limit counts
 * the UTF-8 bytes of the same name, so many rows sit right at that limit. The tests share only the
 * small helpers and no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Gb18030.h"
#include "store/ContactStore.h"

namespace {

using store::CheckContactName;
using store::NameProblem;

// Here n counts units, not bytes: Repeat("\xD5\xC5", 83) is 83 characters in 166 bytes. With n at
// 0 the result is empty.
std::string Repeat(const std::string& unit, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// One row for the CheckContactName tables. The label only goes into failure messages, so changing
// it can't change a result.
struct NameCase {
  const char* name;
  // A std::string rather than a char pointer, so that a name can hold a zero byte. Such a row must
  // pass its length, as std::string("a\0b", 3) does; built from the bare literal, the text would
  // end after "a".
  std::string text;
  NameProblem problem;
};

// GBK bytes are spelt out so that both builds see the same names: "\xD5\xC5\xC8\xFD" is 张三, and
// "\xD5\x5C" and "\xB1\x5C" are double-byte characters whose second byte is 0x5C.
TEST(CheckContactName, SortsNames) {
  // The limit these rows pin down is 251 bytes of UTF-8, where a Chinese character of two GBK
  // bytes takes three: 83 * 3 = 249 fits, 84 * 3 = 252 does not, and 82 * 3 + 5 = 251 just fits. A
  // lead byte takes the next byte with it only if that can be a trail byte. 0x5C and 0x7C can, so
  // they are no backslash or bar there; '/' and 0x0A cannot, so they are judged on their own even
  // after a lead byte.
  const NameCase cases[] = {
      {"empty names .ini", "", NameProblem::None},
      {"chinese", "\xD5\xC5\xC8\xFD", NameProblem::None},
      {"trail byte 0x5C is no backslash", "\xD5\x5C\xB1\x5C", NameProblem::None},
      {"trail byte 0x7C is no bar", "\x81\x7C", NameProblem::None},
      {"dots and blanks", " a.b. ", NameProblem::None},
      {"apostrophe", "O'Brien", NameProblem::None},
      {"lone lead byte at the end", "a\x81", NameProblem::None},
      {"device-like but longer", "CONSOLE", NameProblem::None},
      {"COM0 is no device", "COM0", NameProblem::None},
      {"COM10 is no device", "com10", NameProblem::None},
      {"device after the dot", "x.con", NameProblem::None},
      {"dot first", ".nul", NameProblem::None},
      {"device letters with a digit after", "lpt1x", NameProblem::None},
      {"blank inside the stem", "CON X", NameProblem::None},

      {"backslash", "a\\b", NameProblem::ForbiddenCharacter},
      {"backslash after a 0x5C trail byte", "\xD5\x5C\\", NameProblem::ForbiddenCharacter},
      {"slash", "/x", NameProblem::ForbiddenCharacter},
      {"slash after a stray lead byte", "\x81/", NameProblem::ForbiddenCharacter},
      {"colon", "c:", NameProblem::ForbiddenCharacter},
      {"asterisk", "*", NameProblem::ForbiddenCharacter},
      {"question mark", "a?b", NameProblem::ForbiddenCharacter},
      {"double quote", "\"a\"", NameProblem::ForbiddenCharacter},
      {"less than", "<", NameProblem::ForbiddenCharacter},
      {"greater than", "a>", NameProblem::ForbiddenCharacter},
      {"bar", "a|b", NameProblem::ForbiddenCharacter},
      {"parent folder", "..\\x", NameProblem::ForbiddenCharacter},

      {"tab", "a\tb", NameProblem::ControlCharacter},
      {"line break", "a\r\n", NameProblem::ControlCharacter},
      {"unit separator", "\x1F", NameProblem::ControlCharacter},
      {"nul byte", std::string("a\0b", 3), NameProblem::ControlCharacter},
      {"control after a stray lead byte", "\xD5\x0A", NameProblem::ControlCharacter},

      {"CON", "CON", NameProblem::DeviceName},
      {"lower case", "nul", NameProblem::DeviceName},
      {"mixed case", "pRn", NameProblem::DeviceName},
      {"AUX", "Aux", NameProblem::DeviceName},
      {"with an extension", "con.txt", NameProblem::DeviceName},
      {"with two extensions", "LPT9.a.b", NameProblem::DeviceName},
      {"trailing spaces before the dot", "COM1  .ini", NameProblem::DeviceName},
      {"trailing spaces without a dot", "aux  ", NameProblem::DeviceName},
      {"empty extension", "Com9.", NameProblem::DeviceName},
      {"console input", "CONIN$", NameProblem::DeviceName},
      {"console output in lower case with an extension", "conout$.txt", NameProblem::DeviceName},
      {"console input with blanks", "ConIn$  ", NameProblem::DeviceName},
      {"no dollar, no device", "CONIN", NameProblem::None},

      {"83 Chinese characters fit", Repeat("\xD5\xC5", 83), NameProblem::None},
      {"84 do not", Repeat("\xD5\xC5", 84), NameProblem::TooLong},
      {"251 letters fit", Repeat("a", 251), NameProblem::None},
      {"252 do not", Repeat("a", 252), NameProblem::TooLong},
      {"82 Chinese and 5 letters fit", Repeat("\xD5\xC5", 82) + "abcde", NameProblem::None},
      {"82 Chinese and 6 letters do not", Repeat("\xD5\xC5", 82) + "abcdef", NameProblem::TooLong},
      {"a reserved character is told before the length", Repeat("a", 300) + "/", NameProblem::ForbiddenCharacter},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckContactName(c.text), c.problem) << c.name;
    // A name too long for a new contact still names a record file: one stored before stays reachable.
    EXPECT_EQ(store::IsUsableName(c.text), c.problem == NameProblem::None || c.problem == NameProblem::TooLong)
        << c.name;
  }
}

// Full-width forms in GBK: "\xA3\xAF" ／, "\xA3\xDC" ＼, "\xA3\xBA" ：, "\xA3\xAA" ＊, "\xA3\xBF" ？, "\xA3\xA2" ＂,
// "\xA3\xBC" ＜, "\xA3\xBE" ＞, "\xA3\xFC" ｜; letters: "\xA3\xC3" Ｃ, "\xA3\xE3" ｃ, "\xA3\xE1" ａ.
TEST(NearestUsableName, GivesEveryNameAFileNameCloseToIt) {
  // Unlike NameCase, a row here expects the repaired bytes instead of a verdict.
  struct Case {
    const char* name;
    std::string text;
    std::string nearest;
  };
  // The split in "\xA3\xAF" "b" is needed, since a hex escape would otherwise take the b as one
  // more digit. A full-width sign or letter counts three bytes: 249 letters and a widened slash
  // make 252, so the cut falls before the slash. A widened device letter likewise leaves room for
  // fewer letters: 3 + 3 + 245 = 251. Devices have to be looked for after controls are dropped and
  // after the cut: "CON", 260 blanks and "x" is no device until the cut and the trimming of blanks
  // leave "CON".
  const Case cases[] = {
      {"usable names stay", "\xD5\xC5\xC8\xFD", "\xD5\xC5\xC8\xFD"},
      {"a final dot is usable before .ini", "Mr. John Doe Sr.", "Mr. John Doe Sr."},
      {"trail byte 0x5C stays", "\xD5\x5C", "\xD5\x5C"},
      {"slash", "a/b", "a\xA3\xAF" "b"},
      {"all nine", "\\/:*?\"<>|", "\xA3\xDC\xA3\xAF\xA3\xBA\xA3\xAA\xA3\xBF\xA3\xA2\xA3\xBC\xA3\xBE\xA3\xFC"},
      {"backslash after a 0x5C trail byte", "\xD5\x5C\\", "\xD5\x5C\xA3\xDC"},
      {"controls dropped", std::string("a\tb\0c\x1F", 6), "abc"},
      {"blanks a dropped control leaves at the end", "Tom \x01", "Tom"},
      {"only controls", "\x01\x02", ""},
      {"device", "CON", "\xA3\xC3ON"},
      {"device in lower case with an extension", "com1.txt", "\xA3\xE3om1.txt"},
      {"device with blanks before the dot", "Nul  .x", "\xA3\xCEul  .x"},
      {"device once a control is dropped", "CO\x01N", "\xA3\xC3ON"},
      {"reserved character and device", "aux.a/b", "\xA3\xE1ux.a\xA3\xAF" "b"},
      {"console output", "CONOUT$", "\xA3\xC3ONOUT$"},
      {"150 Chinese characters cut to 83", Repeat("\xD5\xC5", 150), Repeat("\xD5\xC5", 83)},
      {"300 letters cut to 251", Repeat("a", 300), Repeat("a", 251)},
      {"a cut that would split a character", std::string("a") + Repeat("\xD5\xC5", 90),
       std::string("a") + Repeat("\xD5\xC5", 83)},
      {"blanks the cut leaves at the end", Repeat("a", 250) + "   b", Repeat("a", 250)},
      {"full-width signs count too", Repeat("a", 249) + "/b", Repeat("a", 249)},
      {"a device's wider letter keeps the length", std::string("con.") + Repeat("a", 260),
       std::string("\xA3\xE3on.") + Repeat("a", 245)},
      {"a cut that leaves a device", std::string("CON") + Repeat(" ", 260) + "x", "\xA3\xC3ON"},
  };
  for (const Case& c : cases) {
    const std::string nearest = store::NearestUsableName(c.text);
    EXPECT_EQ(nearest, c.nearest) << c.name;
    // Guards the table as well as the function: an expected name that is itself unusable fails
    // here. The empty result for a name of controls passes, because an empty name counts as
    // usable.
    EXPECT_EQ(CheckContactName(nearest), NameProblem::None) << c.name;
  }
}

// A character GBK lacks, as the program's text holds it: its four-byte code.
std::string Code(char32_t c) {
  std::string out;
  base::AppendFourByteText(out, c);
  return out;
}

// 𠀋 (U+2000B) takes two UTF-16 units and four bytes of UTF-8, 䶮 (U+4DAE) one unit and three bytes; both
// are four bytes of program text.
TEST(CheckContactName, CountsCharactersGbkLacksAsTheFileNameHoldsThem) {
  // Both strings are four bytes long here but weigh differently against the limit: 62 of ext_b
  // count 62 * 4 = 248, while 83 of ext_a count 83 * 3 = 249, although their program text is 332
  // bytes. Counting program bytes would refuse the second.
  const std::string ext_b = Code(0x2000B), ext_a = Code(0x4DAE);
  const std::string superscriptOne = Code(0xB9), superscriptThree = Code(0xB3);
  const NameCase cases[] = {
      {"62 characters beyond the BMP fit (248 bytes)", Repeat(ext_b, 62), NameProblem::None},
      {"63 do not (252 bytes)", Repeat(ext_b, 63), NameProblem::TooLong},
      {"three letters and 62 fit (251 bytes)", "abc" + Repeat(ext_b, 62), NameProblem::None},
      {"four letters and 62 do not", "abcd" + Repeat(ext_b, 62), NameProblem::TooLong},
      {"83 of the BMP fit (249 bytes)", Repeat(ext_a, 83), NameProblem::None},
      {"83 and two letters fit", Repeat(ext_a, 83) + "ab", NameProblem::None},
      {"83 and three letters do not", Repeat(ext_a, 83) + "abc", NameProblem::TooLong},
      {"a four-byte code is an ordinary character", ext_a + ext_b, NameProblem::None},
      {"its digits are no device's digit", "COM" + ext_b, NameProblem::None},
      {"nor after LPT with an extension", "lpt" + ext_a + ".txt", NameProblem::None},
      {"a reserved character after one", ext_b + "?", NameProblem::ForbiddenCharacter},
      {"a control after one", ext_b + "\n", NameProblem::ControlCharacter},
      // Windows takes the superscript digits of ISO 8859-1 for COM and LPT digits.
      {"COM and a superscript one", "COM" + superscriptOne, NameProblem::DeviceName},
      {"lpt and a superscript three, with an extension", "lpt" + superscriptThree + ".ini", NameProblem::DeviceName},
      {"a superscript with a letter after it", "COM" + superscriptOne + "x", NameProblem::None},
      {"CON and a superscript", "CON" + superscriptOne, NameProblem::None},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckContactName(c.text), c.problem) << c.name;
}

TEST(NearestUsableName, KeepsFourByteCodesWholeAndCutsBetweenThem) {
  const std::string ext_b = Code(0x2000B), ext_a = Code(0x4DAE);
  struct Case {
    const char* name;
    std::string text;
    std::string nearest;
  };
  // The cut falls between whole characters, at or below 251 bytes: 70 * 4 = 280 comes down to 62 *
  // 4 = 248, and "abcd" with 62 codes, 252 bytes, loses a full code and ends at 248.
  const Case cases[] = {
      {"reserved characters around them", ext_b + "/" + ext_a, ext_b + "\xA3\xAF" + ext_a},
      {"70 beyond the BMP cut to 62", Repeat(ext_b, 70), Repeat(ext_b, 62)},
      {"a cut that would split one", "abcd" + Repeat(ext_b, 62), "abcd" + Repeat(ext_b, 61)},
      {"90 of the BMP cut to 83", Repeat(ext_a, 90), Repeat(ext_a, 83)},
      {"a device with a superscript digit", "COM" + Code(0xB2), "\xA3\xC3OM" + Code(0xB2)},
      // Kept, the stray lead byte would take the double-byte character's lead byte as its trail byte, and
      // the '|' would stand alone.
      {"a stray lead byte before a dropped control", "\x95\x01\xCF|&", "\xCF|&"},
      {"a stray lead byte before a reserved character", "\x81/", "\xA3\xAF"},
  };
  for (const Case& c : cases) {
    // For "\x81/" the stray byte has to go as well: kept, it would pair with the 0xA3 of the
    // full-width slash and leave 0xAF behind.
    const std::string nearest = store::NearestUsableName(c.text);
    EXPECT_EQ(nearest, c.nearest) << c.name;
    EXPECT_EQ(CheckContactName(nearest), NameProblem::None) << c.name;
  }
}

}  // namespace
