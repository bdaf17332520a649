// The one-read record reader against the system's profile reader (run under Wine): both over the same files,
// the store's own records and hand-edited or damaged ones. No case states what the reader should give: the
// system's GetPrivateProfileStringA decides, and the parser must give the same bytes.
#include "store/RecordText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "os/Files.h"
#include "os/Handle.h"
#include "os/RunDirectory.h"
#include "store/ContactStore.h"
#include "tests/unit/store/StoreTestTree.h"

namespace {

using store::kContactFields;

using store_test::RemoveTree;

// Where two texts first differ, short enough to read when they are 64 KB long.
std::string Difference(const std::string& want, const std::string& got) {
  // Has no answer of its own for equal texts: callers compare first and use this only as the
  // failure message. For equal texts i would reach the end and both brackets would be empty.
  size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  auto around = [i](const std::string& s) {
    std::string out;
    for (size_t j = i; j < s.size() && j < i + 12; ++j) {
      char hex[4];
      // The cast keeps bytes from 0x80 up at two digits; as negative values they would print as
      // FFFFFF.. and be cut to fit the buffer.
      snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(s[j]));
      out += hex;
    }
    return out;
  };
  return "sizes " + std::to_string(want.size()) + " / " + std::to_string(got.size()) + ", from byte " +
         std::to_string(i) + ": profile [" + around(want) + "] parser [" + around(got) + "]";
}

// What the system's reader gives for one field, with a buffer larger than any value the file can hold.
std::string ProfileValue(const std::string& path, const store::ContactField& f, size_t fileSize) {
  // A buffer that is too small would give a cut value whose only sign is the length n-1, and the
  // comparison would then blame the parser. For an empty file this still leaves 64 bytes, so the
  // reader always has room for its NUL.
  const DWORD n = static_cast<DWORD>(2 * fileSize + 64);
  std::string buffer(n, '\0');
  const DWORD got = GetPrivateProfileStringA(f.section, f.key, "", buffer.data(), n, path.c_str());
  // The returned count leaves out the closing NUL, so this drops the padding and keeps just the
  // value.
  buffer.resize(got);
  return buffer;
}

// The whole file, read while another handle may be writing it.
std::string SharedRead(const std::string& path) {
  // Sharing for writing matters: without it, this open would fail for as long as another handle
  // has write access to the file.
  const os::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // A file that can't be opened counts as size 0 and gives an empty text, and a failed read below
  // ends the same way. Callers can't tell either from an empty file.
  std::string bytes(file ? GetFileSize(file.Get(), nullptr) : 0, '\0');
  DWORD got = 0;
  if (!bytes.empty() && !ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
  bytes.resize(got);
  return bytes;
}

// GBK text in another encoding, as a hand-edited file might hold it.
std::u16string Units(const std::string& gbk) {
  // One unit for each byte is enough room: a single-byte character gives one unit and a
  // double-byte one gives one unit for its two bytes. The string is then cut to the count
  // returned, or to nothing if the conversion fails.
  std::u16string w(gbk.size(), u'\0');
  const int n = MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()),
                                    reinterpret_cast<wchar_t*>(w.data()), static_cast<int>(w.size()));
  // Code page 936 is GBK, so the Chinese literals in these tests must be compiled as GBK bytes for
  // the converted files to hold the same text.
  w.resize(n > 0 ? n : 0);
  return w;
}
std::string Utf8(const std::string& gbk) {
  const std::u16string w = Units(gbk);
  // A UTF-16 unit needs at most three bytes in UTF-8; a surrogate pair needs four, but for two
  // units.
  std::string out(w.size() * 3, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(w.data()),
                                    static_cast<int>(w.size()), out.data(), static_cast<int>(out.size()), nullptr,
                                    nullptr);
  out.resize(n > 0 ? n : 0);
  return out;
}
// Adds no byte order mark; the cases that want one put it in front themselves. The unit 0x4E2D is
// written as 2D 4E, or as 4E 2D when bigEndian is set.
std::string Utf16(const std::u16string& w, bool bigEndian) {
  std::string out;
  for (const char16_t c : w) {
    const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

// Fields are counted from 1 here and in Key, to match the numbers in the default values, while the
// table counts from 0: Section(2) reads kContactFields[1].
std::string Section(int field) { return std::string("[") + kContactFields[field - 1].section + "]"; }
std::string Key(int field) { return kContactFields[field - 1].key; }

// A record as the store writes one, with each field's line given (default "key=value<number>").
std::string Record(const std::array<std::string, 10>& lines = {}, const std::string& eol = "\r\n") {
  std::string text;
  for (int i = 1; i <= 10; ++i) {
    // An empty entry means the default line, so Record() gives ten good fields: the second is its
    // section header, then its key with "=值2". The eol text follows both the header and the line,
    // so an eol holding several breaks puts blank lines after each.
    const std::string& line = lines[i - 1];
    text += Section(i) + eol + (line.empty() ? Key(i) + "=值" + std::to_string(i) : line) + eol;
  }
  return text;
}
// Replaces one field's line and leaves the other nine at their defaults. The given text may hold
// line breaks of its own, which is how the cases below put comments, second keys or extra headers
// inside one section.
std::string RecordWithLine(int field, const std::string& line) {
  std::array<std::string, 10> lines;
  lines[field - 1] = line;
  return Record(lines);
}

// Each test gets a store root of its own beside the test program.
class RecordText : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = os::RunDirectory() + "\\recordtext-" + info->name() + "-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(store_test::MakeStoreRoot(root_));
    // CreateDirectoryA makes only the last folder of a path, so the data folder must already be
    // there from MakeStoreRoot.
    ASSERT_TRUE(CreateDirectoryA((root_ + "\\data\\联系人相片").c_str(), nullptr));
  }
  void TearDown() override {
    // The root is shared state of the store, not of this fixture, so it is reset before its
    // folders are removed and does not carry over to the next test.
    store::SetRootForTesting("");
    RemoveTree(root_);
  }

  // Both readers over the record of name: the raw values field by field, then the decoded ten against
  // ReadContactField.
  void ExpectSameAsProfile(const std::string& name, const std::string& what) {
    // Two layers are compared. The first sets the parser's raw values against the system's, still
    // escaped; the second goes through the store's own reading functions, with decoding. If only
    // the second fails, the parser gave the right values for the bytes this helper read, and the
    // difference lies in what surrounds it.
    const std::string path = store::ContactRecordPath(name);
    const std::string bytes = SharedRead(path);
    // The A reader gives its text in the system's code page, so the parser is told that page and
    // not a fixed one.
    const std::vector<std::string> parsed =
        store::StoredFieldValues(bytes, kContactFields, store::SystemProfileCodePage());
    // Guards the indexing below. A failed assertion leaves only this helper, so the calling test
    // goes on with its next case.
    ASSERT_EQ(parsed.size(), 10u);
    for (int i = 0; i < 10; ++i) {
      const std::string want = ProfileValue(path, kContactFields[i], bytes.size());
      // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both texts in full, and
      // some are 64 KB long.
      EXPECT_TRUE(parsed[i] == want) << what << ", field " << i + 1 << ": " << Difference(want, parsed[i]);
    }
    const std::array<std::string, 10> read = store::ReadContactFields(name);
    for (int i = 0; i < 10; ++i) {
      const std::string want = store::ReadContactField(name, kContactFields[i]);
      EXPECT_TRUE(read[i] == want) << what << ", decoded field " << i + 1 << ": " << Difference(want, read[i]);
    }
  }

  std::string root_;
};

TEST_F(RecordText, RecordsTheStoreWroteReadAsTheProfileReaderReadsThem) {
  // 33 bytes, the first of them NUL, so the value has to travel as a std::string with its length;
  // as a C string it would be empty.
  std::string controls;
  for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
  controls += '\x7F';
  // The literal is four bytes in GBK and 30,000 is a multiple of four, so the value ends on
  // exactly the limit, with no character cut in half.
  std::string chinese;
  while (chinese.size() < store::kMaxFieldBytes) chinese += "中文";
  const struct {
    const char* what;
    std::string value;
  } values[] = {
      {"empty", ""},
      {"plain", "北京市海淀区"},
      {"percent signs", "100% %% %"},
      {"codec sequences as typed", "%r%n%x41%%"},
      {"line breaks", "第一行\r\n第二行\n第三行\r"},
      {"every control character", controls},
      {"every control character inside", "a" + controls + "b"},
      {"30,000 bytes", std::string(store::kMaxFieldBytes, 'x')},
      {"30,000 bytes of Chinese", chinese},
      {"trail byte 0x5C", "\xD5\x5C\xB1\x5C"},
      {"trail byte 0x5C at the end", "a\xD5\x5C"},
      {"double quotes at the ends", "\"引号\""},
      {"single quotes at the ends", "'引号'"},
      {"one quote", "\""},
      {"mixed quotes", "\"a'"},
      {"blanks at the ends", "  空格\t"},
      {"full-width blanks at the ends", "\xA1\xA1全角\xA1\xA1"},
      {"Ctrl-Z at the end", "a\x1A"},
      {"a section line", "[个人信息2]"},
      {"a key line", "年龄=99"},
      {"0x80 and 0xFF", "\x80\xFF"},
  };
  int n = 0;
  for (const auto& v : values) {
    // The value in every field but the name, and in the name's field of a contact of its own name.
    std::array<std::string, 10> fields;
    // A fresh name for each value gives each its own record, so nothing from an earlier case can
    // be left in the file.
    const std::string name = "联系人" + std::to_string(n++);
    fields[0] = name;
    for (int i = 1; i < 10; ++i) fields[i] = v.value;
    const store::ContactWrite w = store::WriteContact(name, fields, {});
    if (!w.record) {
      // Only a value the system's writer itself cannot keep is refused (it is then no record to read).
      ADD_FAILURE() << v.what << ": not stored, error " << w.recordError;
      // With no record there is nothing to compare. The failure is already noted, and the
      // remaining values still get their turn.
      continue;
    }
    ExpectSameAsProfile(name, v.what);
  }
}

TEST_F(RecordText, HandEditedAndDamagedRecordsReadAsTheProfileReaderReadsThem) {
  const std::string record = Record();
  // Takes off the last two bytes, the CR LF that ends the tenth field's line.
  const std::string noBreak = record.substr(0, record.size() - 2);
  const std::string k2 = Key(2), s2 = Section(2);
  // 65,536 bytes and 70,000 bytes are both far above the store's own limit of 30,000, so such
  // lines can only come from outside it. They show whether the parser treats long lines and values
  // as the system does.
  std::string longLine(65536, 'x');
  std::string longChinese;
  while (longChinese.size() < 70000) longChinese += "长";
  std::string withNul = record;
  // 值 is two bytes in GBK, so the offset falls between it and the digit, and the second field's
  // value becomes 值, NUL, 后, 2. The inserted text is three bytes long: the NUL and the two bytes
  // of 后.
  withNul.insert(withNul.find("值2") + 2, std::string("\0后", 3));
  // Where the extra section goes is the point of several cases: put before the record it is the
  // first match, put after it the second. Texts holding a NUL are built with an explicit length,
  // such as 15 for the section header with its line break, and hex escapes followed by a digit are
  // split into two literals.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"an empty file", ""},
      {"nothing but blank lines", "\r\n \r\n\t\r\n"},
      {"a UTF-8 byte order mark", "\xEF\xBB\xBF" + Utf8(record)},
      {"a UTF-8 byte order mark before GBK text", "\xEF\xBB\xBF" + record},
      {"a UTF-8 byte order mark alone", "\xEF\xBB\xBF"},
      {"a UTF-16 byte order mark, little-endian", "\xFF\xFE" + Utf16(Units(record), false)},
      {"a UTF-16 byte order mark, big-endian", "\xFE\xFF" + Utf16(Units(record), true)},
      {"UTF-16 with an odd last byte", "\xFF\xFE" + Utf16(Units(record), false) + "x"},
      {"UTF-16 without a byte order mark", Utf16(Units(record), false)},
      {"UTF-16 with a lone surrogate", "\xFF\xFE" + Utf16(Units(s2 + "\r\n" + k2 + "=a"), false) + std::string("\x00\xD8", 2) +
                                           Utf16(u"b\r\n", false)},
      {"a UTF-16 byte order mark alone", "\xFF\xFE"},
      {"CR-only lines", Record({}, "\r")},
      {"LF-only lines", Record({}, "\n")},
      {"LF CR lines", Record({}, "\n\r")},
      {"CR CR LF lines", Record({}, "\r\r\n")},
      {"blank lines between", Record({}, "\r\n\r\n \r\n")},
      {"no final line break", noBreak},
      {"no final line break after an empty value", record + s2 + "\r\n" + k2 + "="},
      {"a duplicate section", record + s2 + "\r\n" + k2 + "=后来的\r\n"},
      {"a duplicate section before the record", s2 + "\r\n" + k2 + "=先来的\r\n" + record},
      {"the key only in the second of two sections", RecordWithLine(2, "别的=1") + s2 + "\r\n" + k2 + "=后来的\r\n"},
      {"a duplicate key", RecordWithLine(2, k2 + "=一\r\n" + k2 + "=二")},
      {"a duplicate key, the first without '='", RecordWithLine(2, k2 + "\r\n" + k2 + "=二")},
      {"spaces around '='", RecordWithLine(2, k2 + " = 30 ")},
      {"tabs around '='", RecordWithLine(2, "\t" + k2 + "\t=\t30\t")},
      {"two '='", RecordWithLine(2, k2 + "= = 30")},
      {"a blank inside the key", RecordWithLine(2, "年 龄=30")},
      {"no '='", RecordWithLine(2, k2)},
      {"an empty value", RecordWithLine(2, k2 + "=")},
      {"an empty key", RecordWithLine(2, "=30\r\n" + k2 + "=31")},
      {"double quotes", RecordWithLine(2, k2 + "=\"30\"")},
      {"single quotes", RecordWithLine(2, k2 + "='30'")},
      {"unpaired quotes", RecordWithLine(2, k2 + "=\"30'")},
      {"a quote alone", RecordWithLine(2, k2 + "=\"")},
      {"two quotes", RecordWithLine(2, k2 + "=\"\"")},
      {"quotes and blanks", RecordWithLine(2, k2 + "= \" 30 \" ")},
      {"quotes inside", RecordWithLine(2, k2 + "=\"a\"b\"")},
      {"a 64 KB value", RecordWithLine(5, Key(5) + "=" + longLine)},
      {"a 70,000-byte Chinese value", RecordWithLine(5, Key(5) + "=" + longChinese)},
      {"a 64 KB line before the key", RecordWithLine(5, longLine + "\r\n" + Key(5) + "=短")},
      {"a 64 KB section name", "[" + longLine + "]\r\n" + record},
      {"a section header without ']'", "[个人信息2\r\n" + k2 + "=没有括号\r\n" + record},
      {"a section header without ']' in place", RecordWithLine(1, Key(1) + "=甲\r\n[个人信息2\r\n" + k2 + "=9")},
      {"a section header with text after ']'", "[个人信息2] 注释\r\n" + k2 + "=后面有字\r\n" + record},
      {"a section header with two ']'", "[个人信息2]]\r\n" + k2 + "=两个\r\n" + record},
      {"a section header with blanks inside", "[ 个人信息2 ]\r\n" + k2 + "=有空格\r\n" + record},
      {"a section header after blanks", "  [个人信息2]  \r\n" + k2 + "=前面有空格\r\n" + record},
      {"an empty section name", "[]\r\n" + k2 + "=空\r\n" + record},
      {"a blank section name", "[  ]\r\n" + k2 + "=空\r\n" + record},
      {"a blank before ']'", "[个人信息2\t]\r\n" + k2 + "=有空格\r\n" + record},
      {"a key in another letter case", RecordWithLine(6, "腾讯qq=12345")},
      {"a key in mixed letter case", RecordWithLine(6, "腾讯Qq=12345")},
      {"a key in full-width letters", RecordWithLine(6, "腾讯ＱＱ=12345")},
      {"a comment line", RecordWithLine(2, "; 注释\r\n" + k2 + "=30")},
      {"a commented-out key", RecordWithLine(2, ";" + k2 + "=30")},
      {"a comment after the value", RecordWithLine(2, k2 + "=30 ; 注释")},
      {"a '#' line", RecordWithLine(2, "#" + k2 + "=30")},
      {"text before the first section", "随便写的\r\n" + k2 + "=前面\r\n" + record},
      {"a NUL inside a value", withNul},
      {"a NUL inside a key", RecordWithLine(2, k2 + std::string("\0x", 2) + "=30")},
      {"a NUL inside a section name", std::string("[个人信息2\0x]\r\n", 15) + k2 + "=有零\r\n" + record},
      {"a NUL line", std::string("\0\r\n", 3) + record},
      {"NUL bytes between lines", RecordWithLine(2, std::string("\0\0", 2) + k2 + "=30")},
      {"a lone lead byte before a line break", RecordWithLine(2, k2 + "=30\x81")},
      {"a lead byte before '='", RecordWithLine(2, k2 + "\x81=30")},
      {"0x80 and 0xFF", RecordWithLine(2, k2 + "=\x80\xFF")},
      {"a full-width blank around the value", RecordWithLine(2, k2 + "=\xA1\xA1" "30\xA1\xA1")},
      {"Ctrl-Z around the value", RecordWithLine(2, k2 + "=\x1A" "30\x1A")},
      {"a Ctrl-Z line", RecordWithLine(2, "\x1A\r\n" + k2 + "=30")},
      {"a vertical tab and form feed", RecordWithLine(2, "\v" + k2 + "\f=\v30\f")},
      {"non-breaking blanks", "\xEF\xBB\xBF" + Utf8(s2) + "\r\n" + Utf8(k2) + "=\xC2\xA0" "30\xE3\x80\x80\r\n"},
      {"invalid UTF-8", "\xEF\xBB\xBF" + Utf8(s2) + "\r\n" + Utf8(k2) + "=\xC3\x28\xFF\xE4\xB8\r\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "手改" + std::to_string(n++);
    // Written straight to the record's path, past WriteContact, which would escape the values and
    // lay out the lines itself. The length is passed along, so NUL bytes reach the file.
    ASSERT_TRUE(os::WriteFileBytes(store::ContactRecordPath(name), c.bytes.data(), c.bytes.size())) << c.what;
    ExpectSameAsProfile(name, c.what);
  }
}

TEST_F(RecordText, AMissingRecordOrAnUnusableNameReadsAsTenEmptyTexts) {
  // The first name is usable but has no record. The second holds a slash, which Windows takes as a
  // path separator, and the third is a reserved device name.
  for (const std::string name : {"没有这个人", "a/b", "CON"}) {
    const std::array<std::string, 10> read = store::ReadContactFields(name);
    // The test asks for agreement with the one-field reader, so a change to what that gives for
    // such names must be made in both.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(read[i], store::ReadContactField(name, kContactFields[i])) << name;
  }
}

TEST_F(RecordText, ARecordHeldOpenByAnotherProgramReadsAsTheProfileReaderReadsIt) {
  const std::string record = Record();
  // The holder asks for write access, so with FILE_SHARE_READ another program can open the file
  // only for reading, and only if it shares writing itself. With 0 every other open fails, and the
  // two readers must agree on that outcome too.
  const struct {
    const char* name;
    DWORD share;
  } holders[] = {{"共享写", FILE_SHARE_READ | FILE_SHARE_WRITE}, {"共享读", FILE_SHARE_READ}, {"不共享", 0}};
  for (const auto& h : holders) {
    const std::string path = store::ContactRecordPath(h.name);
    // Must come before the holder opens the file, since two of the three share modes would block
    // this write.
    ASSERT_TRUE(os::WriteFileBytes(path, record.data(), record.size()));
    const os::UniqueFile held(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, h.share, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Without the held handle the reads below would pass on an ordinary file and show nothing
    // about sharing. It stays open until the end of this round of the loop, so it covers both
    // readers.
    ASSERT_TRUE(held);
    const std::array<std::string, 10> read = store::ReadContactFields(h.name);
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(read[i], store::ReadContactField(h.name, kContactFields[i])) << h.name << " " << i + 1;
  }
}

}  // namespace
