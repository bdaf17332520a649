// The bytes of a new record built at once: their layout and refusals in both builds; under Wine, byte for byte
// against the file that ten WritePrivateProfileStringA calls make from nothing, and the writer of such files.
#include "store/RecordBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "store/ValueCodec.h"

#ifdef _WIN32
#include <windows.h>

#include "os/Files.h"
#include "os/RunDirectory.h"
#endif

namespace {

using store::NewRecordBytes;
using store::RecordProblem;
using Values = std::array<std::string, 10>;

// GBK bytes are spelt out so that both builds see the same text: "\xD5\xC5\xC8\xFD" is 张三, "\xD5\x5C" a
// double-byte character whose second byte is 0x5C.
const store::ContactField kLatinFields[10] = {
    {1, "s1", "k1"}, {2, "s2", "k2"}, {3, "s3", "k3"}, {4, "s4", "k4"},   {5, "s5", "k5"},
    {6, "s6", "k6"}, {7, "s7", "k7"}, {8, "s8", "k8"}, {9, "s9", "k9"}, {10, "s10", "k10"},
};

// Fills only the field at index 0. The other nine stay empty, which the builder accepts, so a
// refusal seen through this helper can only come from the first value.
Values WithFirst(std::string first) {
  Values v;
  v[0] = std::move(first);
  return v;
}

// The six values left empty still get their section and key lines, so every record has all ten.
// The expected text also shows the escapes at work: the line break in field 5 becomes %r%n, and
// the edge blank and quote of field 10 become %x20 and %x22.
TEST(NewRecordBytes, OneSectionAndKeyLineEachWithTheStoredForm) {
  Values v;
  v[0] = "\xD5\xC5\xC8\xFD";
  v[1] = "30";
  v[4] = "a\r\nb";
  v[9] = " x\"";
  EXPECT_EQ(NewRecordBytes(kLatinFields, v).bytes,
            "[s1]\r\nk1=\xD5\xC5\xC8\xFD\r\n[s2]\r\nk2=30\r\n[s3]\r\nk3=\r\n[s4]\r\nk4=\r\n"
            "[s5]\r\nk5=a%r%nb\r\n[s6]\r\nk6=\r\n[s7]\r\nk7=\r\n[s8]\r\nk8=\r\n[s9]\r\nk9=\r\n"
            "[s10]\r\nk10=%x20x%x22\r\n");
}

// Covers both kinds of refusal. NotWhole is about the bytes: a lead byte with no valid trail byte
// after it. TooLong has two limits, one on the raw value (30,000 bytes) and one on its stored form
// (32,000 units), and a value within the first can still break the second.
TEST(NewRecordBytes, RefusesWhatTheProfileWriterWouldNotKeep) {
  const struct {
    const char* name;
    Values values;
    RecordProblem problem;
    size_t field;
  } cases[] = {
      {"lone lead byte at the end", WithFirst("a\x81"), RecordProblem::NotWhole, 0},
      {"lead byte before a digit", WithFirst("\x81" "0"), RecordProblem::NotWhole, 0},
      {"lead byte before 0x7F", WithFirst("\xB0\x7F"), RecordProblem::NotWhole, 0},
      {"lead byte before 0xFF", WithFirst("\xB0\xFF"), RecordProblem::NotWhole, 0},
      {"lead byte before an escaped line break", WithFirst("\xB0\n"), RecordProblem::NotWhole, 0},
      {"one byte over the size", WithFirst(std::string(store::kMaxFieldBytes + 1, 'a')), RecordProblem::TooLong,
       0},
      // 27,999 letters and 2,001 line breaks: 30,000 bytes, 32,001 stored units.
      {"stored form one unit over",
       WithFirst(std::string(store::kMaxFieldBytes - 2001, 'a') + std::string(2001, '\n')),
       RecordProblem::TooLong, 0},
  };
  // A refusal must also leave the bytes empty, so that no caller can write part of a record by
  // mistake.
  for (const auto& c : cases) {
    const store::RecordBytes r = NewRecordBytes(kLatinFields, c.values);
    EXPECT_EQ(r.problem, c.problem) << c.name;
    EXPECT_EQ(r.field, c.field) << c.name;
    EXPECT_EQ(r.bytes, "") << c.name;
  }
}

// Two fields are bad in different ways, at indexes 3 and 7. The earlier one is reported whatever
// its kind, and once it is mended the later one shows up. The reported field is a zero-based index
// into the table.
TEST(NewRecordBytes, FirstRefusedFieldInTableOrderIsNamed) {
  Values v;
  v[3] = "\x81";
  v[7] = std::string(store::kMaxFieldBytes + 1, 'a');
  const store::RecordBytes r = NewRecordBytes(kLatinFields, v);
  EXPECT_EQ(r.problem, RecordProblem::NotWhole);
  EXPECT_EQ(r.field, 3u);
  v[3] = "ok";
  EXPECT_EQ(NewRecordBytes(kLatinFields, v).problem, RecordProblem::TooLong);
  EXPECT_EQ(NewRecordBytes(kLatinFields, v).field, 7u);
}

TEST(NewRecordBytes, TakesTheLargestValuesWhole) {
  Values v;
  v[0] = std::string(store::kMaxFieldBytes, 'a');
  // 28,000 letters take one unit each and 2,000 line breaks two each (%n): 28,000 + 4,000 =
  // 32,000. One more line break in place of a letter would be refused, as the test above shows.
  v[1] = std::string(store::kMaxFieldBytes - 2000, 'a') + std::string(2000, '\n');  // 32,000 units exactly
  const store::RecordBytes r = NewRecordBytes(kLatinFields, v);
  ASSERT_EQ(r.problem, RecordProblem::None);
  // For each of the first two fields: 6 for "[s1]" and its line break, 3 for "k1=", the stored
  // value, and 2 for the closing break. The seven empty fields take 6 + 3 + 2 = 11 each. The tenth
  // takes 13, because "s10" and "k10" are each one byte longer.
  EXPECT_EQ(r.bytes.size(), (6 + 3 + 30000 + 2) + (6 + 3 + 32000 + 2) + 7 * 11 + 13);
}

#ifdef _WIN32

std::string Text(const base::Bytes& b) { return std::string(b.begin(), b.end()); }

// "equal" or where two byte strings first differ, with a few bytes of each from there.
std::string Difference(const std::string& want, const std::string& got) {
  // A fixed word for equality lets the tests compare this function's result with "equal", so a
  // failure prints a short note and not two whole records.
  if (want == got) return "equal";
  // Stops at the end of the shorter string. If one string is the start of the other, i is the
  // shorter length and that side's hex comes out empty.
  size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  auto hex = [&](const std::string& s) {
    std::string out;
    char b[4];
    for (size_t j = i; j < s.size() && j < i + 16; ++j) {
      // Without the cast a byte such as 0xD5 would be a negative int where char is signed and
      // print as FFFFFFD5, cut to fit the four-byte buffer. Two digits, a blank and the NUL fill
      // it exactly.
      snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(s[j]));
      out += b;
    }
    return out;
  };
  return "sizes " + std::to_string(want.size()) + "/" + std::to_string(got.size()) + ", first difference at " +
         std::to_string(i) + ": profile " + hex(want) + "| built " + hex(got);
}

// Every whole double-byte GBK character whose lead byte lies in [first, last].
std::string EveryPair(unsigned first, unsigned last) {
  // Each lead byte gives 190 characters: trail bytes 0x40 to 0xFE without 0x7F. The caller splits
  // the leads into two halves of 63, each 63 * 190 * 2 = 23,940 bytes, because all 126 in one
  // value would pass the 30,000-byte limit.
  std::string s;
  for (unsigned lead = first; lead <= last; ++lead)
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
      if (trail != 0x7F) {
        s += static_cast<char>(lead);
        s += static_cast<char>(trail);
      }
  return s;
}

struct ValueSet {
  std::string name;
  Values values;
};

// Sets of ten values, each built into a record from nothing by the profile writer and by NewRecordBytes.
std::vector<ValueSet> DifferentialSets() {
  // Sets with fewer than ten values leave the rest empty. Some literals are split, or spell a
  // digit as \x31, because a hex escape would otherwise swallow a following hex digit. The value
  // holding a NUL is given its length, or it would end at the NUL.
  std::vector<ValueSet> sets = {
      {"all ten empty", {}},
      {"ordinary contact",
       {"\xD5\xC5\xC8\xFD", "30", "\xC4\xD0", "\xCD\xAC\xD1\xA7", "\xC0\xCF\xD3\xD1", "12345", "100000",
        "010-1234", "\xB1\xB1\xBE\xA9", "\xCE\xDE"}},
      {"codec escapes",
       {"a\r\nb", "100%", "%r%n%x0A%%", "  x  ", "\"a\"", "'a'", std::string("a\0b", 3), "x\x1A", "\t",
        "5%\n%"}},
      {"profile syntax inside values",
       {"a=b", "=", "[", "[\xB8\xF6\xC8\xCB\xD0\xC5\xCF\xA2\x31]", ";comment", "a;b", "k=v\r\n[s]\r\nk=w", "]",
        "==", "[x]=y"}},
      {"blanks and quotes at the ends",
       {" a", "a ", "\"a", "a\"", "'a\"", "\"", "''", "\" \"", "a\t", "\"a' "}},
      {"GBK trail byte 0x5C",
       {"\xD5\x5C", "\xD5\x5C\xB1\x5C", "C:\\\xD5\x5C\\", "\xD5\x5C\n", " \xD5\x5C", "\\", "\\\\", "\xD5\x5C%",
        "a\xD5\x5C", "\xD5\x5C\"\xD5\x5C"}},
      {"single bytes 0x80 and 0xFF", {"\x80", "\xFF", "a\x80" "b\xFF" "c", "\x80\xFF", "\xFF\x80", "\xA1\xA1\x80",
                                      "\x7F", "~\x7F", "\x80\n", "\xFF "}},
      {"every double-byte character", {EveryPair(0x81, 0xBF), EveryPair(0xC0, 0xFE)}},
  };
  // 30,000-byte values: Latin, Chinese, the most line breaks that fit, and blanks at both ends.
  sets.push_back({"largest values",
                  {std::string(store::kMaxFieldBytes, 'a'), [] {
                     // Two bytes a step towards an even limit, so the loop ends on exactly 30,000
                     // bytes and not one over.
                     std::string s;
                     while (s.size() < store::kMaxFieldBytes) s += "\xD5\xC5";
                     return s;
                   }(),
                   std::string(store::kMaxFieldBytes - 2000, 'a') + std::string(2000, '\n'),
                   " " + std::string(store::kMaxFieldBytes - 2, '=') + " "}});
  // Every control character at both ends of a plain value, inside it, and escaped beside a line break.
  std::string inside = "a", escaped = "\n";
  // CR and LF are kept out of the first string so that it needs no escape for a line break. The
  // second starts with one, so its control characters are tested in a value that does.
  for (int c = 1; c < 0x20; ++c) {
    if (c != '\r' && c != '\n') inside += static_cast<char>(c);
    escaped += static_cast<char>(c);
  }
  // The first value has letters at both ends, while the third begins and ends with 0x1F.
  sets.push_back({"control characters inside", {inside + "b", escaped, std::string(1, '\x1F') + inside}});
  // Ten characters a set, one for each field: the sets start at 1, 11, 21 and 31. The last holds
  // only 0x1F, which is why the inner loop has a second bound.
  for (int c = 1; c < 0x20; c += 10) {
    ValueSet s{"control characters " + std::to_string(c) + " at the ends", {}};
    for (int i = 0; i < 10 && c + i < 0x20; ++i)
      s.values[i] = std::string(1, static_cast<char>(c + i)) + "x" + std::string(1, static_cast<char>(c + i));
    sets.push_back(s);
  }
  return sets;
}

// A folder of this test's own beside the test program.
class RecordFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = os::RunDirectory() + "\\recordbytes-" + info->name() + "-" + std::to_string(GetCurrentProcessId());
    // Creation fails if the folder is already there, so a passing assertion means the test starts
    // with no old files. The profile writer would add to an old file and the new-file writer would
    // refuse it.
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
  }
  void TearDown() override {
    // RemoveDirectoryA removes only an empty folder, so the files go first. Names that were handed
    // out but have no file just fail to delete.
    for (const std::string& f : made_) DeleteFileA(f.c_str());
    RemoveDirectoryA(dir_.c_str());
  }
  // Only names the file and notes it for TearDown; nothing is created. The path is returned by
  // value, so a later push_back that moves the vector's strings does no harm.
  std::string File(const std::string& name) {
    made_.push_back(dir_ + "\\" + name);
    return made_.back();
  }
  // The record the profile writer makes from nothing, as WriteContact makes it: one write a field.
  std::string ProfileBuilt(const std::string& path, const Values& values) {
    for (size_t i = 0; i < 10; ++i) {
      // The profile writer knows nothing of the escaped form, so the value is encoded here, while
      // NewRecordBytes takes the plain values and encodes them itself.
      const std::string stored = store::EncodeProfileValue(values[i]);
      EXPECT_TRUE(WritePrivateProfileStringA(store::kContactFields[i].section, store::kContactFields[i].key,
                                             stored.c_str(), path.c_str()));
    }
    return Text(os::ReadFileBytes(path));
  }

  std::string dir_;
  std::vector<std::string> made_;
};

TEST_F(RecordFiles, BuiltBytesEqualTheProfileWritersFile) {
  // Numbers the files so that each set starts from nothing, as both writers need.
  int n = 0;
  for (const ValueSet& set : DifferentialSets()) {
    const std::string profile = ProfileBuilt(File("profile" + std::to_string(n) + ".ini"), set.values);
    const store::RecordBytes built = NewRecordBytes(store::kContactFields, set.values);
    ASSERT_EQ(built.problem, RecordProblem::None) << set.name;
    EXPECT_EQ(Difference(profile, built.bytes), "equal") << set.name;

    const std::string path = File("written" + std::to_string(n) + ".ini");
    // Starts at a non-zero value so that the check for 0 proves the writer sets it on success.
    unsigned long error = 1;
    EXPECT_TRUE(store::WriteNewRecordFile(path, set.values, &error)) << set.name;
    EXPECT_EQ(error, 0u) << set.name;
    EXPECT_EQ(Difference(profile, Text(os::ReadFileBytes(path))), "equal") << set.name;
    ++n;
  }
}

// A value that is not whole GBK comes back from the profile writer changed, so WriteContact's read-back
// refuses it too.
TEST_F(RecordFiles, RefusedValuesDoNotComeBackFromTheProfileWriter) {
  // In the last value the first two bytes pair up and the third is left alone, so an odd run of
  // lead bytes is refused as well.
  const char* const values[] = {"a\x81", "\x81" "0", "\x81 ", "\xB0\x7F", "\xB0\xFF", "\xB0\n", "\x81\x81\x81"};
  int n = 0;
  for (const char* value : values) {
    const std::string path = File("refused" + std::to_string(n++) + ".ini");
    EXPECT_EQ(NewRecordBytes(store::kContactFields, WithFirst(value)).problem, RecordProblem::NotWhole) << value;
    const std::string stored = store::EncodeProfileValue(value);
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", stored.c_str(), path.c_str()));
    char back[64] = {};
    GetPrivateProfileStringA("s", "k", "", back, sizeof back, path.c_str());
    EXPECT_NE(store::DecodeProfileValue(back), value);
  }
}

TEST_F(RecordFiles, WriterLeavesAnExistingFileAsItWas) {
  const std::string path = File("there.ini");
  // The value written below is a good one, so the refusal can only come from this file being
  // there.
  ASSERT_TRUE(os::WriteFileBytes(path, "[x]\r\ny=1\r\n", 10));
  unsigned long error = 0;
  EXPECT_FALSE(store::WriteNewRecordFile(path, WithFirst("\xD5\xC5\xC8\xFD"), &error));
  EXPECT_EQ(error, static_cast<unsigned long>(ERROR_FILE_EXISTS));
  EXPECT_EQ(Text(os::ReadFileBytes(path)), "[x]\r\ny=1\r\n");
}

TEST_F(RecordFiles, WriterFailuresCreateNothing) {
  // The first two cases fail while the record is being built, each kind of refusal with its own
  // error code. The third has a good value and fails on the path.
  const struct {
    const char* name;
    Values values;
    const char* file;
    unsigned long error;
  } cases[] = {
      {"value too long", WithFirst(std::string(store::kMaxFieldBytes + 1, 'a')), "long.ini", ERROR_INVALID_DATA},
      {"value not whole", WithFirst("a\x81"), "stray.ini", ERROR_WRITE_FAULT},
      {"missing folder", WithFirst("a"), "missing\\a.ini", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    const std::string path = File(c.file);
    unsigned long error = 0;
    EXPECT_FALSE(store::WriteNewRecordFile(path, c.values, &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << c.name;
  }
}

// What the store reads from a record so written is what was given, escapes and all.
TEST_F(RecordFiles, StoreReadsTheWrittenRecordBack) {
  const std::string root = dir_ + "\\root";
  const std::string data = root + "\\data", records = data + "\\联系人资料";
  // Parents first, since CreateDirectoryA makes one level at a time.
  for (const std::string& d : {root, data, records}) ASSERT_TRUE(CreateDirectoryA(d.c_str(), nullptr));
  store::SetRootForTesting(root);
  // The first value is the contact's name, the same text that picks the record's path and is
  // passed to the reads below.
  const Values values = {"张三", " 30 ", "\"男\"", "a\r\nb", "100%r", std::string(store::kMaxFieldBytes, 'q'),
                         "\xD5\x5C", "", "\x80\xFF", "x\x1A"};
  unsigned long error = 0;
  const std::string path = store::ContactRecordPath("张三");
  EXPECT_TRUE(store::WriteNewRecordFile(path, values, &error)) << error;
  for (size_t i = 0; i < 10; ++i)
    EXPECT_EQ(store::ReadContactField("张三", store::kContactFields[i]), values[i]) << i;
  store::SetRootForTesting("");
  DeleteFileA(path.c_str());
  // Children first. These folders are not in made_, so they must be gone before TearDown tries to
  // remove dir_, which has to be empty by then.
  for (const std::string& d : {records, data, root}) RemoveDirectoryA(d.c_str());
}

#endif  // _WIN32

}  // namespace
