// The Unicode (UTF-16LE) record: its bytes and refusals in both builds; under Wine, byte for byte against the
// file ten WritePrivateProfileStringW calls make from a byte order mark, its update in place by that writer,
// and its reading against GetPrivateProfileStringW, key by key, over written and hand-damaged files.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "store/RecordBytes.h"
#include "store/RecordText.h"
#include "store/UnicodeText.h"
#include "store/ValueCodec.h"

#ifdef _WIN32
#include <windows.h>

#include "base/Text.h"
#include "os/Files.h"
#include "os/RunDirectory.h"
#include "tests/unit/store/StoreTestTree.h"
#endif

namespace {

using store::NewUnicodeRecordBytes;
using store::RecordProblem;
using Values = std::array<std::string, 10>;

std::string U8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

// UTF-16LE bytes of units, as a file holds them.
std::string Le(std::u16string_view units) {
  // The low byte goes first, so U+4DAE becomes AE 4D, and a surrogate pair keeps its order:
  // U+2000B becomes 40 D8 0B DC. No byte order mark is added here; callers put "\xFF\xFE" in front
  // when they want a whole file.
  std::string out;
  for (const char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

// Short ASCII names keep the expected bytes countable by hand: "[s1]" with its line break is 6
// units and "k1=" is 3. The tenth field is one unit longer in both places, which the size sum in
// TakesTheLargestValuesWhole has to allow for.
const store::ContactField kLatinFields[10] = {
    {1, "s1", "k1"}, {2, "s2", "k2"}, {3, "s3", "k3"}, {4, "s4", "k4"},   {5, "s5", "k5"},
    {6, "s6", "k6"}, {7, "s7", "k7"}, {8, "s8", "k8"}, {9, "s9", "k9"}, {10, "s10", "k10"},
};

// i counts from 0, while the number stored in a field counts from 1. The other nine values stay
// empty, so a refusal can only come from the one given.
Values WithField(size_t i, std::string value) {
  Values v;
  v[i] = std::move(value);
  return v;
}

// A value of n characters, repeating c.
std::string Repeat(std::string_view c, size_t n) {
  // c is one whole character in UTF-8 and may take several bytes, so n counts characters, not
  // bytes or units: 15,000 times U+2000B is 60,000 bytes and 30,000 units.
  std::string s;
  s.reserve(c.size() * n);
  for (size_t i = 0; i < n; ++i) s += c;
  return s;
}

// An empty value still gets its section and key line. Line breaks become %r and %n inside the
// value, while a blank at the start and a quote at the end become %x20 and %x22, because the
// profile reader would otherwise strip them. The variation selector U+FE0F stays a unit of its
// own.
TEST(NewUnicodeRecordBytes, ByteOrderMarkThenOneSectionAndKeyLineEachInUtf16) {
  Values v;
  v[0] = U8(u8"刘䶮");
  v[1] = U8(u8"𠀋");
  v[4] = "a\r\nb";
  v[9] = U8(u8" ❤️\"");
  EXPECT_EQ(NewUnicodeRecordBytes(kLatinFields, v).bytes,
            "\xFF\xFE" + Le(u"[s1]\r\nk1=\u5218\u4DAE\r\n[s2]\r\nk2=\U0002000B\r\n[s3]\r\nk3=\r\n[s4]\r\nk4=\r\n"
                            u"[s5]\r\nk5=a%r%nb\r\n[s6]\r\nk6=\r\n[s7]\r\nk7=\r\n[s8]\r\nk8=\r\n[s9]\r\nk9=\r\n"
                            u"[s10]\r\nk10=%x20\u2764\uFE0F%x22\r\n"));
}

// Two kinds of refusal: NotWhole for bytes that are not well-formed UTF-8, and TooLong for a value
// over 30,000 units or whose stored form is over 32,000. A line break is one unit in the value but
// two when stored, so 27,999 + 2 * 2,001 makes 32,001.
TEST(NewUnicodeRecordBytes, RefusesWhatTheRecordWouldNotGiveBack) {
  const struct {
    const char* name;
    Values values;
    RecordProblem problem;
    size_t field;
  } cases[] = {
      {"GBK bytes", WithField(0, "\xD5\xC5\xC8\xFD"), RecordProblem::NotWhole, 0},
      {"a stray continuation byte", WithField(2, "a\x80"), RecordProblem::NotWhole, 2},
      {"a cut character at the end", WithField(9, "\xE5\x88"), RecordProblem::NotWhole, 9},
      {"an encoded lone surrogate", WithField(1, "\xED\xA0\x80"), RecordProblem::NotWhole, 1},
      {"an overlong form", WithField(1, "\xC0\xAF"), RecordProblem::NotWhole, 1},
      {"one unit over", WithField(0, std::string(store::kMaxFieldBytes + 1, 'a')), RecordProblem::TooLong, 0},
      {"one unit over in surrogate pairs", WithField(3, Repeat(U8(u8"𠀋"), 15000) + "a"), RecordProblem::TooLong, 3},
      // 27,999 characters and 2,001 line breaks: 30,000 units, stored in 32,001.
      {"stored form one unit over", WithField(0, Repeat(U8(u8"䶮"), store::kMaxFieldBytes - 2001) +
                                                     std::string(2001, '\n')),
       RecordProblem::TooLong, 0},
  };
  // A refusal must name the field by its index from 0 and give no bytes at all, so that a caller
  // cannot write half a record.
  for (const auto& c : cases) {
    const store::RecordBytes r = NewUnicodeRecordBytes(kLatinFields, c.values);
    EXPECT_EQ(r.problem, c.problem) << c.name;
    EXPECT_EQ(r.field, c.field) << c.name;
    EXPECT_EQ(r.bytes, "") << c.name;
    // Each case has just one non-empty value, the bad one, so the check on a single value must
    // refuse it as well. The two have to agree, or a value accepted beforehand could still fail
    // when the record is built.
    for (const std::string& v : c.values) {
      if (!v.empty()) {
        EXPECT_FALSE(store::FitsInUnicodeRecord(v)) << c.name;
      }
    }
  }
}

// Every GBK value the GBK record holds fits, though its UTF-8 is half as long again.
TEST(NewUnicodeRecordBytes, TakesTheLargestValuesWhole) {
  Values v;
  v[0] = Repeat(U8(u8"中"), store::kMaxFieldBytes);   // 90,000 bytes, 30,000 units
  v[1] = Repeat(U8(u8"䶮"), store::kMaxFieldBytes - 2000) + std::string(2000, '\n');  // stored in 32,000 units
  v[2] = Repeat(U8(u8"😀"), store::kMaxFieldBytes / 2);  // 30,000 units in pairs
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(store::FitsInUnicodeRecord(v[i])) << i;
  const store::RecordBytes r = NewUnicodeRecordBytes(kLatinFields, v);
  ASSERT_EQ(r.problem, RecordProblem::None);
  // Two bytes of mark, then two for each unit. A field costs 6 for its section line, 3 for "k1=",
  // its stored value and 2 for the line end. Fields 4 to 9 are empty at 11 units each, and the
  // tenth takes 7 + 4 + 2 = 13. That is 92,112 units, or 184,226 bytes.
  EXPECT_EQ(r.bytes.size(), 2 + 2 * ((6 + 3 + 30000 + 2) + (6 + 3 + 32000 + 2) + (6 + 3 + 30000 + 2) + 6 * 11 + 13));
}

#ifdef _WIN32

// For well-formed UTF-8 only: value() throws when the conversion gave nothing. wchar_t is 16 bits
// on Windows, so the units are copied one for one, surrogate pairs included.
std::wstring Wide(std::string_view utf8) {
  const std::u16string u = store::Utf8ToUnits(utf8).value();
  return std::wstring(u.begin(), u.end());
}
std::string Utf8(std::wstring_view w) { return store::UnitsToUtf8(std::u16string(w.begin(), w.end())); }
// What the profile reader gives, in UTF-8 by the system's own conversion.
std::string SystemUtf8(std::wstring_view w) {
  // WideCharToMultiByte fails on a length of 0, so empty text is answered before the call.
  if (w.empty()) return {};
  // The first call only measures and the second fills the string. With the length given
  // explicitly, a NUL inside the text is converted like any other unit and no terminator is added.
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}
std::string GbkToUtf8(std::string_view gbk) { return Utf8(base::TextToWide(gbk)); }
// The way to call functions that take the program's GBK text or path. Use it only for what GBK
// holds, since other characters do not survive the conversion.
std::string Utf8ToGbk(std::string_view utf8) { return base::WideToGbk(Wide(utf8)); }

// "equal" or where two byte strings first differ, with a few bytes of each from there.
std::string Difference(const std::string& want, const std::string& got) {
  // Values here run to 30,000 units, so a failed check prints this short line instead of both
  // texts.
  if (want == got) return "equal";
  size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  // When one string is the beginning of the other, i stops at the shorter one's end and its part
  // stays empty: "ab" against "abc" gives sizes 2/3, a first difference at 2, nothing for the
  // first and 63 for the second.
  auto hex = [&](const std::string& s) {
    std::string out;
    char b[4];
    for (size_t j = i; j < s.size() && j < i + 16; ++j) {
      // Two digits, a blank and the terminator fill b exactly. Without the cast to unsigned char a
      // byte such as 0xD5 would be sign-extended to FFFFFFD5 and cut to "FFF".
      snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(s[j]));
      out += b;
    }
    return out;
  };
  return "sizes " + std::to_string(want.size()) + "/" + std::to_string(got.size()) + ", first difference at " +
         std::to_string(i) + ": profile " + hex(want) + "| ours " + hex(got);
}

struct ValueSet {
  std::string name;
  Values values;
};

// Sets of ten UTF-8 values, each built into a record by the profile writer and by NewUnicodeRecordBytes.
std::vector<ValueSet> DifferentialSets() {
  // A set that lists fewer than ten values leaves the rest empty. Both
  // BuiltBytesEqualTheProfileWritersFile and ReaderGivesWhatTheProfileReaderGives run over these
  // sets, so a set added here is checked in writing and in reading.
  std::vector<ValueSet> sets = {
      {"all ten empty", {}},
      {"CJK extension A", {U8(u8"刘䶮"), "30", U8(u8"男")}},
      {"a surrogate pair", {U8(u8"𠀋一"), U8(u8"𠀋"), U8(u8"一𠀋"), U8(u8"𠀋\n𠀋"), U8(u8" 𠀋 ")}},
      {"a variation selector", {U8(u8"妈妈❤️"), U8(u8"❤️"), U8(u8"\uFE0F"), U8(u8"❤️ ")}},
      {"Korean and Latin", {U8(u8"김민준"), U8(u8"KMS Außenstelle"), U8(u8"Ā小"), U8(u8"Tom 🎸"), U8(u8"ñ©™")}},
      {"emoji", {U8(u8"😀"), U8(u8"👨‍👩‍👧"), U8(u8"🇨🇳"), U8(u8"\"😀\""), U8(u8"'🎸'"), U8(u8"🎸%")}},
      {"codec escapes",
       {U8(u8"䶮\r\nb"), U8(u8"100%䶮"), "%r%n%x0A%%", U8(u8"  𠀋  "), U8(u8"\"a\""), "'a'",
        std::string("a\0b", 3), U8(u8"䶮\x1A"), "\t", U8(u8"5%\n%䶮")}},
      {"profile syntax inside values",
       {U8(u8"a=b䶮"), "=", "[", U8(u8"[个人信息1]"), U8(u8";注释"), "a;b", U8(u8"k=v\r\n[s]\r\nk=䶮"), "]", "==",
        U8(u8"[x]=𠀋")}},
      {"blanks the reader does not cut",
       {U8(u8"　䶮　"), U8(u8"\u00A0x\u00A0"), U8(u8"\u2028x\u2029"), U8(u8"\u0085x\u0085"), U8(u8"\uFEFFx\uFEFF"),
        U8(u8"\u2003x\u3000"), U8(u8"\u200Bx\u200B")}},
      {"noncharacters and the last code point",
       {U8(u8"\uFFFF"), U8(u8"\uFFFE"), U8(u8"\uFFFD"), U8(u8"\U0010FFFF"), U8(u8"\uE000")}},
      {"GBK text beside others",
       {U8(u8"张三"), "30", U8(u8"女"), U8(u8"同学"), U8(u8"誠弢\\"), "12345", "100000", "010-1234",
        U8(u8"北京市海淀区"), U8(u8"无䶮")}},
      {"latin-1 and 0x80", {U8(u8"\u0080"), U8(u8"\u00FF"), U8(u8"€"), U8(u8"\u00A9\u00AE")}},
  };
  // 30,000 units: Latin, Chinese beyond GBK, pairs, the most line breaks that fit, blanks at both ends.
  sets.push_back({"largest values",
                  {std::string(store::kMaxFieldBytes, 'a'), Repeat(U8(u8"䶮"), store::kMaxFieldBytes),
                   Repeat(U8(u8"𠀋"), store::kMaxFieldBytes / 2),
                   Repeat(U8(u8"䶮"), store::kMaxFieldBytes - 2000) + std::string(2000, '\n'),
                   " " + Repeat(U8(u8"＝"), store::kMaxFieldBytes - 2) + " "}});
  // Carriage return and line feed are left out of inside, and escaped takes them along with the
  // other control characters. NUL is in neither, as the loop starts at 1; the codec escapes set
  // has it.
  std::string inside = U8(u8"䶮"), escaped = "\n";
  for (int c = 1; c < 0x20; ++c) {
    if (c != '\r' && c != '\n') inside += static_cast<char>(c);
    escaped += static_cast<char>(c);
  }
  sets.push_back({"control characters inside", {inside + "b", escaped, std::string(1, '\x1F') + inside}});
  // The 31 control characters are dealt out ten to a set, one a field: 1 to 10, 11 to 20, 21 to
  // 30, and 31 alone in the fourth set. Each stands at both ends of its value, where the profile
  // reader may trim it.
  for (int c = 1; c < 0x20; c += 10) {
    ValueSet s{"control characters " + std::to_string(c) + " at the ends", {}};
    for (int i = 0; i < 10 && c + i < 0x20; ++i)
      s.values[i] = std::string(1, static_cast<char>(c + i)) + U8(u8"䶮") + std::string(1, static_cast<char>(c + i));
    sets.push_back(s);
  }
  return sets;
}

// A folder of this test's own beside the test program; paths to it in UTF-8 for our functions.
class UnicodeRecordFiles : public ::testing::Test {
 protected:
  // The test's name and the process id keep tests and parallel runs out of each other's folders.
  // The tree is removed first because an earlier process with the same id may have left one, and
  // CreateDirectoryA would then fail.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = os::RunDirectory() + "\\unicoderecord-" + info->name() + "-" + std::to_string(GetCurrentProcessId());
    store_test::RemoveTree(dir_);
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
    dirUtf8_ = GbkToUtf8(dir_);
  }
  // The list may name files that were never created; DeleteFileW just fails on those. RemoveTree
  // then takes the folder with what is left in it.
  void TearDown() override {
    for (const std::wstring& f : unicodeFiles_) DeleteFileW(f.c_str());
    store_test::RemoveTree(dir_);
  }
  // A file's path in UTF-8, new for each call so that no profile cache holds an earlier file of that name.
  std::string File(const std::string& utf8Name) {
    // This only joins and remembers the path; it neither creates the file nor makes the name
    // unique. Tests that need many files put a running number in the name, and must go on doing
    // so. utf8Name has to be well-formed UTF-8, or Wide throws.
    const std::string path = dirUtf8_ + "\\" + utf8Name;
    unicodeFiles_.push_back(Wide(path));
    return path;
  }
  // The record the profile writer makes from a file holding only the byte order mark: one write a field.
  std::string ProfileBuilt(const std::string& path, const Values& values) {
    const std::wstring p = Wide(path);
    // The mark has to be in the file before the first profile write: WritePrivateProfileStringW
    // keeps a file with a UTF-16 mark in UTF-16, but creates a missing one in the ANSI code page.
    // This path goes through GBK, so the name must be one GBK holds.
    EXPECT_TRUE(os::WriteFileBytes(Utf8ToGbk(path), "\xFF\xFE", 2));
    const auto fields = store::ContactFieldsUtf8();
    // The writer appends each section it does not find, so the order of these calls is the order
    // of sections in the file and must stay that of the fields.
    for (size_t i = 0; i < 10; ++i) {
      // The value is escaped first, as the store does, or blanks and quotes at its ends would be
      // lost in reading. An empty value is passed as an empty string, not as a null pointer, which
      // would delete the key.
      const std::wstring stored = Wide(store::EncodeProfileValueUtf8(values[i]));
      EXPECT_TRUE(WritePrivateProfileStringW(Wide(fields[i].section).c_str(), Wide(fields[i].key).c_str(),
                                             stored.c_str(), p.c_str()));
    }
    return ReadAll(path);
  }
  // A file that cannot be opened gives the same empty string as an empty file, so an empty result
  // alone does not prove that the file is there.
  static std::string ReadAll(const std::string& pathUtf8) {
    FILE* f = _wfopen(Wide(pathUtf8).c_str(), L"rb");
    std::string bytes;
    if (!f) return bytes;
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    fclose(f);
    return bytes;
  }
  static bool WriteAll(const std::string& pathUtf8, const std::string& bytes) {
    FILE* f = _wfopen(Wide(pathUtf8).c_str(), L"wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The bytes may still be in the stream's buffer until it is closed, so a failing fclose counts
    // as a failed write too.
    return fclose(f) == 0 && ok;
  }

  // The same folder twice: dir_ in the program's GBK text for the A functions and RemoveTree,
  // dirUtf8_ for the store functions that take UTF-8 paths.
  std::string dir_, dirUtf8_;
  std::vector<std::wstring> unicodeFiles_;
};

// Each set is checked in three steps: the bytes built in memory against the profile writer's file,
// the file the store writes against the same, and then that file read back by both readers.
TEST_F(UnicodeRecordFiles, BuiltBytesEqualTheProfileWritersFile) {
  int n = 0;
  for (const ValueSet& set : DifferentialSets()) {
    const std::string profile = ProfileBuilt(File("profile" + std::to_string(n) + ".ini"), set.values);
    const store::RecordBytes built = NewUnicodeRecordBytes(store::ContactFieldsUtf8(), set.values);
    ASSERT_EQ(built.problem, RecordProblem::None) << set.name;
    EXPECT_EQ(Difference(profile, built.bytes), "equal") << set.name;

    const std::string path = File("written" + std::to_string(n) + ".ini");
    // Starts at 1 so that the 0 expected below can only have been set by the call.
    unsigned long error = 1;
    EXPECT_TRUE(store::WriteNewUnicodeRecordFile(path, set.values, &error)) << set.name;
    EXPECT_EQ(error, 0u) << set.name;
    EXPECT_EQ(Difference(profile, ReadAll(path)), "equal") << set.name;

    // And it reads back whole, by our reader and by the system's.
    Values read;
    EXPECT_TRUE(store::ReadRecordFileUtf8(path, &read, &error)) << set.name;
    const auto fields = store::ContactFieldsUtf8();
    for (size_t i = 0; i < 10; ++i) {
      // EXPECT_TRUE on the comparison, not EXPECT_EQ, keeps values of up to 30,000 units out of
      // the failure message.
      EXPECT_TRUE(read[i] == set.values[i]) << set.name << ", field " << i + 1;
      // Twice the stored limit leaves the system's reader room for the longest value, which it
      // would otherwise cut to the buffer. It returns the count without the terminator, so the
      // resize below leaves the value alone.
      std::wstring buffer(2 * store::kMaxStoredUnits, L'\0');
      const DWORD got = GetPrivateProfileStringW(Wide(fields[i].section).c_str(), Wide(fields[i].key).c_str(),
                                                 L"", buffer.data(), buffer.size(), Wide(path).c_str());
      buffer.resize(got);
      // The system gives the stored form with its escapes still in it, such as a%r%nb, so it is
      // decoded before the comparison.
      EXPECT_TRUE(store::DecodeProfileValueUtf8(SystemUtf8(buffer)) == set.values[i]) << set.name << ", field " << i + 1;
    }
    ++n;
  }
}

// Later changes go through the system's writer field by field: it keeps the file UTF-16 and every other line
// as it was, so the file is then exactly the new record of the changed values.
TEST_F(UnicodeRecordFiles, ProfileWriterUpdatesTheRecordInPlaceInUtf16) {
  const Values values = {U8(u8"刘䶮"), "30", U8(u8"男"), U8(u8"同学"), U8(u8"妈妈❤️\r\n"), "12345", "100000",
                         "010-1234", U8(u8"𠀋一"), U8(u8"KMS Außenstelle")};
  const auto fields = store::ContactFieldsUtf8();
  const struct {
    const char* what;
    size_t field;
    std::string value;
    bool wide;  // through WritePrivateProfileStringW, else the A form with GBK
  } changes[] = {
      {"a longer value", 1, U8(u8"三十岁 🎂"), true},
      {"an emptied value", 4, "", true},
      {"the last field", 9, U8(u8"김민준"), true},
      {"the first field, shorter", 0, U8(u8"刘"), true},
      {"a GBK value through the ANSI writer", 3, U8(u8"同事"), false},
  };
  int n = 0;
  for (const auto& c : changes) {
    // A new file for each change, so that every case starts from the same ten values and a
    // difference belongs to that change alone.
    const std::string path = File("update" + std::to_string(n++) + ".ini");
    unsigned long error = 0;
    ASSERT_TRUE(store::WriteNewUnicodeRecordFile(path, values, &error)) << error;
    if (c.wide) {
      ASSERT_TRUE(WritePrivateProfileStringW(Wide(fields[c.field].section).c_str(), Wide(fields[c.field].key).c_str(),
                                             Wide(store::EncodeProfileValueUtf8(c.value)).c_str(), Wide(path).c_str()));
    } else {
      // The A form takes section, key, value and path all in the ANSI code page. The value goes in
      // without the codec, which does for this one because it has nothing to escape; a case with
      // blanks or quotes at its ends would need encoding.
      ASSERT_TRUE(WritePrivateProfileStringA(store::kContactFields[c.field].section, store::kContactFields[c.field].key,
                                             Utf8ToGbk(c.value).c_str(), Utf8ToGbk(path).c_str()));
    }
    Values changed = values;
    changed[c.field] = c.value;
    EXPECT_EQ(Difference(NewUnicodeRecordBytes(fields, changed).bytes, ReadAll(path)), "equal") << c.what;
  }
}

// The ANSI reader converts a Unicode record's values to the ANSI code page: what GBK lacks comes back as '?'.
// Unicode records are read with the W reader or ReadRecordFileUtf8 only.
TEST_F(UnicodeRecordFiles, AnsiReaderLosesWhatGbkLacks) {
  const std::string path = File("ansi.ini");
  const Values values = {U8(u8"刘䶮"), U8(u8"𠀋一"), U8(u8"妈妈❤️"), U8(u8"김민준"), U8(u8"KMS Außenstelle")};
  unsigned long error = 0;
  ASSERT_TRUE(store::WriteNewUnicodeRecordFile(path, values, &error)) << error;
  // One '?' for each UTF-16 unit lost, not for each character: the surrogate pair of U+2000B gives
  // two, and so does the heart with its variation selector, while the three Korean syllables give
  // three. The fields after the fifth are empty and not looked at.
  const char* const want[] = {"\xC1\xF5?", "??\xD2\xBB", "\xC2\xE8\xC2\xE8??", "???", "KMS Au?enstelle"};
  for (size_t i = 0; i < std::size(want); ++i) {
    char buffer[256] = {};
    GetPrivateProfileStringA(store::kContactFields[i].section, store::kContactFields[i].key, "", buffer,
                             sizeof buffer, Utf8ToGbk(path).c_str());
    EXPECT_EQ(std::string(buffer), want[i]) << i;
  }
}

// The writer is for new records only: with a file already at the path it must fail with
// ERROR_FILE_EXISTS and leave the bytes alone. The name holds a character GBK lacks, so this also
// shows that the path is not taken through GBK.
TEST_F(UnicodeRecordFiles, WriterLeavesAnExistingFileAsItWas) {
  const std::string path = File(U8(u8"刘䶮.ini"));
  ASSERT_TRUE(WriteAll(path, "[x]\r\ny=1\r\n"));
  const Values values = WithField(0, U8(u8"刘䶮"));
  unsigned long error = 0;
  EXPECT_FALSE(store::WriteNewUnicodeRecordFile(path, values, &error));
  EXPECT_EQ(error, static_cast<unsigned long>(ERROR_FILE_EXISTS));
  EXPECT_EQ(ReadAll(path), "[x]\r\ny=1\r\n");
}

// The two refusals of a value come out as different errors: ERROR_INVALID_DATA for one too long,
// ERROR_WRITE_FAULT for one that is not well-formed UTF-8. In both, as with a missing folder, no
// file may be left at the path.
TEST_F(UnicodeRecordFiles, WriterFailuresCreateNothing) {
  const struct {
    const char* name;
    Values values;
    std::string file;
    unsigned long error;
  } cases[] = {
      {"value too long", WithField(0, std::string(store::kMaxFieldBytes + 1, 'a')), "long.ini", ERROR_INVALID_DATA},
      {"value not well-formed", WithField(5, "a\xD5\xC5"), "gbk.ini", ERROR_WRITE_FAULT},
      {"missing folder", WithField(0, "a"), U8(u8"没有\\䶮.ini"), ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    const std::string path = File(c.file);
    unsigned long error = 0;
    EXPECT_FALSE(store::WriteNewUnicodeRecordFile(path, c.values, &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(GetFileAttributesW(Wide(path).c_str()), INVALID_FILE_ATTRIBUTES) << c.name;
  }
  const Values empty;
  unsigned long error = 0;
  // The lone byte 0xA9 is not UTF-8, so this path is joined by hand: File would pass it to Wide,
  // which throws.
  EXPECT_FALSE(store::WriteNewUnicodeRecordFile(dirUtf8_ + "\\\xA9.ini", empty, &error));
  EXPECT_EQ(error, static_cast<unsigned long>(ERROR_NO_UNICODE_TRANSLATION));
}

// The reader against GetPrivateProfileStringW: the system decides what every field of every file reads as.
TEST_F(UnicodeRecordFiles, ReaderGivesWhatTheProfileReaderGives) {
  const auto fields = store::ContactFieldsUtf8();
  // In these helpers f counts from 1 like the section names, hence the f - 1 into the arrays.
  auto section = [&](int f) { return Wide(std::string("[") + fields[f - 1].section + "]"); };
  auto key = [&](int f) { return Wide(fields[f - 1].key); };
  // A record's text with each field's line given (default "key=值<number>䶮").
  auto record = [&](std::array<std::wstring, 10> lines, const std::wstring& eol = L"\r\n") {
    std::wstring text;
    for (int i = 1; i <= 10; ++i) {
      const std::wstring& line = lines[i - 1];
      // An empty entry asks for the default line, so a test cannot use it to leave a field's line
      // out.
      text += section(i) + eol + (line.empty() ? key(i) + L"=值" + std::to_wstring(i) + L"\u4DAE" : line) + eol;
    }
    return text;
  };
  // The line may hold line breaks of its own; that is how the duplicate key, the comment line and
  // the value cut by a break put several lines into one section.
  auto withLine = [&](int f, const std::wstring& line) {
    std::array<std::wstring, 10> lines;
    lines[f - 1] = line;
    return record(lines);
  };
  auto le = [](const std::wstring& w) { return "\xFF\xFE" + Le(std::u16string(w.begin(), w.end())); };
  // The same units with the high byte first, after the mark FE FF.
  auto be = [](const std::wstring& w) {
    std::string out = "\xFE\xFF";
    for (const wchar_t u : w) {
      out += static_cast<char>(u >> 8);
      out += static_cast<char>(u & 0xFF);
    }
    return out;
  };
  const std::wstring r = record({});
  const std::wstring k2 = key(2), s2 = section(2);
  const std::string gbkRecord = NewRecordBytes(store::kContactFields, Values{"\xD5\xC5\xC8\xFD", "30", " a "}).bytes;

  // No case states what it should read as; the loop below asks the system. The cuts fall on odd
  // offsets: 41 bytes are the mark, 19 whole units and half of the next. The first section takes 9
  // + 8 units, so the half unit is the third of the second section's line, inside its name.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"an empty file", ""},
      {"a byte order mark alone", "\xFF\xFE"},
      {"the record", le(r)},
      {"big-endian", be(r)},
      {"big-endian mark before little-endian text", "\xFE\xFF" + le(r).substr(2)},
      {"little-endian mark before big-endian text", "\xFF\xFE" + be(r).substr(2)},
      {"no byte order mark", le(r).substr(2)},
      {"CR-only lines", le(record({}, L"\r"))},
      {"LF-only lines", le(record({}, L"\n"))},
      {"LF CR lines", le(record({}, L"\n\r"))},
      {"U+2028 and U+0085 as line ends", le(record({}, L"\u2028")) + le(record({}, L"\u0085")).substr(2)},
      {"no final line break", le(r.substr(0, r.size() - 2))},
      {"cut in the middle of a section name's unit", le(r).substr(0, 41)},
      {"cut in the middle of a key's unit", le(r).substr(0, 2 + 2 * r.rfind(key(10)) + 1)},
      {"an odd byte after the record", le(r) + "x"},
      {"a duplicate key", le(withLine(2, k2 + L"=一\r\n" + k2 + L"=二"))},
      {"a duplicate section", le(r + s2 + L"\r\n" + k2 + L"=后来的\r\n")},
      {"a duplicate section first", le(s2 + L"\r\n" + k2 + L"=先来的䶮\r\n" + r)},
      {"blanks around '='", le(withLine(2, L"\t" + k2 + L" = \t30 "))},
      {"quotes", le(withLine(2, k2 + L"=\"𠀋\"") + withLine(3, key(3) + L"='a\"").substr(0))},
      {"full-width and no-break blanks around", le(withLine(2, k2 + L"=\u3000\u00A030\u00A0\u3000"))},
      {"a lone high surrogate at the end", le(withLine(2, k2 + L"=a\xD840"))},
      {"a lone low surrogate", le(withLine(2, k2 + L"=\xDC0B" L"b"))},
      {"a reversed pair", le(withLine(2, k2 + L"=\xDC0B\xD840"))},
      {"a surrogate cut by a line break", le(withLine(2, k2 + L"=\xD840\r\n\xDC0B"))},
      {"a NUL unit in a value", le(withLine(2, k2 + std::wstring(L"=a\0b", 4)))},
      {"a NUL unit in a key", le(withLine(2, k2 + std::wstring(L"\0x=30", 5)))},
      {"a byte order mark inside", le(withLine(2, L"\uFEFF" + k2 + L"=\uFEFF30"))},
      {"a key in full-width letters", le(withLine(6, L"腾讯ＱＱ=12345"))},
      {"a key in another letter case", le(withLine(6, L"腾讯qq=12345"))},
      {"hex escapes of UTF-8 bytes", le(withLine(2, k2 + L"=%xE4%xB6%xAE%r%n%x20"))},
      {"a hex escape of half a character", le(withLine(2, k2 + L"=%xE4"))},
      {"a comment line", le(withLine(2, L";" + k2 + L"=1\r\n" + k2 + L"=2"))},
      {"a UTF-8 byte order mark", "\xEF\xBB\xBF" + Utf8(r)},
      {"a GBK record", gbkRecord},
      {"a GBK record with a stray lead byte", gbkRecord.substr(0, gbkRecord.size() - 2) + "\x81\r\n"},
      {"a GBK record with 0x80 and 0xFF", NewRecordBytes(store::kContactFields, Values{"\x80\xFF"}).bytes},
  };
  // Far more than the 30,000 units the writer accepts, so only a file changed by other means holds
  // such a line. The reader must still give it whole.
  std::string longValue;
  while (longValue.size() < 200000) longValue += U8(u8"䶮𠀋");
  cases.push_back({"a 100,000-unit line", le(withLine(5, key(5) + L"=" + Wide(longValue)))});
  for (const ValueSet& set : DifferentialSets())
    cases.push_back({"written: " + set.name, NewUnicodeRecordBytes(fields, set.values).bytes});

  int n = 0;
  for (const auto& [what, bytes] : cases) {
    const std::string path = File("read" + std::to_string(n++) + ".ini");
    ASSERT_TRUE(WriteAll(path, bytes)) << what;
    Values read;
    unsigned long error = 1;
    // Damage to the content is no failure: even the empty file has to be read with success and
    // error 0, with its fields then judged one by one.
    ASSERT_TRUE(store::ReadRecordFileUtf8(path, &read, &error)) << what;
    EXPECT_EQ(error, 0u);
    for (size_t i = 0; i < 10; ++i) {
      // A byte of the file gives at most one unit, so the file's size in units is enough for a
      // value from it, and the extra 64 leave room for the terminator when the file is empty.
      std::wstring buffer(bytes.size() + 64, L'\0');
      const DWORD got = GetPrivateProfileStringW(Wide(fields[i].section).c_str(), Wide(fields[i].key).c_str(),
                                                 L"", buffer.data(), buffer.size(), Wide(path).c_str());
      buffer.resize(got);
      // The system's own conversion comes first, so a lone surrogate is expected as whatever the
      // system makes of it in UTF-8. The store's decoding is then applied to both sides alike.
      const std::string want = store::DecodeProfileValueUtf8(SystemUtf8(buffer));
      EXPECT_TRUE(read[i] == want) << what << ", field " << i + 1 << ": " << Difference(want, read[i]);
    }
  }
}

// A file cut inside a value's last unit: Wine's reader takes the odd byte with whatever byte lies after the
// file's bytes in its memory (a few file sizes in ten give a high byte other than zero), so no reader can agree
// with it. Ours leaves the half unit out, as it leaves out an odd byte anywhere.
TEST_F(UnicodeRecordFiles, ReaderLeavesOutAHalfUnitAtTheEnd) {
  const auto fields = store::ContactFieldsUtf8();
  std::u16string text = u"[";
  text += *store::Utf8ToUnits(fields[0].section);
  text += u"]\r\n";
  text += *store::Utf8ToUnits(fields[0].key);
  text += u"=\u5218\u4DAE";
  const std::string path = File("half.ini");
  // One byte short of the text: the file ends 18 52 AE, the whole unit U+5218 and the low byte of
  // U+4DAE without its 4D. The field must read as the first character alone.
  ASSERT_TRUE(WriteAll(path, "\xFF\xFE" + Le(text).substr(0, 2 * text.size() - 1)));
  Values read;
  unsigned long error = 1;
  ASSERT_TRUE(store::ReadRecordFileUtf8(path, &read, &error));
  EXPECT_EQ(read[0], U8(u8"刘"));
}

// A GBK record reads as the UTF-8 of what the store's GBK reader gives.
TEST_F(UnicodeRecordFiles, ReaderGivesGbkRecordsInUtf8) {
  // Among these are a literal "%r" that must not come back as a carriage return, a two-byte
  // character whose second byte is the ASCII backslash, bytes 0x80 and 0xFF, and a value of the
  // full 30,000 bytes.
  const Values values = {"\xD5\xC5\xC8\xFD", " 30 ", "\"\xC4\xD0\"", "a\r\nb", "100%r", "\xD5\x5C", "", "\x80\xFF",
                         "x\x1A", std::string(store::kMaxFieldBytes, 'q')};
  const std::string path = File(U8(u8"张三.ini"));
  unsigned long error = 0;
  // The GBK writer takes its path in the program's text and the reader below takes UTF-8. Both
  // reach the same file because GBK holds this name.
  ASSERT_TRUE(store::WriteNewRecordFile(Utf8ToGbk(path), values, &error)) << error;
  Values read;
  ASSERT_TRUE(store::ReadRecordFileUtf8(path, &read, &error)) << error;
  for (size_t i = 0; i < 10; ++i) EXPECT_TRUE(read[i] == GbkToUtf8(values[i])) << i;
}

TEST_F(UnicodeRecordFiles, ReaderFailuresGiveTenEmptyTexts) {
  const std::string missing = File(U8(u8"没有这个人䶮.ini"));
  const std::string folder = dirUtf8_;
  const struct {
    const char* what;
    std::string path;
    unsigned long error;
  } cases[] = {
      {"a missing file", missing, ERROR_FILE_NOT_FOUND},
      {"a missing folder", dirUtf8_ + U8(u8"\\没有\\a.ini"), ERROR_PATH_NOT_FOUND},
      {"a path not well-formed", dirUtf8_ + "\\\xA9.ini", ERROR_NO_UNICODE_TRANSLATION},
  };
  for (const auto& c : cases) {
    Values read;
    // Old text in all ten places shows that the reader clears them itself on failure, so a caller
    // that reuses its array never sees another contact's values.
    read.fill("old");
    unsigned long error = 0;
    EXPECT_FALSE(store::ReadRecordFileUtf8(c.path, &read, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    for (const std::string& v : read) EXPECT_EQ(v, "") << c.what;
  }
}

#endif  // _WIN32

}  // namespace
