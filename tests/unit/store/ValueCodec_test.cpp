#include "store/ValueCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using store::DecodeProfileValue;
using store::EncodeProfileValue;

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
    EXPECT_TRUE(store::IsPlainProfileValue(c.value)) << c.name;
    EXPECT_EQ(EncodeProfileValue(c.value), c.stored) << c.name;
    EXPECT_EQ(DecodeProfileValue(c.stored), c.value) << c.name;
  }
}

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
    EXPECT_EQ(stored.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << name;
    EXPECT_EQ(DecodeProfileValue(stored), value) << name;
  }
}

}  // namespace
