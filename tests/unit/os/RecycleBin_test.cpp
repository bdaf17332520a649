// Moving files to the Recycle Bin under Wine (its XDG trash): what went, what stayed and why, and that no
// file is ever deleted for good, whatever the trash folder lets the shell do.
#include "os/RecycleBin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Text.h"
#include "os/Files.h"
#include "os/Handle.h"
#include "os/RunDirectory.h"

namespace os {
void PrintTo(const NotRecycled& n, std::ostream* out) { *out << n.path << "：" << n.reason; }
}  // namespace os

namespace {

using os::NotRecycled;
using os::RecycleMode;

const char kInUse[] = "文件正被其他程序使用";
const char kRefused[] = "回收站无法收下此文件";

// Through the W functions, so that names GBK lacks are seen and removed too.
void RemoveTreeW(const std::wstring& dir) {
  WIN32_FIND_DATAW data;
  os::UniqueFind find(FindFirstFileW((dir + L"\\*").c_str(), &data));
  if (find) {
    do {
      const std::wstring name = data.cFileName, path = dir + L"\\" + name;
      if (name == L"." || name == L"..") continue;
      SetFileAttributesW(path.c_str(), data.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTreeW(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find.Get(), &data));
  }
  find.Reset();
  RemoveDirectoryW(dir.c_str());
}

void RemoveTree(const std::string& dir) { RemoveTreeW(base::TextToWide(dir)); }

// The files of a folder, as the program's texts.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  os::UniqueFind find(FindFirstFileW(base::TextToWide(dir + "\\*").c_str(), &data));
  if (!find) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(base::WideToText(name));
  } while (FindNextFileW(find.Get(), &data));
  std::sort(names.begin(), names.end());
  return names;
}

std::string Text(const std::string& path) {
  const base::Bytes bytes = os::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// A file held by another program that lets nobody rename or delete it.
struct Held {
  os::UniqueHandle<os::FileTraits> file;
  explicit Held(const std::string& path)
      : file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {}
};

// One trash for the whole test program, beside it: Wine's shell reads XDG_DATA_HOME once, at its first use of
// the trash, and keeps the folders' paths. Each test gets the trash fresh, and a folder of files of its own.
class RecycleBin : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override {
    RemoveTree(dir_);
    RemoveTree(home_);
  }

  void Fresh() {
    static const std::string home = [] {
      const std::string dir = os::RunDirectory() + "\\recycle-xdg-" + std::to_string(GetCurrentProcessId());
      std::string unix = dir.substr(2);  // drive Z: is the Unix root
      for (char& c : unix) {
        if (c == '\\') c = '/';
      }
      SetEnvironmentVariableA("XDG_DATA_HOME", unix.c_str());
      return dir;
    }();
    home_ = home;
    RemoveTree(home_);
    trash_ = home + "\\Trash";
    for (const std::string& dir : {home, trash_, TrashFiles(), TrashInfo()}) {
      ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr)) << dir;
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = os::RunDirectory() + "\\recycle-" + info->name() + "-" + std::to_string(GetCurrentProcessId());
    RemoveTree(dir_);
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
  }

  std::string TrashFiles() const { return trash_ + "\\files"; }
  std::string TrashInfo() const { return trash_ + "\\info"; }
  // The trash folder replaced by a plain file, as a trash no program can write to.
  void Spoil(const std::string& trashFolder) const {
    RemoveTree(trashFolder);
    ASSERT_TRUE(os::WriteFileBytes(trashFolder, "x", 1));
  }
  std::string Put(const std::string& name, const std::string& text) const {
    const std::string path = dir_ + "\\" + name;
    EXPECT_TRUE(os::WriteFileBytes(path, text.data(), text.size()));
    return path;
  }

  std::string home_;
  std::string trash_;
  std::string dir_;
};

TEST_F(RecycleBin, FilesGoWithTheirBytesAndLeaveNothingBehind) {
  const std::string record = Put("张三.ini", "[个人信息1]\r\n姓名=张三\r\n");
  const std::string photo = Put("王 五.jpg", std::string("\xFF\xD8\x00\x01", 4));
  EXPECT_EQ(os::MoveToRecycleBin({record, photo}), std::vector<NotRecycled>{});
  EXPECT_EQ(Names(dir_), std::vector<std::string>{}) << "neither file, nor anything kept beside them";
  EXPECT_EQ(Text(TrashFiles() + "\\张三.ini"), "[个人信息1]\r\n姓名=张三\r\n");
  EXPECT_EQ(Text(TrashFiles() + "\\王 五.jpg"), std::string("\xFF\xD8\x00\x01", 4));
  EXPECT_EQ(Names(TrashInfo()).size(), 2u);
}

// Names GBK lacks reach the shell as they are, in its wide list of names, and one the shell deletes for good
// comes back under its own name.
TEST_F(RecycleBin, NamesGbkLacksGoWholeAndComeBackWhole) {
  const std::string record = base::Utf8ToText("\xE5\x88\x98\xE4\xB6\xAE.ini");             // 刘䶮.ini
  const std::string photo = base::Utf8ToText("\xE5\xA6\x88\xE5\xA6\x88\xE2\x9D\xA4\xEF\xB8\x8F.jpg");  // 妈妈❤️.jpg
  EXPECT_EQ(os::MoveToRecycleBin({Put(record, "r"), Put(photo, "p")}), std::vector<NotRecycled>{});
  EXPECT_EQ(Names(dir_), std::vector<std::string>{});
  EXPECT_EQ(Text(TrashFiles() + "\\" + record), "r");
  EXPECT_EQ(Text(TrashFiles() + "\\" + photo), "p");

  Fresh();
  Spoil(TrashFiles());
  const std::string path = Put(record, "r");
  EXPECT_EQ(os::MoveToRecycleBin({path}), (std::vector<NotRecycled>{{path, kRefused}}));
  EXPECT_EQ(Names(dir_), std::vector<std::string>{record});
  EXPECT_EQ(Text(path), "r");
}

TEST_F(RecycleBin, AFileThatDoesNotGoStaysWholeAndSaysWhy) {
  const struct {
    const char* what;
    bool hold;
    bool readOnly;
    const char* spoiled;  // the trash folder that is a plain file, or none
    const char* reason;
  } cases[] = {
      {"held by another program", true, false, nullptr, kInUse},
      // Wine's shell then answers success and moves nothing.
      {"a trash that cannot take the note of where the file came from", false, false, "info", kRefused},
      // Wine's shell then deletes the file for good, silently: it is put back.
      {"a trash that cannot take the file", false, false, "files", kRefused},
      // Nothing beside it can keep a read-only file; the shell's deletion fails on it.
      {"a read-only file, in a trash that cannot take it", false, true, "files", "文件是只读的，或没有写入的权限"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    if (c.spoiled) Spoil(trash_ + "\\" + c.spoiled);
    const std::string path = Put("张三.ini", "姓名=张三\r\n");
    if (c.readOnly) {
      ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    std::vector<NotRecycled> stayed;
    {
      Held held(c.hold ? path : "");
      stayed = os::MoveToRecycleBin({path});
    }
    EXPECT_EQ(stayed, (std::vector<NotRecycled>{{path, c.reason}}));
    EXPECT_EQ(Text(path), "姓名=张三\r\n");
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"张三.ini"}) << "nothing left beside it";
    EXPECT_EQ(Names(TrashFiles()), std::vector<std::string>{});
    TearDown();
  }
}

TEST_F(RecycleBin, EachFileTriesEveryFileAllOrNoneMovesNothingWhenOneIsHeld) {
  const std::string record = Put("张三.ini", "r");
  const std::string photo = Put("张三.jpg", "p");
  {
    Held held(photo);
    EXPECT_EQ(os::MoveToRecycleBin({record, photo}, RecycleMode::AllOrNone),
              (std::vector<NotRecycled>{{photo, kInUse}}));
  }
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"张三.ini", "张三.jpg"}));
  EXPECT_EQ(Names(TrashFiles()), std::vector<std::string>{});

  {
    Held held(record);
    EXPECT_EQ(os::MoveToRecycleBin({record, photo}), (std::vector<NotRecycled>{{record, kInUse}}));
  }
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"张三.ini"});
  EXPECT_EQ(Names(TrashFiles()), std::vector<std::string>{"张三.jpg"});
}

TEST_F(RecycleBin, AllOrNonePutsBackWhatWentWhenALaterFileDoesNotGo) {
  const std::string record = Put("张三.ini", "r");
  const std::string photo = Put("张三.jpg", "p");
  // Taken in the trash by a folder of that name: the trash cannot take the photo (Wine then deletes it).
  ASSERT_TRUE(CreateDirectoryA((TrashFiles() + "\\张三.jpg").c_str(), nullptr));
  EXPECT_EQ(os::MoveToRecycleBin({record, photo}, RecycleMode::AllOrNone),
            (std::vector<NotRecycled>{{photo, kRefused}}));
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"张三.ini", "张三.jpg"}));
  EXPECT_EQ(Text(record), "r");
  EXPECT_EQ(Text(photo), "p");
  // The record's copy stays in the trash, a file of its own: a later write to the record leaves it.
  ASSERT_TRUE(os::WriteFileBytes(record, "new", 3));
  EXPECT_EQ(Text(TrashFiles() + "\\张三.ini"), "r");
}

}  // namespace
