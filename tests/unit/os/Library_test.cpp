// Loading a function of an outside library by name: the candidates, the kept handle, the safe bare name.
#include "os/Library.h"

#include <gtest/gtest.h>

#include <string>

#include "os/RunDirectory.h"

namespace {

// GetTempPathA ends its path with a backslash, so the name is appended directly. The result of
// CreateDirectoryA is ignored, so a folder left by an earlier run is used again.
std::string TempFolder(const char* name) {
  char base[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, base);
  std::string dir = std::string(base) + name;
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

// Takes an absolute Unix path, since Wine's drive Z: is the Unix root: "/a/b.dll" becomes
// "Z:\a\b.dll".
std::string WindowsPath(std::string unixPath) {
  for (char& c : unixPath) {
    if (c == '/') c = '\\';
  }
  return "Z:" + unixPath;
}

TEST(LibraryFunction, CandidatesAreBesideTheExecutable) {
  EXPECT_EQ(os::RunDirectoryCandidate("SkinH_EL.dll"), os::RunDirectory() + "\\SkinH_EL.dll");
  EXPECT_EQ(os::ExecutableFolderCandidate("SkinH_EL.dll"), os::RunDirectory() + "\\SkinH_EL.dll");
}

TEST(LibraryFunction, ResolvesFromTheSystemFolderAndKeepsTheHandle) {
  if (GetModuleHandleA("msimg32.dll")) GTEST_SKIP() << "msimg32.dll is loaded already: the handle cannot be watched";
  os::LibraryFunction f("msimg32.dll", "GradientFill");
  const FARPROC first = f.Resolve();
  ASSERT_NE(first, nullptr);
  HMODULE module = GetModuleHandleA("msimg32.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(first, GetProcAddress(module, "GradientFill"));
  EXPECT_EQ(f.Resolve(), first);
  // GetModuleHandleA adds no reference, so the lookups above do not hold the library. Had the
  // second Resolve loaded it again, one release would leave it loaded and the next check would
  // fail.
  f.Release();
  EXPECT_EQ(GetModuleHandleA("msimg32.dll"), nullptr);
}

TEST(LibraryFunction, MissingFunctionReleasesTheLibrary) {
  if (GetModuleHandleA("msimg32.dll")) GTEST_SKIP() << "msimg32.dll is loaded already: the handle cannot be watched";
  os::LibraryFunction f("msimg32.dll", "SkinH_AttachRes");
  EXPECT_EQ(f.Resolve(), nullptr);
  EXPECT_EQ(GetModuleHandleA("msimg32.dll"), nullptr);
}

TEST(LibraryFunction, BareNameIgnoresTheCurrentFolder) {
  // A library that only the current folder holds: a plain LoadLibraryA would take it, the loader must not.
  const std::string dir = TempFolder("ysl-bare-name");
  const std::string planted = dir + "\\ysl_planted.dll";
  // FALSE lets the copy replace one left by an earlier run.
  ASSERT_TRUE(CopyFileA(WindowsPath(YSL_SKIN_LIBRARY_FILE).c_str(), planted.c_str(), FALSE));
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str()));

  os::LibraryFunction f("ysl_planted.dll", "SkinH_SetAero");
  EXPECT_EQ(f.Resolve(), nullptr);
  EXPECT_EQ(os::LoadBareLibrary("ysl_planted.dll"), nullptr);
  // The control: it shows that the copy loads and that the current folder is searched, so the
  // nulls above come from the loader's search. It runs last because a bare name also matches a
  // module already loaded.
  HMODULE plain = LoadLibraryA("ysl_planted.dll");
  EXPECT_NE(plain, nullptr) << "the planted library should be found by the unsafe search";
  if (plain) FreeLibrary(plain);

  // The current folder belongs to the whole process, and Windows does not remove a folder that is
  // current, so it is restored before the cleanup.
  SetCurrentDirectoryA(previous);
  DeleteFileA(planted.c_str());
  RemoveDirectoryA(dir.c_str());
}

}  // namespace
