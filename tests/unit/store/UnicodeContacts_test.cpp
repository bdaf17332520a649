// Contacts with characters GBK lacks, through the store's operations under Wine: their UTF-16 records and
// Unicode file names, a record changing kind with the lines added to it by hand, and the path-length refusal.
// Names and values are written here in UTF-8 (u8"") or UTF-16 (u"") literals, which the GBK execution
// character set leaves alone, and made the program's texts with base::Utf8ToText.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "os/Handle.h"
#include "os/RunDirectory.h"
#include "store/ContactListing.h"
#include "store/ContactStore.h"
#include "store/RecordBytes.h"
#include "store/RecordText.h"
#include "tests/unit/store/StoreTestTree.h"

namespace {

using Values = std::array<std::string, 10>;

std::string U8(std::u8string_view s) { return std::string(s.begin(), s.end()); }
std::string Text(std::u8string_view utf8) { return base::Utf8ToText(U8(utf8)); }
std::wstring Wide(std::u16string_view units) { return std::wstring(units.begin(), units.end()); }

// UTF-16LE bytes of units after the byte-order mark, as a Unicode record holds them.
std::string UnicodeFile(std::u16string_view units) {
  std::string out = "\xFF\xFE";
  for (const char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

// A file's bytes and a folder's file names, through the W functions, independent of the store's own.
std::string FileBytes(const std::wstring& path) {
  std::string bytes;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return bytes;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  fclose(f);
  return bytes;
}

bool PutBytes(const std::wstring& path, const std::string& bytes) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

std::vector<std::wstring> FileNames(const std::wstring& dir) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  os::UniqueFind find(FindFirstFileW((dir + L"\\*").c_str(), &data));
  if (!find) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find.Get(), &data));
  std::sort(names.begin(), names.end());
  return names;
}

// A root of the test's own beside the test program, holding the two data folders.
class UnicodeContacts : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = os::RunDirectory() + "\\unicode-" + info->name() + "-" + std::to_string(GetCurrentProcessId());
    store_test::RemoveTree(root_);
    for (const std::string& dir : {root_, root_ + "\\data", RecordFolderText(), PhotoFolderText()})
      ASSERT_TRUE(CreateDirectoryW(base::TextToWide(dir).c_str(), nullptr)) << dir;
    store::SetRootForTesting(root_);
  }
  void TearDown() override {
    store::SetRootForTesting("");
    store_test::RemoveTree(root_);
  }

  std::string RecordFolderText() const { return root_ + "\\data\\联系人资料"; }
  std::string PhotoFolderText() const { return root_ + "\\data\\联系人相片"; }
  std::wstring RecordFolder() const { return base::TextToWide(RecordFolderText()); }
  std::wstring PhotoFolder() const { return base::TextToWide(PhotoFolderText()); }
  std::wstring RecordFile(std::u16string_view name) const { return RecordFolder() + L"\\" + Wide(name) + L".ini"; }

  std::string root_;
};

Values Utf8Of(const Values& values) {
  Values utf8;
  for (size_t i = 0; i < values.size(); ++i) utf8[i] = base::TextToUtf8(values[i]);
  return utf8;
}

TEST_F(UnicodeContacts, NamesGbkLacksAreStoredReadListedAndDeletedUnderTheirOwnFileNames) {
  const struct {
    std::u8string_view utf8;
    std::u16string_view units;
  } names[] = {
      {u8"刘䶮", u"刘䶮"},
      {u8"𠀋一", u"𠀋一"},
      {u8"妈妈❤️", u"妈妈❤️"},
      {u8"김민준", u"김민준"},
      {u8"KMS Außenstelle", u"KMS Außenstelle"},
      {u8"Ā小", u"Ā小"},
  };
  for (const auto& n : names) {
    const std::string name = Text(n.utf8);
    SCOPED_TRACE(U8(n.utf8));
    ASSERT_EQ(store::CheckContactName(name), store::NameProblem::None);
    // Characters GBK lacks in several fields, GBK and an escaped line break in others.
    Values values;
    values[0] = name;
    values[2] = "女";
    values[4] = name + "\r\n" + Text(u8"𠀋 ❤️ ß");
    values[9] = Text(u8" 䶮 ");
    const std::string photo = "\xFF\xD8" + U8(n.utf8);
    const store::ContactWrite done = store::WriteContact(name, values, base::Bytes(photo.begin(), photo.end()));
    ASSERT_TRUE(done.record) << done.recordError;
    ASSERT_TRUE(done.photo) << done.photoError;

    const std::wstring file = Wide(n.units);
    EXPECT_EQ(FileNames(RecordFolder()), std::vector<std::wstring>{file + L".ini"});
    EXPECT_EQ(FileNames(PhotoFolder()), std::vector<std::wstring>{file + L".jpg"});
    EXPECT_EQ(FileBytes(RecordFile(n.units)),
              store::NewUnicodeRecordBytes(store::ContactFieldsUtf8(), Utf8Of(values)).bytes);
    EXPECT_EQ(FileBytes(PhotoFolder() + L"\\" + file + L".jpg"), photo);

    for (size_t i = 0; i < values.size(); ++i)
      EXPECT_EQ(store::ReadContactField(name, store::kContactFields[i]), values[i]) << "field " << i + 1;
    EXPECT_EQ(store::ReadContactFields(name), values);
    const base::Bytes read = store::ReadContactPhoto(name);
    EXPECT_EQ(std::string(read.begin(), read.end()), photo);
    EXPECT_EQ(store::ListContactNames(), std::vector<std::string>{name});
    EXPECT_TRUE(store::ContactExists(name));

    const store::Deletion deleted = store::DeleteContactRecord(name);
    EXPECT_TRUE(deleted.record);
    EXPECT_TRUE(deleted.photo);
    EXPECT_EQ(FileNames(RecordFolder()), std::vector<std::wstring>{});
    EXPECT_EQ(FileNames(PhotoFolder()), std::vector<std::wstring>{});
    EXPECT_FALSE(store::ContactExists(name));
  }
}

// The record's text, section by section, with the hand-added section after the ten; in UTF-16 for either
// kind's expected bytes.
std::u16string RecordText(std::u16string_view other, std::u16string_view added) {
  return std::u16string(u"[个人信息1]\r\n姓名=张三\r\n[个人信息2]\r\n年龄=30\r\n[个人信息3]\r\n性别=\r\n"
                        u"[个人信息4]\r\n关系=\r\n[个人信息5]\r\n备注=\r\n[个人信息6]\r\n腾讯QQ=\r\n"
                        u"[个人信息7]\r\n邮政编码=\r\n[个人信息8]\r\n联系电话=\r\n[个人信息9]\r\n家庭地址=\r\n"
                        u"[个人信息10]\r\n其他=") +
         std::u16string(other) + u"\r\n" + std::u16string(added);
}

// The GBK bytes of units that GBK holds, as code page 936 gives them.
std::string Gbk(std::u16string_view units) { return base::WideToGbk(Wide(units)); }

TEST_F(UnicodeContacts, ARecordChangingKindIsRewrittenWholeWithTheLinesAddedByHand) {
  const std::string name = "张三";
  auto write = [&](std::u8string_view other) {
    Values values;
    values[0] = name;
    values[1] = "30";
    values[9] = Text(other);
    const store::ContactWrite done = store::WriteContact(name, values, {});
    EXPECT_TRUE(done.record) << done.recordError;
    return values;
  };
  const std::wstring record = RecordFile(u"张三");
  const std::u16string added = u"[自加]\r\n键=值\r\n";

  write(u8"同事");
  ASSERT_TRUE(PutBytes(record, FileBytes(record) + Gbk(added)));
  ASSERT_EQ(FileBytes(record), Gbk(RecordText(u"同事", added)));

  // GBK to UTF-16: every line of the GBK text, decoded by code page 936, then the new values. (Characters GBK
  // lacks stay out of the checks' own arguments, which the compiler also spells in GBK.)
  Values values = write(u8"刘䶮的同事");
  const std::string unicode = UnicodeFile(RecordText(u"刘䶮的同事", added));
  EXPECT_EQ(FileBytes(record), unicode);
  EXPECT_EQ(store::ReadContactFields(name), values);
  EXPECT_EQ(store::ReadContactField(name, store::kContactFields[9]), values[9]);

  // And back to GBK, byte for byte what the profile functions make of the GBK record.
  values = write(u8"老同事");
  EXPECT_EQ(FileBytes(record), Gbk(RecordText(u"老同事", added)));
  EXPECT_EQ(store::ReadContactFields(name), values);
}

TEST_F(UnicodeContacts, ARecordWhoseAddedLinesHoldWhatGbkLacksStaysUtf16) {
  const std::string name = "张三";
  Values values;
  values[0] = name;
  values[1] = "30";
  values[9] = Text(u8"𠀋");
  ASSERT_TRUE(store::WriteContact(name, values, {}).record);
  const std::wstring record = RecordFile(u"张三");
  const std::u16string added = u"[自加]\r\n键=䶮 and 𠀋\r\n";
  ASSERT_TRUE(PutBytes(record, FileBytes(record) + UnicodeFile(added).substr(2)));

  // All ten values GBK now, but a GBK record would turn the added line into '?': it stays UTF-16.
  values[9] = "无";
  const store::ContactWrite done = store::WriteContact(name, values, {});
  ASSERT_TRUE(done.record) << done.recordError;
  EXPECT_EQ(FileBytes(record), UnicodeFile(RecordText(u"无", added)));
  EXPECT_EQ(store::ReadContactFields(name), values);
  EXPECT_EQ(store::ReadContactField(name, store::kContactFields[9]), "无");
}

// A new contact's write cut short between its moves, completed at the next start: the journal's paths (the
// program's text) name the files GBK cannot.
TEST_F(UnicodeContacts, AWriteCutShortIsCompletedAtTheNextStartUnderItsOwnFileNames) {
  const std::string name = Text(u8"刘䶮"), dead = "99999999";
  Values values;
  values[0] = name;
  values[9] = Text(u8"𠀋");
  const std::string record = store::NewUnicodeRecordBytes(store::ContactFieldsUtf8(), Utf8Of(values)).bytes;
  const std::string saving = root_ + "\\data\\保存中";
  ASSERT_TRUE(CreateDirectoryW(base::TextToWide(saving).c_str(), nullptr));
  const std::string recordTmp = saving + "\\联系人资料." + dead + ".tmp", photoTmp = saving + "\\联系人相片." + dead + ".tmp";
  ASSERT_TRUE(PutBytes(base::TextToWide(recordTmp), record));
  ASSERT_TRUE(PutBytes(base::TextToWide(photoTmp), "photo"));
  // Nothing moved yet: the new record first, with the identity a journal of a new record has.
  const std::string journal = recordTmp + "\r\n" + store::ContactRecordPath(name) + "\r\n" + photoTmp + "\r\n" +
                              store::ContactPhotoPath(name) + "\r\n1 2 3\r\n";
  ASSERT_TRUE(PutBytes(base::TextToWide(root_ + "\\data\\保存中的联系人." + dead + ".txt"), journal));

  store::RemoveStaleTemporaryFiles();
  const std::wstring file = L"刘䶮";
  EXPECT_EQ(FileNames(RecordFolder()), std::vector<std::wstring>{file + L".ini"});
  EXPECT_EQ(FileNames(PhotoFolder()), std::vector<std::wstring>{file + L".jpg"});
  EXPECT_EQ(FileBytes(RecordFolder() + L"\\" + file + L".ini"), record);
  EXPECT_EQ(store::ReadContactFields(name), values);
  EXPECT_EQ(FileNames(base::TextToWide(root_ + "\\data")),
            (std::vector<std::wstring>{L"保存中", L"联系人相片", L"联系人资料"}))
      << "the journal removed";
  EXPECT_EQ(FileNames(base::TextToWide(saving)), std::vector<std::wstring>{});
}

// The limits of the record a contact's values need: a UTF-16 record counts units, so a value of 15,000
// characters beyond the Basic Multilingual Plane fits (30,000 units, though 60,000 bytes of program text),
// and one more does not.
TEST_F(UnicodeContacts, AUnicodeContactsValuesKeepTheUnicodeRecordsLimits) {
  std::string fits, over;
  for (size_t i = 0; i < store::kMaxFieldBytes / 2; ++i) fits += Text(u8"𠀋");
  over = fits + Text(u8"𠀋");
  Values values;
  values[0] = "张三";
  values[9] = over;
  const store::ContactWrite refused = store::WriteContact("张三", values, {});
  EXPECT_FALSE(refused.record);
  EXPECT_EQ(refused.recordError, static_cast<unsigned long>(ERROR_INVALID_DATA));
  EXPECT_EQ(FileNames(RecordFolder()), std::vector<std::wstring>{});
  values[9] = fits;
  ASSERT_TRUE(store::WriteContact("张三", values, {}).record);
  EXPECT_EQ(store::ReadContactField("张三", store::kContactFields[9]), fits);
  // The same on a stored record, through the profile writer.
  values[9] = over;
  EXPECT_EQ(store::WriteContact("张三", values, {}).recordError, static_cast<unsigned long>(ERROR_INVALID_DATA));
  EXPECT_EQ(store::ReadContactField("张三", store::kContactFields[9]), fits);
}

// Windows' W functions take a path of MAX_PATH - 1 units without a "\\?\" prefix; a character beyond the
// Basic Multilingual Plane counts two, its program text four bytes.
TEST_F(UnicodeContacts, APathOverMaxPathUnitsIsRefusedAndNothingWritten) {
  const size_t folder = base::TextToWide(store::ContactRecordPath("")).size() - 4;  // "...\联系人资料\"
  ASSERT_GT(MAX_PATH - 1 - 4, folder + 2) << "a run directory this long leaves no room for a name";
  const size_t letters = MAX_PATH - 1 - 4 - folder - 2;  // with 𠀋, the longest path that fits
  const std::string longest = std::string(letters, 'a') + Text(u8"𠀋");
  const std::string over = std::string(letters + 1, 'a') + Text(u8"𠀋");
  ASSERT_EQ(base::TextToWide(store::ContactRecordPath(longest)).size(), static_cast<size_t>(MAX_PATH - 1));

  const store::ContactWrite refused = store::WriteContact(over, Values{over}, {});
  EXPECT_FALSE(refused.record);
  EXPECT_FALSE(refused.photo);
  EXPECT_EQ(refused.recordError, static_cast<unsigned long>(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_EQ(refused.photoError, static_cast<unsigned long>(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_EQ(FileNames(base::TextToWide(root_ + "\\data")), (std::vector<std::wstring>{L"联系人相片", L"联系人资料"}))
      << "not even the saving folder";

  const store::ContactWrite done = store::WriteContact(longest, Values{longest}, {});
  EXPECT_TRUE(done.record) << done.recordError;
  EXPECT_TRUE(done.photo) << done.photoError;
  EXPECT_EQ(store::ReadContactField(longest, store::kContactFields[0]), longest);
}

}  // namespace
