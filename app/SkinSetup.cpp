// The skin step of start-up: SkinH_EL.dll written beside the program when missing, skin 11 attached,
// aero set; both library calls made through the stack check.
#include "app/SkinSetup.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/RuntimeErrorStop.h"
#include "base/Text.h"
#include "os/Files.h"
#include "os/Handle.h"
#include "os/Library.h"
#include "os/RunDirectory.h"
#include "resources/skins/SkinResources.h"

namespace app {

namespace {

constexpr char kSkinLibraryFile[] = "SkinH_EL.dll";
constexpr char kAttachResName[] = "SkinH_AttachRes";
constexpr char kSetAeroName[] = "SkinH_SetAero";
constexpr char kStackErrorText[] = "调用DLL命令后发现堆栈错误";
constexpr int kStackErrorCode = 6;
constexpr int kStartupSkin = 11;
constexpr char kEmptyText[] = "";

os::LibraryFunction g_attachRes(kSkinLibraryFile, kAttachResName);
os::LibraryFunction g_setAero(kSkinLibraryFile, kSetAeroName);

// An RCDATA block of the executable; empty when it is missing.
std::span<const unsigned char> Resource(int id) {
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  const DWORD size = SizeofResource(nullptr, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return {};
  return {static_cast<const unsigned char*>(data), size};
}

std::span<const unsigned char> SkinLibraryImage() { return Resource(YSL_RES_SKIN_LIBRARY); }

std::span<const unsigned char> EmbeddedSkin(int number) { return Resource(YSL_RES_FIRST_SKIN + number - 1); }

std::string SkinLibraryPath() { return os::RunDirectory() + "\\" + kSkinLibraryFile; }

// The function's address; a library that cannot be loaded or lacks the function stops the program.
FARPROC Resolved(os::LibraryFunction& function) {
  FARPROC address = function.Resolve();
  if (!address) {
    RuntimeErrorStop(std::string("无法找到指定DLL库文件“") + function.LibraryFile() + "”中的输出命令“" +
                         function.FunctionName() + "”",
                     0);
  }
  return address;
}

void CheckStack(int stackDelta) {
  if (stackDelta != 0) RuntimeErrorStop(kStackErrorText, kStackErrorCode);
}

uintptr_t Arg(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// Writes the image as a new file; a write that fails or comes out short leaves nothing behind, so that a
// later start, with room again, writes the library anew.
bool WriteLibraryImage(const std::string& path, std::span<const unsigned char> image) {
  if (os::WriteFileBytes(path, image.data(), image.size())) return true;
  DeleteFileW(base::TextToWide(path).c_str());
  return false;
}

// A file shorter than the image that holds its first bytes is a write of ours cut short (a crash or a
// power loss in an earlier run): the library was never whole there.
bool IsUnfinishedLibrary(const std::string& path, const WIN32_FIND_DATAW& found,
                         std::span<const unsigned char> image) {
  if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  if (found.nFileSizeHigh != 0 || found.nFileSizeLow >= image.size()) return false;  // no read for the usual case
  const os::FileRead read = os::ReadFileBytesLimited(path, image.size() - 1);
  return read.status == os::ReadStatus::Ok &&
         std::equal(read.bytes.begin(), read.bytes.end(), image.begin());
}

}  // namespace

void EnsureLibraryFile(const std::string& path, std::span<const unsigned char> image) {
  {
    const std::wstring widePath = base::TextToWide(path);
    WIN32_FIND_DATAW found;
    os::UniqueFind search(FindFirstFileW(widePath.c_str(), &found));
    // A file of any kind, or a folder, is left as it is, unless it is our own unfinished write.
    if (search && !IsUnfinishedLibrary(path, found, image)) return;
    // A hidden file cannot be created anew over (CREATE_ALWAYS refuses it): unhide it first.
    if (search) SetFileAttributesW(widePath.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  if (WriteLibraryImage(path, image)) SetFileAttributesW(base::TextToWide(path).c_str(), FILE_ATTRIBUTE_HIDDEN);
}

void EnsureSkinLibraryFile() { EnsureLibraryFile(SkinLibraryPath(), SkinLibraryImage()); }

void AttachEmbeddedSkin(int number) {
  EnsureSkinLibraryFile();
  // A private copy for the one call: the library never keeps a pointer into the program's resources.
  std::vector<unsigned char> copy;
  const unsigned char* data = nullptr;
  uint32_t length = 0;
  if (number >= 1 && number <= YSL_SKIN_COUNT) {
    const std::span<const unsigned char> block = EmbeddedSkin(number);
    copy.assign(block.begin(), block.end());
    data = copy.data();
    length = static_cast<uint32_t>(copy.size());
  }
  FARPROC attachRes = Resolved(g_attachRes);
  const uintptr_t args[6] = {Arg(data), length, Arg(kEmptyText), 0, 0, 0};
  int stackDelta = 0;
  ysl_call_checked(attachRes, args, 6, &stackDelta);
  CheckStack(stackDelta);
}

void ApplySkinAero() {
  EnsureSkinLibraryFile();
  FARPROC setAero = Resolved(g_setAero);
  const uintptr_t args[1] = {1};
  int stackDelta = 0;
  ysl_call_checked(setAero, args, 1, &stackDelta);
  CheckStack(stackDelta);
}

void SkinSetup(platform::Window&) {
  AttachEmbeddedSkin(kStartupSkin);
  ApplySkinAero();
}

void ReleaseSkinLibrary() {
  g_attachRes.Release();
  g_setAero.Release();
}

}  // namespace app
