// The skin step's calls as a library sees them, with a recording stand-in placed beside the test program.
#include "app/SkinSetup.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/Files.h"
#include "os/RunDirectory.h"

namespace {

std::string WindowsPath(std::string unixPath) {
  for (char& c : unixPath) {
    if (c == '/') c = '\\';
  }
  return "Z:" + unixPath;
}

std::string ReadText(const std::string& path) {
  std::string text;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return text;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
  CloseHandle(f);
  return text;
}

std::string ReadBytes(const std::string& path) { return ReadText(path); }

// The calls the stand-in noted, without whether a start-up window was visible (there is none here).
std::string Calls(const std::string& path) {
  std::string text = ReadText(path);
  for (size_t at; (at = text.find("visible=")) != std::string::npos;) {
    const size_t end = text.find(' ', at);
    text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  }
  return text;
}

// The stand-in as RunDirectory\SkinH_EL.dll for one test, removed again afterwards. ctest runs tests in
// parallel processes, and they all share that one file: a named mutex lets one test hold it at a time.
class SkinSetupCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    lock_ = CreateMutexW(nullptr, FALSE, L"YslSkinSetupCallsTests");
    ASSERT_NE(lock_, nullptr);
    const DWORD waited = WaitForSingleObject(lock_, 60000);
    ASSERT_TRUE(waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED);
    library_ = os::RunDirectory() + "\\SkinH_EL.dll";
    log_ = os::RunDirectory() + "\\skincalls.txt";
    DeleteFileA(log_.c_str());
    ASSERT_TRUE(CopyFileA(WindowsPath(YSL_SKIN_ARGS_RECORDER).c_str(), library_.c_str(), FALSE));
  }
  void TearDown() override {
    app::ReleaseSkinLibrary();
    DeleteFileA(library_.c_str());
    DeleteFileA(log_.c_str());
    if (lock_) {
      ReleaseMutex(lock_);
      CloseHandle(lock_);
    }
  }
  HANDLE lock_ = nullptr;
  std::string library_, log_;
};

TEST_F(SkinSetupCalls, NumberOutsideTheSkinsPassesNullAndZero) {
  for (int number : {0, 34, -1}) app::AttachEmbeddedSkin(number);
  EXPECT_EQ(Calls(log_),
            "AttachRes data=null size=0 magic=---- text=[] ints=0,0,0\r\n"
            "AttachRes data=null size=0 magic=---- text=[] ints=0,0,0\r\n"
            "AttachRes data=null size=0 magic=---- text=[] ints=0,0,0\r\n");
}

TEST_F(SkinSetupCalls, AeroIsSetToOne) {
  app::ApplySkinAero();
  EXPECT_EQ(Calls(log_), "SetAero value=1\r\n");
}

TEST_F(SkinSetupCalls, PresentLibraryIsNeverRewritten) {
  const std::string before = ReadBytes(library_);
  const DWORD attributes = GetFileAttributesA(library_.c_str());
  app::EnsureSkinLibraryFile();
  app::AttachEmbeddedSkin(0);
  app::ApplySkinAero();
  EXPECT_EQ(ReadBytes(library_), before);
  EXPECT_EQ(GetFileAttributesA(library_.c_str()), attributes);
}

// The library file's rule on its own: a write cut short by a full disk, a crash or a power loss is ours
// to finish; anything else present stays as it is.
class SkinLibraryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = os::RunDirectory() + "\\lib-" + info->name() + "-" + std::to_string(GetCurrentProcessId()) +
            ".dll";
    for (int i = 0; i < 5000; ++i) image_.push_back(static_cast<unsigned char>(i * 7 + i / 256));
  }
  void TearDown() override {
    SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path_.c_str());
    RemoveDirectoryA(path_.c_str());
  }
  void Put(const std::vector<unsigned char>& bytes, DWORD attributes) {
    ASSERT_TRUE(os::WriteFileBytes(path_, bytes));
    ASSERT_TRUE(SetFileAttributesA(path_.c_str(), attributes));
  }
  std::vector<unsigned char> Prefix(size_t n) const { return {image_.begin(), image_.begin() + n}; }
  // Wine always reports the archive bit of a regular file; the hidden bit is what matters here.
  bool Hidden() const { return (GetFileAttributesA(path_.c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0; }

  std::string path_;
  std::vector<unsigned char> image_;
};

TEST_F(SkinLibraryFile, AWriteCutShortIsWrittenAnew) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{4096}, size_t{4999}}) {
    Put(Prefix(n), FILE_ATTRIBUTE_HIDDEN);  // as the earlier run left it
    app::EnsureLibraryFile(path_, image_);
    EXPECT_EQ(os::ReadFileBytes(path_), image_) << n;
    EXPECT_TRUE(Hidden()) << n;
  }
}

TEST_F(SkinLibraryFile, AnyOtherFileStaysAsItIs) {
  std::vector<unsigned char> changed = Prefix(4096);
  changed[100] ^= 1;
  std::vector<unsigned char> longer = image_;
  longer.push_back(0);
  const std::pair<const char*, std::vector<unsigned char>> files[] = {
      {"the whole image", image_},
      {"a shorter file that differs", changed},
      {"longer than the image", longer},
      {"same length, other bytes", std::vector<unsigned char>(image_.size(), 0x5A)},
  };
  for (const auto& [what, bytes] : files) {
    Put(bytes, FILE_ATTRIBUTE_NORMAL);
    app::EnsureLibraryFile(path_, image_);
    EXPECT_EQ(os::ReadFileBytes(path_), bytes) << what;
    EXPECT_FALSE(Hidden()) << what;
  }
}

TEST_F(SkinLibraryFile, MissingFileIsWrittenAndHiddenAFolderIsLeft) {
  app::EnsureLibraryFile(path_, image_);
  EXPECT_EQ(os::ReadFileBytes(path_), image_);
  EXPECT_TRUE(Hidden());
  TearDown();
  ASSERT_TRUE(CreateDirectoryA(path_.c_str(), nullptr));
  app::EnsureLibraryFile(path_, image_);
  EXPECT_TRUE(GetFileAttributesA(path_.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
