// The record folder's listing and its change watch, against the system's real file functions (under Wine).
#include "store/ContactListing.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "os/Files.h"
#include "os/RunDirectory.h"
#include "store/ContactStore.h"

namespace {

// Builds a real root\data\record folder on disk for a test and points the store at it. The root's
// name holds the test's name but no process id, so a later run of the same test meets the same
// path again.
struct ListingFolder : ::testing::Test {
  // A folder of each test's own: ctest runs the tests side by side.
  std::string root = os::RunDirectory() + "\\listing-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string folder = root + "\\data\\联系人资料";

  void SetUp() override {
    // Clears what an interrupted earlier run left under this root; a leftover record file would
    // otherwise turn up in the listing.
    TearDown();
    // CreateDirectoryA makes one level at a time, so parents come before children.
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA((root + "\\data").c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    store::SetRootForTesting(root);
  }
  void TearDown() override {
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const std::string path = folder + "\\" + d.cFileName;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveDirectoryA(path.c_str());
        } else {
          DeleteFileA(path.c_str());
        }
      } while (FindNextFileA(h, &d));
      // The search handle is closed first, since an open one can keep the folder from being
      // removed.
      FindClose(h);
    }
    // RemoveDirectoryA takes only empty folders, hence innermost first.
    RemoveDirectoryA(folder.c_str());
    RemoveDirectoryA((root + "\\data").c_str());
    RemoveDirectoryA(root.c_str());
    store::SetRootForTesting("");
  }
  // A failed ASSERT here leaves only this helper: the failure is recorded, but the calling test
  // runs on.
  void Write(const std::string& file, const std::string& text) {
    ASSERT_TRUE(os::WriteFileBytes(folder + "\\" + file, text.data(), text.size()));
  }
  // Sorted by bytes, so the expectations don't depend on the order the listing returns: "Tom"
  // comes before "张三".
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const store::ListedContact& c : store::ListContacts()) names.push_back(c.name);
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The watch's notifications come from another thread of the system: waited for a while.
bool ChangedWithin(store::RecordFolderWatch& watch, DWORD ms) {
  for (const DWORD start = GetTickCount();; Sleep(20)) {
    if (watch.Changed()) return true;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. The watch is asked before the time is checked, so even ms = 0 asks once.
    if (GetTickCount() - start >= ms) return false;
  }
}

// One change may signal more than once: the watch counts as settled once it has said nothing for quiet
// milliseconds. False when it never settles (no watch at all says "changed" every time).
bool SettledWithin(store::RecordFolderWatch& watch, DWORD quiet, DWORD ms) {
  const DWORD start = GetTickCount();
  // Counting from the start lets a watch that is silent throughout settle after quiet ms. With
  // quiet = 200 and a last change seen at 60 ms, the first look at 260 ms or later returns true.
  for (DWORD lastChange = start;; Sleep(20)) {
    const DWORD now = GetTickCount();
    if (watch.Changed()) {
      lastChange = now;
    } else if (now - lastChange >= quiet) {
      return true;
    }
    if (now - start >= ms) return false;
  }
}

TEST_F(ListingFolder, ListsRecordFilesOnlyWithTheirSizes) {
  const std::string record = "[个人信息1]\r\n姓名=张三\r\n";
  Write("张三.ini", record);
  Write("Tom.INI", "");
  Write("李四.ini.123.tmp", "");
  Write("王五.txt", "");
  Write(".ini", "");
  ASSERT_TRUE(CreateDirectoryA((folder + "\\目录.ini").c_str(), nullptr));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Tom", "张三"}));
  for (const store::ListedContact& c : store::ListContacts()) {
    EXPECT_EQ(c.size, c.name == "Tom" ? 0u : record.size()) << c.name;
    EXPECT_NE(c.lastWrite, 0u);
  }
}

TEST_F(ListingFolder, TheWatchSaysWhenFilesAreAddedWrittenOrRemoved) {
  store::RecordFolderWatch watch;
  EXPECT_TRUE(watch.Changed()) << "the first time";
  Write("张三.ini", "a");
  EXPECT_TRUE(ChangedWithin(watch, 10000)) << "added";
  // Late signals of the same write are used up here; one left over would pass for the next step's
  // change.
  ASSERT_TRUE(SettledWithin(watch, 200, 10000)) << "the watch goes on saying changed";
  EXPECT_FALSE(ChangedWithin(watch, 300)) << "nothing happened";

  // Appending to the existing file takes it from 1 byte to 3 without touching any name, so the
  // watch has to notice writes as well as names.
  HANDLE h = CreateFileA((folder + "\\张三.ini").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SetFilePointer(h, 0, nullptr, FILE_END);
  DWORD written = 0;
  WriteFile(h, "bc", 2, &written, nullptr);
  CloseHandle(h);
  EXPECT_TRUE(ChangedWithin(watch, 10000)) << "written";
  ASSERT_TRUE(SettledWithin(watch, 200, 10000)) << "the watch goes on saying changed";

  ASSERT_TRUE(DeleteFileA((folder + "\\张三.ini").c_str()));
  EXPECT_TRUE(ChangedWithin(watch, 10000)) << "removed";
}

TEST_F(ListingFolder, NoFolderNoWatch) {
  // TearDown also resets the store's root, so it is set again, now to a path that no longer
  // exists.
  TearDown();
  store::SetRootForTesting(root);
  store::RecordFolderWatch watch;
  EXPECT_TRUE(watch.Changed());
  // The first answer is true even with a working watch; only the second shows that there is none.
  EXPECT_TRUE(watch.Changed()) << "without a folder every listing is asked for";
  EXPECT_TRUE(store::ListContacts().empty());
}

}  // namespace
