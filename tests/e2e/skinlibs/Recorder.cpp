// A stand-in skin library that draws nothing and notes every call in skincalls.txt beside itself (used by
// the end-to-end tests and by the skin step's unit tests):
// the arguments, whether the start-up window was visible at that moment, and how the library was unloaded.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

HMODULE g_self = nullptr;

void Note(const char* line) {
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(g_self, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  char* slash = std::strrchr(path, '\\');
  if (!slash || static_cast<size_t>(slash - path) + 16 >= MAX_PATH) return;
  std::strcpy(slash + 1, "skincalls.txt");
  HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
  CloseHandle(f);
}

// -1: no such window yet; otherwise IsWindowVisible of it.
int StartupWindowVisible() {
  HWND w = FindWindowA(nullptr, "雁书录 V1.0");
  return w ? (IsWindowVisible(w) ? 1 : 0) : -1;
}

}  // namespace

extern "C" int __stdcall RecordAttachRes(const unsigned char* data, int size, const char* text, int a, int b, int c) {
  char magic[5] = "----";
  if (data && size >= 4) std::memcpy(magic, data, 4);
  for (char& ch : magic) {
    if (ch != 0 && (ch < 0x20 || ch > 0x7E)) ch = '?';
  }
  char line[256];
  std::snprintf(line, sizeof line, "AttachRes visible=%d data=%s size=%d magic=%s text=[%s] ints=%d,%d,%d\r\n",
                StartupWindowVisible(), data ? "set" : "null", size, magic, text ? text : "(null)", a, b, c);
  Note(line);
  return 0;
}

extern "C" int __stdcall RecordSetAero(int value) {
  char line[128];
  std::snprintf(line, sizeof line, "SetAero visible=%d value=%d\r\n", StartupWindowVisible(), value);
  Note(line);
  return 0;
}

// The last handle released by FreeLibrary (reserved null), or the process ending with the library loaded.
extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) g_self = self;
  if (reason == DLL_PROCESS_DETACH) Note(reserved ? "Unloaded at process exit\r\n" : "Released\r\n");
  return TRUE;
}
