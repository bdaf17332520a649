// The skin step of start-up: SkinH_EL.dll written beside the program when missing, skin 11 attached,
// aero set; both library calls made through the stack check.
#include "app/SkinSetup.h"

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/RuntimeErrorStop.h"
#include "platform/Handle.h"
#include "platform/Library.h"
#include "platform/RunDirectory.h"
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

platform::LibraryFunction g_attachRes(kSkinLibraryFile, kAttachResName);
platform::LibraryFunction g_setAero(kSkinLibraryFile, kSetAeroName);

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

std::string SkinLibraryPath() { return platform::RunDirectory() + "\\" + kSkinLibraryFile; }

// The function's address; a library that cannot be loaded or lacks the function stops the program.
FARPROC Resolved(platform::LibraryFunction& function) {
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

uint32_t Arg(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

}  // namespace

// The steps of SkinSetup, each usable alone.
void EnsureSkinLibraryFile();
void AttachEmbeddedSkin(int number);
void ApplySkinAero();

void EnsureSkinLibraryFile() {
  {
    WIN32_FIND_DATAA found;
    platform::UniqueFind search(FindFirstFileA(SkinLibraryPath().c_str(), &found));
    if (search) return;  // a file of any kind, or a folder: left as it is
  }
  const std::span<const unsigned char> image = SkinLibraryImage();
  {
    platform::UniqueFile file(
        CreateFileA(SkinLibraryPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) {
      DWORD written = 0;
      WriteFile(file.Get(), image.data(), static_cast<DWORD>(image.size()), &written, nullptr);
    }
  }
  SetFileAttributesA(SkinLibraryPath().c_str(), FILE_ATTRIBUTE_HIDDEN);
}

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
  const uint32_t args[6] = {Arg(data), length, Arg(kEmptyText), 0, 0, 0};
  int stackDelta = 0;
  ysl_call_checked(attachRes, args, 6, &stackDelta);
  CheckStack(stackDelta);
  std::vector<unsigned char>().swap(copy);
}

void ApplySkinAero() {
  EnsureSkinLibraryFile();
  FARPROC setAero = Resolved(g_setAero);
  const uint32_t args[1] = {1};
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
