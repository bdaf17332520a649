/*
 * Checks the codec that turns a profile value into a one-line stored form and back, for GBK and
 * for UTF-8 bytes. Most tests walk a table of values and stored forms, comparing the encoder, the
 * decoder and the predicate that tells whether a value can be stored unchanged. Decoder-only
 * tables cover stored text the encoder would not write itself. On Windows the GBK codec also
 * serves as the reference for the UTF-8 one: a value is converted, run through both codecs, and
 * the results are compared as GBK.
 */
#include "store/ValueCodec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include "base/Text.h"
#include "store/UnicodeText.h"
#endif

namespace {

using store::DecodeProfileValue;
using store::EncodeProfileValue;

// A row is read from value to stored by the encoder tests and from stored to value by the decoder
// tests. Decoder-only tables need not hold in the other direction.
struct StoredCase {
  const char* name;
  std::string value;
  std::string stored;  // what goes behind "key=" in the record file
};

// GBK bytes are spelt out so that both builds see the same text: "\xD5\xC5\xC8\xFD" is 张三, "\xD5\x5C" a
// double-byte character whose second byte is 0x5C.
TEST(EncodeProfileValue, KeepsValuesTheReaderGivesBack) {
  const StoredCase cases[] = {
      {"empty", "", ""},
      {"chinese", "\xD5\xC5\xC8\xFD", "\xD5\xC5\xC8\xFD"},
      {"equals and semicolon", "a=b;c", "a=b;c"},
      {"inner blanks and tab", "a  b\tc", "a  b\tc"},
      {"quote at the start only", "\"abc", "\"abc"},
      {"quote at the end only", "abc'", "abc'"},
      {"different quotes", "\"abc'", "\"abc'"},
      {"a lone quote", "\"", "\""},
      {"percent", "100%", "100%"},
      {"url escape is no sequence", "http://a/b%20c", "http://a/b%20c"},
      {"lower-case hex is no sequence", "%x0a", "%x0a"},
      {"backslash n is no sequence", "C:\\new", "C:\\new"},
      {"section line inside", "[\xB8\xF6\xC8\xCB\xD0\xC5\xCF\xA2\x31]", "[\xB8\xF6\xC8\xCB\xD0\xC5\xCF\xA2\x31]"},
      {"trail bytes 0x5C", "\xD5\x5C\xB1\x5C", "\xD5\x5C\xB1\x5C"},
  };
  for (const auto& c : cases) {
    // A plain value is one the encoder returns unchanged, so value and stored are the same in each
    // row here. A percent sign alone does not make a value need escaping.
    EXPECT_TRUE(store::IsPlainProfileValue(c.value)) << c.name;
    EXPECT_EQ(EncodeProfileValue(c.value), c.stored) << c.name;
    EXPECT_EQ(DecodeProfileValue(c.stored), c.value) << c.name;
  }
}

// Once something has to be escaped, percent signs are doubled too, so that the decoder can tell
// them from its own sequences: "5%\n%" becomes "5%%", "%n", "%%". Of several blanks at an end only
// the outermost is escaped, as the ones inside are then no longer at the edge: "  x  " becomes
// "%x20 x %x20". Quotes are escaped only as a matching pair around the value.
TEST(EncodeProfileValue, EscapesWhatTheReaderWouldChange) {
  const StoredCase cases[] = {
      {"CR LF", "a\r\nb", "a%r%nb"},
      {"LF only", "a\nb", "a%nb"},
      {"CR only", "a\rb", "a%rb"},
      {"line break at the end", "a\r\n", "a%r%n"},
      {"only a line break", "\n", "%n"},
      {"percent beside a line break", "5%\n%", "5%%%n%%"},
      {"percent sequence typed by the user", "%r\n", "%%r%n"},
      {"leading and trailing blanks", "  x  ", "%x20 x %x20"},
      {"one blank", " ", "%x20"},
      {"leading tab", "\tx", "%x09x"},
      {"trailing Ctrl-Z", "x\x1A", "x%x1A"},
      {"double quotes around", "\"a\"", "%x22a%x22"},
      {"single quotes around", "'a'", "%x27a%x27"},
      {"two quotes", "\"\"", "%x22%x22"},
      {"nul and controls inside", std::string("a\0b\x01" "c\n", 6), "a%x00b%x01c%n"},
      {"section injection", "x\r\n[\xB8\xF6\xC8\xCB\xD0\xC5\xCF\xA2\x31]\r\n\xD0\xD5\xC3\xFB=x",
       "x%r%n[\xB8\xF6\xC8\xCB\xD0\xC5\xCF\xA2\x31]%r%n\xD0\xD5\xC3\xFB=x"},
      {"0x5C trail byte before a line break", "\xD5\x5C\nn", "\xD5\x5C%nn"},
      {"stray lead byte before a line break", "\x81\r", "\x81%r"},
      {"blank before a 0x5C trail character", " \xD5\x5C", "%x20\xD5\x5C"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(store::IsPlainProfileValue(c.value)) << c.name;
    EXPECT_EQ(EncodeProfileValue(c.value), c.stored) << c.name;
    EXPECT_EQ(DecodeProfileValue(c.stored), c.value) << c.name;
  }
}

// Values that an earlier version stored as they were typed, as the reader gives them back now.
TEST(DecodeProfileValue, LeavesEarlierValuesAloneUnlessTheyHoldASequence) {
  // A percent sign that starts no known sequence stays as it is; "%x" needs two upper-case hex
  // digits, so "%x4" and "%xG1" are left alone. The last two rows do hold sequences and change:
  // "100%%" reads as "100%", although the encoder stores "100%" without doubling.
  const StoredCase cases[] = {
      {"percent at the end", "50%", "50%"},
      {"percent before a letter", "%a%b%y", "%a%b%y"},
      {"short hex", "%x4", "%x4"},
      {"bad hex", "%xG1", "%xG1"},
      {"url", "a%20b%2F", "a%20b%2F"},
      {"a double percent", "100%", "100%%"},
      {"a typed %n", "a\nb", "a%nb"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeProfileValue(c.stored), c.value) << c.name;
}

TEST(EncodeProfileValue, RoundTripsHardValuesOnOneLine) {
  // Each pair ends in the backslash byte 0x5C. The later substr takes an even 14996 bytes, so it
  // cuts between pairs and the line break comes right behind such a trail byte.
  std::string long_gbk;
  for (int i = 0; i < 10000; ++i) long_gbk += "\xD5\x5C";
  std::string every_byte;
  for (int i = 0; i < 256; ++i) every_byte += static_cast<char>(i);
  const std::pair<const char*, std::string> cases[] = {
      {"every byte", every_byte},
      {"every byte backwards", std::string(every_byte.rbegin(), every_byte.rend())},
      {"20000 bytes of 0x5C trail characters", long_gbk},
      {"20000 bytes with breaks", std::string(5000, 'a') + "\r\n" + long_gbk.substr(0, 14996) + "\n"},
      {"lone lead byte at the end", "a\x81"},
      {"lead byte then percent", "\x81%%r"},
      {"quotes and blanks", "\" '  x  ' \""},
  };
  for (const auto& [name, value] : cases) {
    const std::string stored = EncodeProfileValue(value);
    // The length of 3 puts NUL into the searched set; as a plain literal the set would end after
    // CR and LF.
    EXPECT_EQ(stored.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << name;
    EXPECT_EQ(DecodeProfileValue(stored), value) << name;
  }
}

// UTF-8 text, written with u8 literals: the cross build's literals are GBK, which cannot hold most of it.
std::string U8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

// Only ASCII blanks count at the ends: the full-width blank and the no-break space stay unescaped
// there. Escapes must also leave the bytes of neighbouring characters whole, as in " 김민준 ", where
// just the two outer blanks change.
TEST(EncodeProfileValueUtf8, EscapesAsTheGbkCodecDoesAroundUtf8Characters) {
  const StoredCase cases[] = {
      {"empty", "", ""},
      {"plain Chinese beyond GBK", U8(u8"刘䶮"), U8(u8"刘䶮")},
      {"a surrogate pair's character", U8(u8"𠀋一"), U8(u8"𠀋一")},
      {"emoji with a variation selector at the end", U8(u8"妈妈❤️"), U8(u8"妈妈❤️")},
      {"continuation byte before a backslash", U8(u8"é\\"), U8(u8"é\\")},
      {"continuation byte before a percent sequence", U8(u8"é%r"), U8(u8"é%%r")},
      {"continuation byte before a line break", U8(u8"é\n"), U8(u8"é%n")},
      {"blanks beside multi-byte characters", U8(u8" 김민준 "), U8(u8"%x20김민준%x20")},
      {"quotes around an emoji", U8(u8"\"🎸\""), U8(u8"%x22🎸%x22")},
      {"one quote before an emoji", U8(u8"'🎸"), U8(u8"'🎸")},
      {"full-width and no-break blanks stay", U8(u8"　Ā\u00A0"), U8(u8"　Ā\u00A0")},
      {"byte order mark at the start stays", U8(u8"\uFEFFx"), U8(u8"\uFEFFx")},
      {"controls and NUL", std::string("\xC3\x9F\0\x01\x1F", 5), "\xC3\x9F%x00%x01%x1F"},
      {"percent sequences typed", U8(u8"%x0A%%Außen"), U8(u8"%%x0A%%%%Außen")},
      {"an edge Ctrl-Z after a character", U8(u8"小\x1A"), U8(u8"小%x1A")},
  };
  for (const auto& c : cases) {
    // The table mixes plain and escaped rows, so the expected answer comes from the row itself:
    // plain exactly when both forms are equal.
    EXPECT_EQ(store::IsPlainProfileValueUtf8(c.value), c.value == c.stored) << c.name;
    EXPECT_EQ(store::EncodeProfileValueUtf8(c.value), c.stored) << c.name;
    EXPECT_EQ(store::DecodeProfileValueUtf8(c.stored), c.value) << c.name;
  }
}

// Each hex escape yields one byte, not one code point. "%xC3%x9F" therefore gives C3 and 9F, which
// together are ß, while the encoder writes that character as it is.
TEST(DecodeProfileValueUtf8, HexEscapesStandForUtf8Bytes) {
  const StoredCase cases[] = {
      {"a hand-written UTF-8 character", U8(u8"ß"), "%xC3%x9F"},
      {"unknown sequences stay", U8(u8"%a%x4%xG1Ā"), U8(u8"%a%x4%xG1Ā")},
      {"a lone percent after a character", U8(u8"䶮%"), U8(u8"䶮%")},
  };
  for (const auto& c : cases) EXPECT_EQ(store::DecodeProfileValueUtf8(c.stored), c.value) << c.name;
}

#ifdef _WIN32

// GBK text and its UTF-8 form, through code page 936.
std::string GbkToUtf8(std::string_view gbk) {
  // wchar_t is a 16-bit unit on Windows, so the units can be copied one by one, surrogates
  // included.
  const std::wstring w = base::TextToWide(gbk);
  return store::UnitsToUtf8(std::u16string(w.begin(), w.end()));
}
std::string Utf8ToGbk(std::string_view utf8) {
  // Ill-formed UTF-8 becomes a single U+FFFD here, so the helper always has text to convert and
  // the caller's comparison decides.
  const std::u16string u = store::Utf8ToUnits(utf8).value_or(u"\xFFFD");
  return base::WideToGbk(std::wstring(u.begin(), u.end()));
}
// Whole means that the trip through UTF-8 returns the very same bytes; a byte pair that is lost or
// mapped elsewhere on the way fails the comparison.
bool IsWholeGbk(const std::string& gbk) { return Utf8ToGbk(GbkToUtf8(gbk)) == gbk; }
// A stored form whose escapes stand for the same character in both encodings: none of 0x80 or above.
bool HasNoHighHexEscape(const std::string& stored) {
  // The first hex digit decides: "%x41" passes, "%xC3" does not. Such a byte is part of a
  // different character in each encoding, so the decoders cannot be compared on it. The scan
  // ignores doubling, so "%%xC3" is left out as well. Writing the bound as i + 2 keeps short
  // strings from wrapping the unsigned size.
  for (size_t i = 0; i + 2 < stored.size(); ++i)
    if (stored.compare(i, 2, "%x") == 0 && std::string_view("89ABCDEF").find(stored[i + 2]) != std::string::npos)
      return false;
  return true;
}

// For every value GBK holds whole, the UTF-8 codec's result is the GBK codec's result in UTF-8: a record
// moved from one kind to the other stores the same text.
void ExpectSameAsGbkCodec(const std::string& gbk, const std::string& what) {
  // A failed ASSERT returns from this helper only, so the caller's loop goes on with the next
  // value.
  ASSERT_TRUE(IsWholeGbk(gbk)) << what;
  const std::string utf8 = GbkToUtf8(gbk);
  EXPECT_EQ(Utf8ToGbk(store::EncodeProfileValueUtf8(utf8)), store::EncodeProfileValue(gbk)) << what;
  EXPECT_EQ(store::IsPlainProfileValueUtf8(utf8), store::IsPlainProfileValue(gbk)) << what;
  // Here the same text is taken as a stored form, which gives the decoders input that the encoders
  // would never produce.
  if (HasNoHighHexEscape(gbk)) {
    EXPECT_EQ(Utf8ToGbk(store::DecodeProfileValueUtf8(utf8)), store::DecodeProfileValue(gbk)) << what;
  }
}

TEST(EncodeProfileValueUtf8, GivesTheGbkCodecsResultForGbkText) {
  // 誠 and B1 5C are GBK characters whose second byte is 0x5C.
  const std::string trail5C = Utf8ToGbk(U8(u8"誠")) + "\xB1\x5C";
  // These two checks make sure that the rows and pieces built from trail5C really contain a
  // backslash as a second byte; otherwise they would pass without testing it.
  ASSERT_EQ(trail5C.size(), 4u);
  ASSERT_EQ(trail5C[1], '\\');
  std::vector<std::pair<std::string, std::string>> table = {
      {"empty", ""},
      {"Chinese", Utf8ToGbk(U8(u8"张三北京"))},
      {"escapes typed", "%r%n%x0A%x41%%"},
      {"percent beside breaks", "5%\n%"},
      {"CR LF, CR, LF", "a\r\nb\rc\n"},
      {"trail byte 0x5C", trail5C},
      {"trail byte 0x5C before breaks and escapes", trail5C + "\n" + trail5C + "%r" + trail5C + "\\"},
      {"profile syntax", "a=b[c];d=[e]"},
      {"quotes around", "\"a\""},
      {"single quotes around", "'" + trail5C + "'"},
      {"quote and blank", "\" '  x  ' \""},
      {"blanks at the ends", " \t" + trail5C + "\t "},
      {"full-width blanks at the ends", "\xA1\xA1x\xA1\xA1"},
      {"0x80 and 0xFF", "\x80\xFF"},
      {"Ctrl-Z at the ends", "\x1Ax\x1A"},
  };
  std::string every;
  for (int c = 0; c < 0x20; ++c) every += static_cast<char>(c);
  // Each control character is tried at both ends because the position matters: a tab is escaped at
  // the start of a value but kept inside one.
  for (int c = 0; c < 0x20; ++c) {
    // Building the string from a count and a character keeps the NUL, which a literal would drop.
    table.push_back({"control " + std::to_string(c) + " at the start", std::string(1, static_cast<char>(c)) + "x"});
    table.push_back({"control " + std::to_string(c) + " at the end", std::string("x") + static_cast<char>(c)});
  }
  table.push_back({"every control character", every});
  table.push_back({"every control character inside", "a" + every + "b"});
  std::string pairs;
  // These ranges give 126 lead bytes times 190 trail bytes, 23940 candidates; those that do not
  // survive the round trip are left out, since the helper asserts that its input does.
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
      if (trail != 0x7F && IsWholeGbk({static_cast<char>(lead), static_cast<char>(trail)})) {
        pairs += static_cast<char>(lead);
        pairs += static_cast<char>(trail);
      }
  table.push_back({"every double-byte character", pairs});
  for (const auto& [what, gbk] : table) ExpectSameAsGbkCodec(gbk, what);

  // Random values over the pieces the codec looks at.
  const std::string pieces[] = {"%", "r", "n", "x", "0", "A", "F", "g", "\r", "\n", "\t", " ", "\x1A", "\"",
                                "'", "=", "[", ";", "\\", std::string(1, '\0'), "\x01", "\x80", "\xFF",
                                "\xA1\xA1", trail5C.substr(0, 2), "\xD5\xC5"};
  std::mt19937 random(936);
  for (int round = 0; round < 20000; ++round) {
    std::string gbk;
    // Up to eight pieces are joined, and none gives the empty value. Neighbours can form
    // sequences, as "%", "x", "0", "A" make "%x0A". A new piece must keep the joined text whole
    // GBK, or the helper's first assertion fails.
    for (int i = random() % 9; i > 0; --i) gbk += pieces[random() % std::size(pieces)];
    ExpectSameAsGbkCodec(gbk, testing::PrintToString(gbk));
  }
}

#endif  // _WIN32

}  // namespace
