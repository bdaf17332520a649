// The record operations against the system's real profile and file functions (run under Wine).
#include "store/ContactStore.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "os/Files.h"
#include "os/Handle.h"
#include "os/RunDirectory.h"
#include "store/ContactWriteLock.h"
#include "tests/unit/store/StoreTestTree.h"

namespace {

using base::Bytes;
using store::kContactFields;

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

using store_test::RemoveTree;

// Every file under dir, as paths relative to it, folders marked with a trailing backslash.
void ListTree(const std::string& dir, const std::string& prefix, std::vector<std::string>* out) {
  WIN32_FIND_DATAA data;
  os::UniqueFind find(FindFirstFileA((dir + "\\*").c_str(), &data));
  if (!find) return;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out->push_back(prefix + name + "\\");
      ListTree(dir + "\\" + name, prefix + name + "\\", out);
    } else {
      out->push_back(prefix + name);
    }
  } while (FindNextFileA(find.Get(), &data));
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Each test gets a root of its own beside the test program, holding the two data folders, so that tests
// running side by side in other processes never meet.
class ContactStore : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = os::RunDirectory() + "\\store-" + info->name() + "-" + std::to_string(GetCurrentProcessId());
    RemoveTree(root_);
    ASSERT_TRUE(CreateDirectoryA(root_.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((root_ + "\\data").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(RecordFolder().c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(PhotoFolder().c_str(), nullptr));
    store::SetRootForTesting(root_);
  }
  void TearDown() override {
    store::SetRootForTesting("");
    RemoveTree(root_);
  }

  std::string RecordFolder() const { return root_ + "\\data\\联系人资料"; }
  // Where WriteContact writes its temporaries; made by the first write, it stays (every tree below counts it).
  std::string SavingFolder() const { return root_ + "\\data\\保存中"; }
  std::string PhotoFolder() const { return root_ + "\\data\\联系人相片"; }
  std::string RecordFile(const std::string& name) const { return RecordFolder() + "\\" + name + ".ini"; }
  std::string PhotoFile(const std::string& name) const { return PhotoFolder() + "\\" + name + ".jpg"; }
  std::string FileText(const std::string& path) const { return Text(os::ReadFileBytes(path)); }
  void PutFile(const std::string& path, const std::string& text) const {
    ASSERT_TRUE(os::WriteFileBytes(path, text.data(), text.size()));
  }
  std::vector<std::string> Tree() const {
    std::vector<std::string> out;
    ListTree(root_, "", &out);
    return out;
  }

  std::string root_;
};

std::array<std::string, 10> Values(const std::string (&v)[10]) {
  std::array<std::string, 10> a;
  for (int i = 0; i < 10; ++i) a[i] = v[i];
  return a;
}

// A contact's ten values: the name first, `other` in the last field (其他), the rest empty.
std::array<std::string, 10> NameAndOther(const std::string& name, const std::string& other = "") {
  std::array<std::string, 10> a;
  a[0] = name;
  a[9] = other;
  return a;
}

std::array<std::string, 10> AllTen(const std::string& value) {
  std::array<std::string, 10> a;
  a.fill(value);
  return a;
}

void WriteAll(const std::string& name, const std::string (&values)[10]) {
  const store::ContactWrite done = store::WriteContact(name, Values(values), Bytes());
  ASSERT_TRUE(done.record) << done.recordError;
}

TEST_F(ContactStore, PathsHangUnderTheRoot) {
  EXPECT_EQ(store::ContactRecordPath("张三"), root_ + "\\data\\联系人资料\\张三.ini");
  EXPECT_EQ(store::ContactPhotoPath("张三"), root_ + "\\data\\联系人相片\\张三.jpg");
  EXPECT_EQ(store::ContactRecordPath(""), root_ + "\\data\\联系人资料\\.ini");
  store::SetRootForTesting("");
  EXPECT_EQ(store::ContactPhotoPath(" a "), os::RunDirectory() + "\\data\\联系人相片\\ a .jpg");
}

TEST_F(ContactStore, RecordFileFromNothingHoldsTenSectionsInTableOrder) {
  WriteAll("张三", {"张三", "30", "男", "同学", "老友", "12345", "100000", "010-1234", "北京", "无"});
  EXPECT_EQ(FileText(RecordFile("张三")),
            "[个人信息1]\r\n姓名=张三\r\n"
            "[个人信息2]\r\n年龄=30\r\n"
            "[个人信息3]\r\n性别=男\r\n"
            "[个人信息4]\r\n关系=同学\r\n"
            "[个人信息5]\r\n备注=老友\r\n"
            "[个人信息6]\r\n腾讯QQ=12345\r\n"
            "[个人信息7]\r\n邮政编码=100000\r\n"
            "[个人信息8]\r\n联系电话=010-1234\r\n"
            "[个人信息9]\r\n家庭地址=北京\r\n"
            "[个人信息10]\r\n其他=无\r\n");
  EXPECT_EQ(store::ReadContactField("张三", kContactFields[8]), "北京");
}

TEST_F(ContactStore, EmptyValuesKeepTheirKeyLines) {
  WriteAll("a", {"a", "", "", "", "", "", "", "", "", ""});
  EXPECT_EQ(FileText(RecordFile("a")),
            "[个人信息1]\r\n姓名=a\r\n[个人信息2]\r\n年龄=\r\n[个人信息3]\r\n性别=\r\n[个人信息4]\r\n关系=\r\n"
            "[个人信息5]\r\n备注=\r\n[个人信息6]\r\n腾讯QQ=\r\n[个人信息7]\r\n邮政编码=\r\n"
            "[个人信息8]\r\n联系电话=\r\n[个人信息9]\r\n家庭地址=\r\n[个人信息10]\r\n其他=\r\n");
  // Writing the empty text over a value keeps the key too.
  ASSERT_TRUE(store::WriteContact("a", NameAndOther(""), Bytes()).record);
  EXPECT_NE(FileText(RecordFile("a")).find("[个人信息1]\r\n姓名=\r\n"), std::string::npos);
  EXPECT_EQ(store::ReadContactField("a", kContactFields[0]), "");
}

TEST_F(ContactStore, RewriteReplacesValuesAndKeepsLinesAddedByHand) {
  PutFile(RecordFile("李四"),
          "[个人信息1]\r\n姓名=李四\r\n昵称=小李\r\n[个人信息2]\r\n年龄=20\r\n[自定义]\r\n颜色=蓝\r\n");
  WriteAll("李四", {"李四", "21", "女", "", "", "", "", "", "", "多行\r\n第二行"});
  EXPECT_EQ(FileText(RecordFile("李四")),
            "[个人信息1]\r\n姓名=李四\r\n昵称=小李\r\n"
            "[个人信息2]\r\n年龄=21\r\n"
            "[自定义]\r\n颜色=蓝\r\n"
            "[个人信息3]\r\n性别=女\r\n[个人信息4]\r\n关系=\r\n[个人信息5]\r\n备注=\r\n[个人信息6]\r\n腾讯QQ=\r\n"
            "[个人信息7]\r\n邮政编码=\r\n[个人信息8]\r\n联系电话=\r\n[个人信息9]\r\n家庭地址=\r\n"
            "[个人信息10]\r\n其他=多行%r%n第二行\r\n");
}

TEST_F(ContactStore, MissingFileSectionOrKeyReadsEmpty) {
  const std::pair<const char*, const char*> files[] = {
      {"no file", nullptr},
      {"empty file", ""},
      {"other sections", "[个人信息2]\r\n年龄=3\r\n"},
      {"other key", "[个人信息1]\r\n名字=x\r\n"},
      {"key without equals", "[个人信息1]\r\n姓名\r\n"},
      {"empty value", "[个人信息1]\r\n姓名=\r\n"},
  };
  for (const auto& [name, content] : files) {
    if (content) PutFile(RecordFile("x"), content);
    EXPECT_EQ(store::ReadContactField("x", kContactFields[0]), "") << name;
    EXPECT_EQ(store::ReadContactField("x", kContactFields[9]), "") << name;
    EXPECT_EQ(Exists(RecordFile("x")), content != nullptr) << name;  // reading creates nothing
    DeleteFileA(RecordFile("x").c_str());
  }
}

TEST_F(ContactStore, HardValuesRoundTrip) {
  std::string trail5c;
  for (int i = 0; i < 10000; ++i) trail5c += "\xD5\x5C";  // 20000 bytes of a character whose trail byte is '\'
  std::string odd_cut = "a";
  for (int i = 0; i < 6000; ++i) odd_cut += "中";  // the first buffer's end falls inside a character
  const std::pair<const char*, std::string> values[] = {
      {"CR LF", "第一行\r\n第二行"},
      {"LF", "第一行\n第二行"},
      {"CR", "第一行\r第二行"},
      {"LF CR", "a\n\rb"},
      {"breaks at both ends", "\r\n中间\r\n"},
      {"blank lines", "\r\n\r\n"},
      {"section injection", "[个人信息1]\r\n姓名=x"},
      {"leading blanks", "  前"},
      {"trailing blanks", "后  "},
      {"only blanks", "   "},
      {"tabs at the ends", "\tx\t"},
      {"double quotes around", "\"引号\""},
      {"single quotes around", "'引号'"},
      {"quote at the start only", "\"开头"},
      {"quote at the end only", "结尾\""},
      {"two quotes", "\"\""},
      {"quotes and blanks", "\"  x  \""},
      {"blanks around quotes", "  \"x\"  "},
      {"20000 ASCII bytes", std::string(20000, 'x')},
      {"20000 bytes of 0x5C trail characters", trail5c},
      {"first buffer ends inside a character", odd_cut},
      {"exactly 10239 bytes", std::string(10239, 'y')},
      {"exactly 10238 bytes", std::string(10238, 'z')},
      {"0x5C trail bytes", "誠盶\\"},
      {"equals and semicolon", "a=b;c"},
      {"comment-like", ";不是注释"},
      {"percent signs", "100% %r %% %x41"},
      {"backslashes", "C:\\new\\r"},
  };
  for (const auto& [what, value] : values) {
    ASSERT_TRUE(store::WriteContact("难", NameAndOther("难", value), Bytes()).record) << what;
    EXPECT_EQ(store::ReadContactField("难", kContactFields[9]), value) << what;
    // Nothing leaked into lines of its own: still ten sections of one key each.
    const std::string file = FileText(RecordFile("难"));
    EXPECT_EQ(file.substr(0, 22), "[个人信息1]\r\n姓名=难\r\n") << what;
    size_t lines = 0;
    for (size_t at = file.find("\r\n"); at != std::string::npos; at = file.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 20u) << what;
    EXPECT_EQ(store::ReadContactField("难", kContactFields[0]), "难") << what;
  }
}

// The system's profile writer drops, wraps or cuts long values and reports success all the same (Wine drops
// a value of 32,767 UTF-16 units or more and crashes at about 800 KB): the store holds every value up to
// kMaxFieldBytes whole, reads each write back, and refuses longer values before the writer sees them.
TEST_F(ContactStore, ValuesUpToTheMaximumAreHeldWhole) {
  std::string lines;
  while (lines.size() + 14 <= store::kMaxFieldBytes) lines += "第二行的内容\r\n";
  lines.resize(store::kMaxFieldBytes, 'x');
  const std::pair<const char*, std::string> values[] = {
      {"30000 ASCII bytes", std::string(store::kMaxFieldBytes, 'a')},
      {"15000 double-byte characters", [] {
         std::string t;
         while (t.size() < store::kMaxFieldBytes) t += "长";
         return t;
       }()},
      {"30000 bytes of short lines", lines},
  };
  for (const auto& [what, value] : values) {
    ASSERT_EQ(value.size(), store::kMaxFieldBytes) << what;
    EXPECT_TRUE(store::FitsInRecord(value)) << what;
    ASSERT_TRUE(store::WriteContact("长", NameAndOther("长", value), Bytes()).record) << what;
    EXPECT_TRUE(store::ReadContactField("长", kContactFields[9]) == value) << what;
    EXPECT_EQ(store::ReadContactField("长", kContactFields[0]), "长") << what;
  }
}

TEST_F(ContactStore, LongerValuesAreRefusedBeforeAnythingIsWritten) {
  std::string lines60k;  // what a paste of a few pages of text gives: 5,600 of these bytes came back before
  while (lines60k.size() < 60008) lines60k += "第一行的内容\r\n";
  std::string huge;
  while (huge.size() < 825000) huge += std::string(78, 'z') + "\r\n";
  const std::pair<const char*, std::string> values[] = {
      {"one byte over", std::string(store::kMaxFieldBytes + 1, 'a')},
      {"60 KB of lines", lines60k},
      {"825 KB, where the writer crashes", huge},
      {"30000 control bytes, whose stored form is four times as long", std::string(store::kMaxFieldBytes, '\t')},
  };
  ASSERT_TRUE(store::WriteContact("长", NameAndOther("长", "旧"), Bytes()).record);
  const std::string before = FileText(RecordFile("长"));
  for (const auto& [what, value] : values) {
    EXPECT_FALSE(store::FitsInRecord(value)) << what;
    const store::ContactWrite done = store::WriteContact("长", NameAndOther("长", value), Bytes());
    EXPECT_FALSE(done.record) << what;
    EXPECT_EQ(done.recordError, static_cast<unsigned long>(ERROR_INVALID_DATA)) << what;
    EXPECT_EQ(FileText(RecordFile("长")), before) << what;
    EXPECT_FALSE(store::WriteContact("新", NameAndOther("新", value), Bytes()).record) << what;
    EXPECT_FALSE(Exists(RecordFile("新"))) << what;
  }
}

TEST_F(ContactStore, PlainValuesAreStoredByteForByte) {
  const std::pair<const char*, const char*> values[] = {
      {"equals and semicolon", "a=b;c"},
      {"quote at one end", "\"开头"},
      {"url", "http://a/b%20c"},
      {"trail byte 0x5C", "誠"},
  };
  const std::string firstNine =
      "[个人信息1]\r\n姓名=p\r\n[个人信息2]\r\n年龄=\r\n[个人信息3]\r\n性别=\r\n[个人信息4]\r\n关系=\r\n"
      "[个人信息5]\r\n备注=\r\n[个人信息6]\r\n腾讯QQ=\r\n[个人信息7]\r\n邮政编码=\r\n[个人信息8]\r\n联系电话=\r\n"
      "[个人信息9]\r\n家庭地址=\r\n";
  for (const auto& [what, value] : values) {
    ASSERT_TRUE(store::WriteContact("p", NameAndOther("p", value), Bytes()).record) << what;
    EXPECT_EQ(FileText(RecordFile("p")), firstNine + "[个人信息10]\r\n其他=" + value + "\r\n") << what;
  }
}

TEST_F(ContactStore, NamesDifferingInLatinCaseAddressOneRecord) {
  ASSERT_TRUE(store::WriteContact("Zhang San", Values({"Zhang San", "30"}), BytesOf("JPEG")).photo);
  EXPECT_EQ(store::ReadContactField("ZHANG SAN", kContactFields[0]), "Zhang San");
  EXPECT_EQ(Text(store::ReadContactPhoto("ZHANG san")), "JPEG");
  ASSERT_TRUE(store::WriteContact("zHANG sAN", Values({"Zhang San", "40"}), BytesOf("JPEG")).photo);
  EXPECT_EQ(store::ReadContactField("zhang san", kContactFields[1]), "40");
  EXPECT_EQ(Tree().size(), 6u) << "one record file and one photo";
  const store::Deletion d = store::DeleteContactRecord("zhang SAN");
  EXPECT_TRUE(d.record);
  EXPECT_TRUE(d.photo);
  EXPECT_FALSE(Exists(RecordFile("Zhang San")));
  EXPECT_FALSE(Exists(PhotoFile("Zhang San")));
}

TEST_F(ContactStore, UnusableNamesWriteReadAndDeleteNothing) {
  // Files that some of these names would reach if they were taken as paths.
  PutFile(RecordFolder() + "\\x.ini", "[个人信息1]\r\n姓名=x\r\n");
  PutFile(PhotoFolder() + "\\x.jpg", "photo");
  PutFile(PhotoFolder() + "\\x.ini", "[个人信息1]\r\n姓名=x\r\n");
  const std::vector<std::string> before = Tree();
  const char* names[] = {
      "a\\x", "..\\联系人相片\\x", "a/x", "C:x", "*", "x?", "\"x\"", "<x>", "x|y", "x\ty", "x\r\nx",
      "CON", "nul", "Aux.ini", "com1  .x", "LPT9",
  };
  for (const char* name : names) {
    const store::ContactWrite done = store::WriteContact(name, AllTen("v"), BytesOf("new"));
    EXPECT_FALSE(done.record) << name;
    EXPECT_EQ(done.recordError, static_cast<unsigned long>(ERROR_INVALID_NAME)) << name;
    EXPECT_FALSE(done.photo) << name;
    EXPECT_EQ(done.photoError, static_cast<unsigned long>(ERROR_INVALID_NAME)) << name;
    for (const auto& field : kContactFields) EXPECT_EQ(store::ReadContactField(name, field), "") << name;
    EXPECT_TRUE(store::ReadContactPhoto(name).empty()) << name;
    const store::Deletion d = store::DeleteContactRecord(name);
    EXPECT_FALSE(d.record) << name;
    EXPECT_FALSE(d.photo) << name;
    EXPECT_EQ(Tree(), before) << name;
  }
  EXPECT_EQ(FileText(PhotoFolder() + "\\x.jpg"), "photo");
  EXPECT_EQ(FileText(RecordFolder() + "\\x.ini"), "[个人信息1]\r\n姓名=x\r\n");
}

TEST_F(ContactStore, UsableOddNamesAreStored) {
  const char* names[] = {"", "誠盶", " 前后 ", "a.b", "CONSOLE", "x.con", "O'Brien"};
  for (const char* name : names) {
    const store::ContactWrite done = store::WriteContact(name, NameAndOther(name), BytesOf("p"));
    ASSERT_TRUE(done.record && done.photo) << name;
    EXPECT_EQ(store::ReadContactField(name, kContactFields[0]), name) << name;
    EXPECT_TRUE(Exists(RecordFile(name))) << name;
    EXPECT_EQ(FileText(PhotoFile(name)), "p") << name;
    const store::Deletion d = store::DeleteContactRecord(name);
    EXPECT_TRUE(d.record && d.photo) << name;
  }
}

TEST_F(ContactStore, MissingFolderFailsOnlyItsOwnFiles) {
  struct Case {
    const char* name;
    bool record_folder;
    bool photo_folder;
  };
  const Case cases[] = {
      {"record folder missing", false, true},
      {"photo folder missing", true, false},
      {"both missing", false, false},
  };
  for (const auto& c : cases) {
    SetUp();  // a fresh root with both folders
    if (c.photo_folder) PutFile(PhotoFile("王五"), "old");  // a photo stored before
    if (!c.record_folder) {
      ASSERT_TRUE(RemoveDirectoryA(RecordFolder().c_str())) << c.name;
    }
    if (!c.photo_folder) {
      ASSERT_TRUE(RemoveDirectoryA(PhotoFolder().c_str())) << c.name;
    }
    const store::ContactWrite done = store::WriteContact("王五", AllTen("v"), BytesOf("jpg"));
    EXPECT_EQ(done.record, c.record_folder) << c.name;
    EXPECT_EQ(done.recordError != 0, !c.record_folder) << c.name;
    for (const auto& field : kContactFields) {
      EXPECT_EQ(store::ReadContactField("王五", field), c.record_folder ? "v" : "") << c.name;
    }
    // The photo is tried only once the record is stored: without the record folder the old one stays.
    EXPECT_EQ(done.photo, c.record_folder && c.photo_folder) << c.name;
    EXPECT_EQ(done.photoError, c.record_folder && !c.photo_folder ? static_cast<unsigned long>(ERROR_PATH_NOT_FOUND)
                                                                  : 0ul)
        << c.name;
    EXPECT_EQ(Text(store::ReadContactPhoto("王五")), !c.photo_folder ? "" : c.record_folder ? "jpg" : "old")
        << c.name;
    EXPECT_EQ(Exists(RecordFolder()), c.record_folder) << c.name;  // no folder is ever created
    EXPECT_EQ(Exists(PhotoFolder()), c.photo_folder) << c.name;
    const store::Deletion d = store::DeleteContactRecord("王五");
    EXPECT_EQ(d.record, c.record_folder) << c.name;
    EXPECT_EQ(d.photo, c.photo_folder) << c.name;
    TearDown();
  }
}

TEST_F(ContactStore, DeletionTriesBothFiles) {
  struct Case {
    const char* name;
    bool record;
    bool photo;
  };
  const Case cases[] = {
      {"both", true, true}, {"record only", true, false}, {"photo only", false, true}, {"neither", false, false}};
  for (const auto& c : cases) {
    if (c.record) PutFile(RecordFile("d"), "[个人信息1]\r\n姓名=d\r\n");
    if (c.photo) PutFile(PhotoFile("d"), "");
    const store::Deletion d = store::DeleteContactRecord("d");
    EXPECT_EQ(d.record, c.record) << c.name;
    EXPECT_EQ(d.photo, c.photo) << c.name;
    EXPECT_FALSE(Exists(RecordFile("d"))) << c.name;
    EXPECT_FALSE(Exists(PhotoFile("d"))) << c.name;
  }
}

TEST_F(ContactStore, PhotoWritesReplaceTheWholeFile) {
  ASSERT_TRUE(store::WriteContact("p", NameAndOther("p"), Bytes(5000, 0xAB)).photo);
  ASSERT_TRUE(store::WriteContact("p", NameAndOther("p"), BytesOf("\xFF\xD8\xFF")).photo);
  EXPECT_EQ(FileText(PhotoFile("p")), "\xFF\xD8\xFF");
  EXPECT_EQ(Text(store::ReadContactPhoto("p")), "\xFF\xD8\xFF");
  ASSERT_TRUE(store::WriteContact("p", NameAndOther("p"), Bytes()).photo);
  EXPECT_TRUE(Exists(PhotoFile("p")));
  EXPECT_EQ(FileText(PhotoFile("p")), "");
  EXPECT_TRUE(store::ReadContactPhoto("p").empty());
  EXPECT_TRUE(store::ReadContactPhoto("nobody").empty());
}

// A photo another program holds fails the whole contact before anything moves: the old pair stays, and the
// reason is that the file is in use, however it is held.
TEST_F(ContactStore, PhotoHeldByAnotherHandle) {
  ASSERT_TRUE(store::WriteContact("h", NameAndOther("h", "旧"), BytesOf("old photo")).photo);
  const std::string oldRecord = FileText(RecordFile("h"));
  struct Case {
    const char* name;
    DWORD access;
    DWORD share;
    bool readable;
  };
  const Case cases[] = {
      {"open without sharing", GENERIC_READ, 0, false},
      {"open for writing, all shared", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {"another reader", GENERIC_READ, FILE_SHARE_READ, true},
      {"another reader sharing deletion", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    os::UniqueFile other(CreateFileA(PhotoFile("h").c_str(), c.access, c.share, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(other);
    const store::ContactWrite done = store::WriteContact("h", NameAndOther("h", "新"), BytesOf("new"));
    EXPECT_FALSE(done.record);
    EXPECT_FALSE(done.photo);
    EXPECT_EQ(done.recordError, static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(done.photoError, static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(FileText(RecordFile("h")), oldRecord);
    EXPECT_EQ(Text(store::ReadContactPhoto("h")), c.readable ? "old photo" : "");
    other.Reset();
    EXPECT_EQ(Text(store::ReadContactPhoto("h")), "old photo");  // the failed write changed nothing
  }
  EXPECT_EQ(Tree().size(), 6u) << "no temporary file or journal is left";
}

// A new contact whose photo file another program holds (a photo left without its record): the record, which
// went first, goes again, and the old pair stays, the photo alone.
TEST_F(ContactStore, ANewContactsPhotoHeldByAnotherProgramStoresNothing) {
  PutFile(PhotoFile("n"), "old photo");
  {
    os::UniqueFile other(CreateFileA(PhotoFile("n").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(other);
    const store::ContactWrite done = store::WriteContact("n", NameAndOther("n"), BytesOf("new photo"));
    EXPECT_FALSE(done.record);
    EXPECT_FALSE(done.photo);
    EXPECT_EQ(done.recordError, static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(done.photoError, static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
  }
  EXPECT_FALSE(Exists(RecordFile("n")));
  EXPECT_EQ(FileText(PhotoFile("n")), "old photo");
  EXPECT_EQ(Sorted(Tree()), Sorted({"data\\", "data\\保存中\\", "data\\联系人相片\\", "data\\联系人相片\\n.jpg",
                                     "data\\联系人资料\\"}));
  ASSERT_TRUE(store::WriteContact("n", NameAndOther("n"), BytesOf("new photo")).photo);
  EXPECT_EQ(FileText(PhotoFile("n")), "new photo");
}

// A record another program holds fails the whole contact, however it shares it: the old pair stays.
TEST_F(ContactStore, RecordFileHeldWithoutSharingFailsTheWrite) {
  ASSERT_TRUE(store::WriteContact("r", NameAndOther("r"), BytesOf("old photo")).record);
  const std::string before = FileText(RecordFile("r"));
  const struct {
    const char* name;
    DWORD share;
  } cases[] = {
      {"no sharing", 0},
      {"reading shared", FILE_SHARE_READ},
      {"reading and deletion shared", FILE_SHARE_READ | FILE_SHARE_DELETE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      os::UniqueFile other(CreateFileA(RecordFile("r").c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(other);
      const store::ContactWrite done = store::WriteContact("r", Values({"r", "9"}), BytesOf("new photo"));
      EXPECT_FALSE(done.record);
      EXPECT_FALSE(done.photo);
      EXPECT_EQ(done.recordError, static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(FileText(RecordFile("r")), before);
    EXPECT_EQ(FileText(PhotoFile("r")), "old photo");
    EXPECT_EQ(Tree().size(), 6u) << "no temporary file or journal is left";
  }
}

// Another copy of the program in the middle of writing a contact, as far as the lock tells: a holder on a thread
// of its own (the thread that owns a mutex takes it again at once).
class LockHolder {
 public:
  explicit LockHolder(const std::string& name)
      : thread_([this, name] {
          const store::ContactWriteLock lock(name, {});
          held_.set_value(lock.Held());
          release_.get_future().wait();
        }) {}
  ~LockHolder() { Release(); }
  bool Held() { return heldAnswer_.get(); }
  void Release() {
    if (!thread_.joinable()) return;
    release_.set_value();
    thread_.join();
  }

 private:
  std::promise<bool> held_;
  std::future<bool> heldAnswer_ = held_.get_future();
  std::promise<void> release_;
  std::thread thread_;  // last: started once the rest is made
};

TEST_F(ContactStore, WhileAnotherCopyWritesTheContactTheWriteAsksAndNeverGoesAhead) {
  ASSERT_TRUE(store::WriteContact("锁", NameAndOther("锁", "旧"), BytesOf("old")).photo);
  ASSERT_TRUE(store::WriteContact("Tom", NameAndOther("Tom", "旧"), BytesOf("old")).photo);
  ASSERT_TRUE(store::WriteContact("ＴＯＭ", NameAndOther("ＴＯＭ", "旧"), BytesOf("old")).photo);
  ASSERT_TRUE(store::WriteContact("Ωmega", NameAndOther("Ωmega", "旧"), BytesOf("old")).photo);
  const struct {
    const char* what;
    const char* holder;
    const char* writer;
    bool asked;
  } cases[] = {
      {"the same contact", "锁", "锁", true},
      {"the same record file, another letter case", "Tom", "TOM", true},
      {"full-width letters in another case", "ＴＯＭ", "ｔｏｍ", true},
      {"Greek letters in another case", "Ωmega", "ωMEGA", true},
      {"another contact", "锁", "别人", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LockHolder other(c.holder);
    ASSERT_TRUE(other.Held());
    const std::string before = FileText(RecordFile(c.writer));
    int asked = 0;
    const store::ContactWrite done =
        store::WriteContact(c.writer, NameAndOther(c.writer, "新"), BytesOf("new"), [&] {
          ++asked;
          return false;  // the user gives this save up
        });
    if (c.asked) {
      EXPECT_EQ(asked, 1);
      EXPECT_FALSE(done.record);
      EXPECT_FALSE(done.photo);
      EXPECT_EQ(done.recordError, static_cast<unsigned long>(ERROR_CANCELLED));
      EXPECT_EQ(FileText(RecordFile(c.writer)), before);
      EXPECT_EQ(FileText(PhotoFile(c.writer)), "old");
      // Without anyone to ask, the write gives up as well.
      EXPECT_EQ(store::WriteContact(c.writer, NameAndOther(c.writer, "新"), Bytes()).recordError,
                static_cast<unsigned long>(ERROR_CANCELLED));
      EXPECT_EQ(FileText(RecordFile(c.writer)), before);
    } else {
      EXPECT_EQ(asked, 0);
      EXPECT_TRUE(done.photo);
    }
  }
  EXPECT_EQ(Tree().size(), 14u) << "no temporary file is left";

  // Waiting on: asked again while the other copy still writes, then written once it has let go.
  {
    LockHolder other("锁");
    ASSERT_TRUE(other.Held());
    int asked = 0;
    const store::ContactWrite done = store::WriteContact("锁", NameAndOther("锁", "新"), BytesOf("new"), [&] {
      if (++asked == 2) other.Release();
      return true;
    });
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(done.record);
    EXPECT_TRUE(done.photo);
    EXPECT_EQ(store::ReadContactField("锁", kContactFields[9]), "新");
    EXPECT_EQ(FileText(PhotoFile("锁")), "new");
  }

  // A copy that ended in the middle of its write leaves the lock abandoned: it is taken without a question.
  std::thread([] { new store::ContactWriteLock("锁", {}); }).join();  // never let go
  const store::ContactWrite done = store::WriteContact("锁", NameAndOther("锁", "再"), Bytes(), [] {
    ADD_FAILURE() << "asked";
    return false;
  });
  EXPECT_TRUE(done.photo);
  EXPECT_EQ(store::ReadContactField("锁", kContactFields[9]), "再");
}

// A whole contact, new and then stored again: the record holds the bytes of the ten writes, and nothing else
// is left.
TEST_F(ContactStore, AWholeContactHasTheBytesOfTheTenWritesAndLeavesNoTemporaryFile) {
  const auto zhang = Values({"张三", "30", "男", "同学", "老友", "12345", "100000", "010-1234", "北京", "无"});
  const store::ContactWrite done = store::WriteContact("张三", zhang, BytesOf("JPEG"));
  EXPECT_TRUE(done.record);
  EXPECT_TRUE(done.photo);
  EXPECT_EQ(FileText(RecordFile("张三")),
            "[个人信息1]\r\n姓名=张三\r\n[个人信息2]\r\n年龄=30\r\n[个人信息3]\r\n性别=男\r\n[个人信息4]\r\n关系=同学\r\n"
            "[个人信息5]\r\n备注=老友\r\n[个人信息6]\r\n腾讯QQ=12345\r\n[个人信息7]\r\n邮政编码=100000\r\n"
            "[个人信息8]\r\n联系电话=010-1234\r\n[个人信息9]\r\n家庭地址=北京\r\n[个人信息10]\r\n其他=无\r\n");
  EXPECT_EQ(FileText(PhotoFile("张三")), "JPEG");
  // Again over the stored one, with a line added by hand: the line stays, the values and the photo change.
  PutFile(RecordFile("张三"), FileText(RecordFile("张三")) + "[自定义]\r\n颜色=蓝\r\n");
  auto changed = zhang;
  changed[7] = "13800138000";
  EXPECT_TRUE(store::WriteContact("张三", changed, Bytes()).photo);
  EXPECT_EQ(store::ReadContactField("张三", kContactFields[7]), "13800138000");
  EXPECT_NE(FileText(RecordFile("张三")).find("[自定义]\r\n颜色=蓝\r\n"), std::string::npos);
  EXPECT_EQ(FileText(PhotoFile("张三")), "");
  EXPECT_EQ(Sorted(Tree()), Sorted({"data\\", "data\\保存中\\", "data\\联系人相片\\", "data\\联系人相片\\张三.jpg",
                                     "data\\联系人资料\\", "data\\联系人资料\\张三.ini"}));
}

TEST_F(ContactStore, ARecordThatCannotBeStoredChangesNothingAndKeepsTheOldPhoto) {
  const auto li = Values({"李四", "20", "", "", "", "", "", "", "", ""});
  ASSERT_TRUE(store::WriteContact("李四", li, BytesOf("old photo")).photo);
  const std::string before = FileText(RecordFile("李四"));
  auto other = li;
  other[1] = "21";
  {
    os::UniqueFile held(CreateFileA(RecordFile("李四").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    const store::ContactWrite done = store::WriteContact("李四", other, BytesOf("new photo"));
    EXPECT_FALSE(done.record);
    EXPECT_EQ(done.recordError, static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(done.photo) << "not tried";
  }
  EXPECT_EQ(FileText(RecordFile("李四")), before);
  EXPECT_EQ(FileText(PhotoFile("李四")), "old photo");
  // A value the record cannot hold fails the whole record, never a part of it.
  other[9] = std::string(store::kMaxFieldBytes + 1, 'x');
  EXPECT_FALSE(store::WriteContact("李四", other, BytesOf("new photo")).record);
  EXPECT_EQ(FileText(RecordFile("李四")), before);
  EXPECT_EQ(FileText(PhotoFile("李四")), "old photo");
  EXPECT_EQ(Tree().size(), 6u) << "no temporary file is left";
  // The photo folder missing: the record is stored, the photo fails.
  ASSERT_TRUE(DeleteFileA(PhotoFile("李四").c_str()));
  ASSERT_TRUE(RemoveDirectoryA(PhotoFolder().c_str()));
  other[9] = "";
  const store::ContactWrite done = store::WriteContact("李四", other, BytesOf("new photo"));
  EXPECT_TRUE(done.record);
  EXPECT_FALSE(done.photo);
  EXPECT_EQ(done.photoError, static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
}

// In the saving folder, and in the data folders, where the previous version wrote its temporaries.
TEST_F(ContactStore, TemporaryFilesOfEndedProgramsAreRemovedOthersStay) {
  const std::string own = std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryA(SavingFolder().c_str(), nullptr));
  const struct {
    std::string folder, file;
    bool stays;
  } files[] = {
      {"data\\保存中\\", "a.ini.99999999.tmp", false},
      {"data\\保存中\\", "e.jpg.99999999.tmp", false},
      {"data\\保存中\\", "b.ini.abc.tmp", true},
      {"data\\保存中\\", "c.tmp", true},
      {"data\\保存中\\", "d.ini." + own + ".tmp", true},
      {"data\\联系人资料\\", "a.ini.99999999.tmp", false},
      {"data\\联系人资料\\", "b.ini.abc.tmp", true},
      {"data\\联系人资料\\", "c.tmp", true},
      {"data\\联系人资料\\", "d.ini." + own + ".tmp", true},
      {"data\\联系人资料\\", "f.ini", true},
      {"data\\联系人相片\\", "e.jpg.99999999.tmp", false},
  };
  std::vector<std::string> after = {"data\\", "data\\保存中\\", "data\\联系人相片\\", "data\\联系人资料\\"};
  for (const auto& f : files) {
    PutFile(root_ + "\\" + f.folder + f.file, "x");
    if (f.stays) after.push_back(f.folder + f.file);
  }
  store::RemoveStaleTemporaryFiles();
  EXPECT_EQ(Sorted(Tree()), Sorted(after));
}

TEST_F(ContactStore, APhotoOverTheMaximumIsLeftOutAndTheRecordStored) {
  const auto li = Values({"李四", "20", "", "", "", "", "", "", "", ""});
  ASSERT_TRUE(store::WriteContact("李四", li, BytesOf("old photo")).photo);
  Bytes largest(store::kMaxPhotoBytes, 0xAB);
  const store::ContactWrite whole = store::WriteContact("李四", li, largest);
  EXPECT_TRUE(whole.photo) << "the maximum itself is stored";
  EXPECT_EQ(os::ReadFileBytes(PhotoFile("李四")).size(), store::kMaxPhotoBytes);
  largest.push_back(0xAB);
  auto other = li;
  other[1] = "21";
  const store::ContactWrite done = store::WriteContact("李四", other, largest);
  EXPECT_TRUE(done.record);
  EXPECT_FALSE(done.photo);
  EXPECT_EQ(done.photoError, static_cast<unsigned long>(ERROR_FILE_TOO_LARGE));
  EXPECT_EQ(store::ReadContactField("李四", kContactFields[1]), "21");
  EXPECT_EQ(FileText(PhotoFile("李四")), "") << "no photo of the contact the record replaced is left";
}

// An export's temporary beside its target, anywhere: journaled while it lives, removed at the next start when
// the process that wrote it has ended.
TEST_F(ContactStore, JournaledTemporariesOfEndedProgramsAreRemovedAtStart) {
  const std::string own = std::to_string(GetCurrentProcessId());
  const std::string elsewhere = root_ + "\\elsewhere";
  ASSERT_TRUE(CreateDirectoryA(elsewhere.c_str(), nullptr));
  const std::string ownJournal = root_ + "\\data\\导出中的临时文件." + own + ".txt";
  {
    const store::JournaledTemporary first(elsewhere + "\\联系人.vcf." + own + ".tmp");
    const store::JournaledTemporary second(elsewhere + "\\b.csv." + own + ".tmp");
    EXPECT_EQ(FileText(ownJournal), elsewhere + "\\联系人.vcf." + own + ".tmp\r\n" + elsewhere + "\\b.csv." + own +
                                        ".tmp\r\n");
  }
  EXPECT_FALSE(os::ReadFileBytesLimited(ownJournal, 100).status == os::ReadStatus::Ok) << "gone with its entries";

  // A journal of an ended process: its temporaries go, a file not so named stays, and so does the journal
  // of a process that runs (this one).
  PutFile(elsewhere + "\\a.vcf.99999999.tmp", "x");
  PutFile(elsewhere + "\\keep.vcf", "x");
  PutFile(elsewhere + "\\mine.vcf." + own + ".tmp", "x");
  PutFile(root_ + "\\data\\导出中的临时文件.99999999.txt",
          elsewhere + "\\a.vcf.99999999.tmp\r\n" + elsewhere + "\\keep.vcf\r\n");
  PutFile(ownJournal, elsewhere + "\\mine.vcf." + own + ".tmp\r\n");
  store::RemoveStaleTemporaryFiles();
  EXPECT_EQ(Sorted(Tree()), Sorted({"data\\", "data\\联系人相片\\", "data\\联系人资料\\",
                                     "data\\导出中的临时文件." + own + ".txt", "elsewhere\\",
                                     "elsewhere\\keep.vcf", "elsewhere\\mine.vcf." + own + ".tmp"}));
}

// "<index> <size> <last write>" of the file at path, as a journal names the record its moves expect.
std::string IdentityLine(const std::string& path) {
  os::UniqueFile file(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  EXPECT_TRUE(file && GetFileInformationByHandle(file.Get(), &info)) << path;
  auto join = [](DWORD high, DWORD low) { return std::to_string((static_cast<unsigned long long>(high) << 32) | low); };
  return join(info.nFileIndexHigh, info.nFileIndexLow) + " " + join(info.nFileSizeHigh, info.nFileSizeLow) + " " +
         join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime) + "\r\n";
}

// A process that ended in the middle of a stored contact's write, as it leaves the data folder: the record and
// the photo are then the old pair or the new one at the next start, never one of each, and nothing else is
// left. As this version leaves it (temporaries in the saving folder, the journal naming the stored record) and
// as the previous one did (temporaries beside their targets, no record named).
TEST_F(ContactStore, AWriteCutShortAtAnyStageLeavesTheOldOrTheNewPairAfterTheNextStart) {
  const std::string dead = "99999999";  // no process has this id
  auto record = [](const char* phone, const char* other) {
    return "[个人信息1]\r\n姓名=王五\r\n[个人信息2]\r\n年龄=40\r\n[个人信息3]\r\n性别=男\r\n[个人信息4]\r\n关系=\r\n"
           "[个人信息5]\r\n备注=\r\n[个人信息6]\r\n腾讯QQ=\r\n[个人信息7]\r\n邮政编码=\r\n[个人信息8]\r\n联系电话=" +
           std::string(phone) + "\r\n[个人信息9]\r\n家庭地址=\r\n[个人信息10]\r\n其他=" + other + "\r\n[自定义]\r\n颜色=蓝\r\n";
  };
  const std::string oldRecord = record("111", "旧的"), newRecord = record("222", "新的");
  const std::string oldPhoto(3000, '\x11'), newPhoto(5000, '\x22');
  const std::string journal = root_ + "\\data\\保存中的联系人." + dead + ".txt";
  const std::string outside = root_ + "\\outside.jpg";
  ASSERT_TRUE(CreateDirectoryA(SavingFolder().c_str(), nullptr));
  enum Pair { Old, New };
  enum Journal { None, Whole, LastLineEndMissing, TwoLines, TargetOutside, OtherProcess };
  const struct {
    const char* stage;
    bool recordTemporary, photoTemporary;  // left with their new bytes
    bool photoMoved, recordMoved;          // the target holds the new bytes
    Journal journal;
    Pair after;
  } cases[] = {
      {"while the record's temporary is written", true, false, false, false, None, Old},
      {"both temporaries written, no journal yet", true, true, false, false, None, Old},
      {"while the journal is written: its last line end missing", true, true, false, false, LastLineEndMissing, Old},
      {"while the journal is written: two of its lines", true, true, false, false, TwoLines, Old},
      {"journal written, nothing moved", true, true, false, false, Whole, New},
      {"the photo moved", true, false, true, false, Whole, New},
      {"both moved, the journal not yet removed", false, false, true, true, Whole, New},
      {"the photo's temporary without the record's", false, true, false, false, Whole, Old},
      {"a journal changed by hand to a target outside the data folders", true, true, false, false, TargetOutside,
       Old},
      {"a journal naming another process's temporaries", true, true, false, false, OtherProcess, Old},
  };
  for (const bool previousVersion : {false, true}) {
    const std::string recordTmp =
        (previousVersion ? RecordFile("王五") : SavingFolder() + "\\联系人资料") + "." + dead + ".tmp";
    const std::string photoTmp =
        (previousVersion ? PhotoFile("王五") : SavingFolder() + "\\联系人相片") + "." + dead + ".tmp";
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.stage) + (previousVersion ? ", previous version" : ""));
      PutFile(RecordFile("王五"), c.recordMoved ? newRecord : oldRecord);
      PutFile(PhotoFile("王五"), c.photoMoved ? newPhoto : oldPhoto);
      PutFile(outside, "keep");
      if (c.recordTemporary) PutFile(recordTmp, newRecord);
      if (c.photoTemporary) PutFile(photoTmp, newPhoto);
      // The journal names the stored record as it was before the moves: the old one.
      const std::string identity = previousVersion ? "" : c.recordMoved ? "1 2 3\r\n" : IdentityLine(RecordFile("王五"));
      const std::string recordLines = recordTmp + "\r\n" + RecordFile("王五") + "\r\n";
      const std::string whole = photoTmp + "\r\n" + PhotoFile("王五") + "\r\n" + recordLines + identity;
      const std::string text[] = {
          "", whole, whole.substr(0, whole.size() - 1), photoTmp + "\r\n" + PhotoFile("王五") + "\r\n",
          photoTmp + "\r\n" + outside + "\r\n" + recordLines + identity,
          photoTmp.substr(0, photoTmp.size() - dead.size() - 4) + "12345.tmp\r\n" + PhotoFile("王五") + "\r\n" +
              recordLines + identity};
      if (c.journal != None) PutFile(journal, text[c.journal]);
      store::RemoveStaleTemporaryFiles();
      EXPECT_EQ(FileText(RecordFile("王五")), c.after == New ? newRecord : oldRecord);
      EXPECT_EQ(FileText(PhotoFile("王五")), c.after == New ? newPhoto : oldPhoto);
      EXPECT_EQ(FileText(outside), "keep");
      EXPECT_EQ(Sorted(Tree()), Sorted({"data\\", "data\\保存中\\", "data\\联系人相片\\", "data\\联系人相片\\王五.jpg",
                                         "data\\联系人资料\\", "data\\联系人资料\\王五.ini", "outside.jpg"}));
      // What the start left is an ordinary contact.
      EXPECT_EQ(store::ReadContactField("王五", kContactFields[7]), c.after == New ? "222" : "111");
    }
  }
}

// A new contact's write cut short: the record goes first, to a name that must not exist. The old pair is no
// record, and whatever photo was there without one.
TEST_F(ContactStore, ANewContactsWriteCutShortLeavesNoRecordOrTheNewPair) {
  const std::string dead = "99999999";
  const std::string newRecord = "[个人信息1]\r\n姓名=赵六\r\n", newPhoto(4000, '\x33');
  const std::string recordTmp = SavingFolder() + "\\联系人资料." + dead + ".tmp";
  const std::string photoTmp = SavingFolder() + "\\联系人相片." + dead + ".tmp";
  const std::string journal = root_ + "\\data\\保存中的联系人." + dead + ".txt";
  ASSERT_TRUE(CreateDirectoryA(SavingFolder().c_str(), nullptr));
  enum Pair { Old, New };
  const struct {
    const char* stage;
    bool recordTemporary, photoTemporary, recordMoved, photoMoved, journal, identity;
    Pair after;
  } cases[] = {
      {"both temporaries written, no journal yet", true, true, false, false, false, true, Old},
      {"journal written, nothing moved", true, true, false, false, true, true, New},
      {"the record moved", false, true, true, false, true, true, New},
      {"both moved, the journal not yet removed", false, false, true, true, true, true, New},
      {"the record's temporary without the photo's", true, false, false, false, true, true, Old},
      {"a journal of a new record without the record's identity", true, true, false, false, true, false, Old},
  };
  for (const bool orphanPhoto : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.stage) + (orphanPhoto ? ", a photo without a record there before" : ""));
      DeleteFileA(RecordFile("赵六").c_str());
      DeleteFileA(PhotoFile("赵六").c_str());
      if (orphanPhoto) PutFile(PhotoFile("赵六"), "old photo");
      PutFile(recordTmp, newRecord);
      const std::string identity = c.identity ? IdentityLine(recordTmp) : "";
      if (c.recordMoved) {
        ASSERT_TRUE(MoveFileExA(recordTmp.c_str(), RecordFile("赵六").c_str(), 0));
      }
      if (!c.recordTemporary && !c.recordMoved) DeleteFileA(recordTmp.c_str());
      if (c.photoTemporary) PutFile(photoTmp, newPhoto);
      if (c.photoMoved) PutFile(PhotoFile("赵六"), newPhoto);
      if (c.journal)
        PutFile(journal, recordTmp + "\r\n" + RecordFile("赵六") + "\r\n" + photoTmp + "\r\n" + PhotoFile("赵六") +
                             "\r\n" + identity);
      store::RemoveStaleTemporaryFiles();
      EXPECT_EQ(FileText(RecordFile("赵六")), c.after == New ? newRecord : "");
      EXPECT_EQ(Exists(RecordFile("赵六")), c.after == New);
      EXPECT_EQ(FileText(PhotoFile("赵六")), c.after == New ? newPhoto : orphanPhoto ? "old photo" : "");
      const size_t files = 4 + (c.after == New || orphanPhoto ? 1 : 0) + (c.after == New ? 1 : 0);
      EXPECT_EQ(Tree().size(), files) << "no temporary file or journal is left";
    }
  }
}

// A new record that took its place before the end, and no photo folder at the next start: the record stays
// alone, as a write without a photo folder leaves it, and nothing waits for a folder that is not there.
TEST_F(ContactStore, ANewRecordsPairWithoutAPhotoFolderIsCompletedAlone) {
  const std::string dead = "99999999";
  const std::string recordTmp = SavingFolder() + "\\联系人资料." + dead + ".tmp";
  const std::string photoTmp = SavingFolder() + "\\联系人相片." + dead + ".tmp";
  const std::string journal = root_ + "\\data\\保存中的联系人." + dead + ".txt";
  ASSERT_TRUE(CreateDirectoryA(SavingFolder().c_str(), nullptr));
  ASSERT_TRUE(RemoveDirectoryA(PhotoFolder().c_str()));
  PutFile(recordTmp, "new record");
  PutFile(photoTmp, "new photo");
  PutFile(journal, recordTmp + "\r\n" + RecordFile("p") + "\r\n" + photoTmp + "\r\n" + PhotoFile("p") + "\r\n" +
                       IdentityLine(recordTmp));
  ASSERT_TRUE(MoveFileExA(recordTmp.c_str(), RecordFile("p").c_str(), 0));
  store::RemoveStaleTemporaryFiles();
  EXPECT_EQ(FileText(RecordFile("p")), "new record");
  EXPECT_EQ(Sorted(Tree()), Sorted({"data\\", "data\\保存中\\", "data\\联系人资料\\", "data\\联系人资料\\p.ini"}));
}

// Another copy of the program that stored the same contact after the kill, before this start: its pair stays,
// at every stage the journal of the ended write can show.
TEST_F(ContactStore, AStartNeverCompletesAPairOverOneStoredSince) {
  const std::string dead = "99999999";
  const std::string journal = root_ + "\\data\\保存中的联系人." + dead + ".txt";
  ASSERT_TRUE(CreateDirectoryA(SavingFolder().c_str(), nullptr));
  // Another copy's write: each file replaced by a move, as WriteContact replaces them.
  auto storeByAnotherCopy = [&](const std::string& name) {
    for (const auto& [target, text] : {std::pair{RecordFile(name), std::string("[个人信息1]\r\n姓名=其他副本\r\n")},
                                       std::pair{PhotoFile(name), std::string("other copy's photo")}}) {
      PutFile(root_ + "\\other.tmp", text);
      ASSERT_TRUE(MoveFileExA((root_ + "\\other.tmp").c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING));
    }
  };
  const struct {
    const char* stage;
    bool newRecord;  // the ended write's record was new: it went first
    bool firstMoved;
  } cases[] = {
      {"a new record, nothing moved", true, false},
      {"a new record, the record moved", true, true},
      {"a stored record, nothing moved", false, false},
      {"a stored record, the photo moved", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    const std::string name = c.newRecord ? "新的" : "旧的";
    const std::string recordTmp = SavingFolder() + "\\联系人资料." + dead + ".tmp";
    const std::string photoTmp = SavingFolder() + "\\联系人相片." + dead + ".tmp";
    const std::string recordLines = recordTmp + "\r\n" + RecordFile(name) + "\r\n";
    const std::string photoLines = photoTmp + "\r\n" + PhotoFile(name) + "\r\n";
    DeleteFileA(RecordFile(name).c_str());
    DeleteFileA(PhotoFile(name).c_str());
    PutFile(recordTmp, "[个人信息1]\r\n姓名=被杀的\r\n");
    PutFile(photoTmp, "killed write's photo");
    if (c.newRecord) {
      PutFile(journal, recordLines + photoLines + IdentityLine(recordTmp));
      if (c.firstMoved) {
        ASSERT_TRUE(MoveFileExA(recordTmp.c_str(), RecordFile(name).c_str(), 0));
      }
    } else {
      PutFile(RecordFile(name), "[个人信息1]\r\n姓名=旧的\r\n");
      PutFile(PhotoFile(name), "old photo");
      PutFile(journal, photoLines + recordLines + IdentityLine(RecordFile(name)));
      if (c.firstMoved) {
        ASSERT_TRUE(MoveFileExA(photoTmp.c_str(), PhotoFile(name).c_str(), MOVEFILE_REPLACE_EXISTING));
      }
    }
    storeByAnotherCopy(name);
    store::RemoveStaleTemporaryFiles();
    EXPECT_EQ(FileText(RecordFile(name)), "[个人信息1]\r\n姓名=其他副本\r\n");
    EXPECT_EQ(FileText(PhotoFile(name)), "other copy's photo");
    EXPECT_FALSE(Exists(journal));
    EXPECT_FALSE(Exists(recordTmp));
    EXPECT_FALSE(Exists(photoTmp));
  }
}

// The start completes a pair under its contact's lock: while a running copy writes that contact, the journal
// and its temporaries wait for the start after.
TEST_F(ContactStore, AStartWaitsForTheLockOfTheContactItCompletes) {
  const std::string dead = "99999999";
  const std::string journal = root_ + "\\data\\保存中的联系人." + dead + ".txt";
  const std::string recordTmp = SavingFolder() + "\\联系人资料." + dead + ".tmp";
  const std::string photoTmp = SavingFolder() + "\\联系人相片." + dead + ".tmp";
  ASSERT_TRUE(CreateDirectoryA(SavingFolder().c_str(), nullptr));
  PutFile(recordTmp, "new record");
  PutFile(photoTmp, "new photo");
  PutFile(journal, recordTmp + "\r\n" + RecordFile("l") + "\r\n" + photoTmp + "\r\n" + PhotoFile("l") + "\r\n" +
                       IdentityLine(recordTmp));
  {
    LockHolder other("L");  // the same record file in another letter case
    ASSERT_TRUE(other.Held());
    store::RemoveStaleTemporaryFiles();
    EXPECT_FALSE(Exists(RecordFile("l")));
    EXPECT_EQ(FileText(recordTmp), "new record");
    EXPECT_EQ(FileText(photoTmp), "new photo");
    EXPECT_TRUE(Exists(journal));
  }
  store::RemoveStaleTemporaryFiles();
  EXPECT_EQ(FileText(RecordFile("l")), "new record");
  EXPECT_EQ(FileText(PhotoFile("l")), "new photo");
  EXPECT_EQ(Tree().size(), 6u);
}

// The next start completes a pair only once its move can be made: the target held at one start, the journal
// and the temporary wait for the start after.
TEST_F(ContactStore, APairThatCannotBeCompletedAtStartWaitsForTheNextStart) {
  const std::string dead = "99999999";
  const std::string recordTmp = SavingFolder() + "\\联系人资料." + dead + ".tmp";
  const std::string photoTmp = SavingFolder() + "\\联系人相片." + dead + ".tmp";
  const std::string journal = root_ + "\\data\\保存中的联系人." + dead + ".txt";
  ASSERT_TRUE(CreateDirectoryA(SavingFolder().c_str(), nullptr));
  PutFile(RecordFile("r"), "old record");
  PutFile(PhotoFile("r"), "new photo");  // moved already
  PutFile(recordTmp, "new record");
  PutFile(journal, photoTmp + "\r\n" + PhotoFile("r") + "\r\n" + recordTmp + "\r\n" + RecordFile("r") + "\r\n" +
                       IdentityLine(RecordFile("r")));
  {
    os::UniqueFile held(CreateFileA(RecordFile("r").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    store::RemoveStaleTemporaryFiles();
    EXPECT_EQ(FileText(recordTmp), "new record");
    EXPECT_TRUE(Exists(journal));
  }
  store::RemoveStaleTemporaryFiles();
  EXPECT_EQ(FileText(RecordFile("r")), "new record");
  EXPECT_EQ(FileText(PhotoFile("r")), "new photo");
  EXPECT_EQ(Tree().size(), 6u);
}

// A journal that cannot be written stores nothing, and says why.
TEST_F(ContactStore, AJournalThatCannotBeWrittenStoresNothing) {
  ASSERT_TRUE(store::WriteContact("j", NameAndOther("j", "旧"), BytesOf("old photo")).photo);
  const std::string oldRecord = FileText(RecordFile("j"));
  const std::string journal = root_ + "\\data\\保存中的联系人." + std::to_string(GetCurrentProcessId()) + ".txt";
  ASSERT_TRUE(CreateDirectoryA(journal.c_str(), nullptr));  // a folder in the journal's place
  const store::ContactWrite done = store::WriteContact("j", NameAndOther("j", "新"), BytesOf("new photo"));
  EXPECT_FALSE(done.record);
  EXPECT_FALSE(done.photo);
  EXPECT_EQ(done.recordError, static_cast<unsigned long>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(FileText(RecordFile("j")), oldRecord);
  EXPECT_EQ(FileText(PhotoFile("j")), "old photo");
  ASSERT_TRUE(RemoveDirectoryA(journal.c_str()));
  EXPECT_EQ(Tree().size(), 6u) << "no temporary file is left";
}

}  // namespace
