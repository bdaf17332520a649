// The skin library's drawing with a skin chosen by the test: SkinH_AttachRes ignores the bytes it is given
// and attaches testskin.she from its own folder instead (no file: the bytes given); SkinH_SetAero passes 0
// on when a file testaero0 lies beside it. Tests only.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "skin/SkinLibrary.h"

namespace {

HMODULE g_self = nullptr;

// A file beside this library; empty when the path would not fit.
std::string Beside(const char* name) {
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(g_self, path, MAX_PATH);
  char* slash = (n > 0 && n < MAX_PATH) ? std::strrchr(path, '\\') : nullptr;
  if (!slash || static_cast<size_t>(slash - path) + std::strlen(name) + 2 >= MAX_PATH) return {};
  std::strcpy(slash + 1, name);
  return path;
}

std::vector<unsigned char> ReadTestSkin() {
  const std::string path = Beside("testskin.she");
  if (path.empty()) return {};
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  std::vector<unsigned char> bytes(65536);
  DWORD got = 0;
  if (!ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
  CloseHandle(f);
  bytes.resize(got);
  return bytes;
}

}  // namespace

extern "C" int __stdcall FileSkinAttachRes(const unsigned char* data, int size, const char*, int, int, int) {
  const std::vector<unsigned char> chosen = ReadTestSkin();
  if (chosen.empty()) return skin::Attach(data, size);
  return skin::Attach(chosen.data(), static_cast<int>(chosen.size()));
}

extern "C" int __stdcall FileSkinSetAero(int on) {
  const std::string off = Beside("testaero0");
  if (!off.empty() && GetFileAttributesA(off.c_str()) != INVALID_FILE_ATTRIBUTES) on = 0;
  return skin::SetAero(on);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) g_self = self;
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) skin::Detach();
  return TRUE;
}
