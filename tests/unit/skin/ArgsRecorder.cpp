// A stand-in SkinH_EL.dll for the skin step's unit tests: notes the arguments of every call in
// skinargs.txt beside itself and removes exactly its arguments.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Each exported call is turned into one line of text and appended to a log next to this module;
// the module handle kept at process attach is how Note finds that folder.
HMODULE g_self = nullptr;

void Note(const char* line) {
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(g_self, path, MAX_PATH);
  char* slash = (n > 0 && n < MAX_PATH) ? std::strrchr(path, '\\') : nullptr;
  // The 16 covers the backslash, the 12 characters of the file name and the ending zero, so the
  // copy stays inside path; without a whole module path nothing is noted.
  if (!slash || static_cast<size_t>(slash - path) + 16 >= MAX_PATH) return;
  std::strcpy(slash + 1, "skinargs.txt");
  HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
  CloseHandle(f);
}

}  // namespace

extern "C" int __stdcall ArgsAttachRes(const unsigned char* data, int size, const char* text, int a, int b, int c) {
  char line[160];
  // The text is told only as null, empty or other, so no foreign bytes reach the log.
  std::snprintf(line, sizeof line, "AttachRes data=%s size=%d text=%s ints=%d,%d,%d\r\n", data ? "set" : "null", size,
                text ? (*text ? "other" : "empty") : "null", a, b, c);
  Note(line);
  return 0;
}

extern "C" int __stdcall ArgsSetAero(int value) {
  char line[64];
  std::snprintf(line, sizeof line, "SetAero %d\r\n", value);
  Note(line);
  return 0;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_self = self;
  return TRUE;
}
