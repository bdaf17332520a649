// The skin step's calls as a library sees them, with a recording stand-in placed beside the test program.
#include "app/SkinSetup.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RunDirectory.h"

namespace app {
void AttachEmbeddedSkin(int number);
void ApplySkinAero();
void EnsureSkinLibraryFile();
}  // namespace app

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
    library_ = platform::RunDirectory() + "\\SkinH_EL.dll";
    log_ = platform::RunDirectory() + "\\skincalls.txt";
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

}  // namespace
