// The executable's folder, cut with the double-byte-aware rule.
#include "os/RunDirectory.h"

#include <windows.h>

#include "base/GbkText.h"
#include "base/Text.h"

namespace os {

namespace {
// The executable's own path through the W function: a folder with a character GBK lacks keeps it (the A form
// would give '?', a path that names nothing).
std::string ComputeRunDirectory() {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH - 1);  // at most 259 units
  return base::DirectoryOfPath(base::WideToText(std::wstring_view(path, n < MAX_PATH ? n : 0)));
}
}  // namespace

const std::string& RunDirectory() {
  static const std::string dir = ComputeRunDirectory();
  return dir;
}

void InitRunDirectory() {
  const std::string& dir = RunDirectory();
  // "C:" alone would name the drive's current folder, not its root.
  const std::string target = (dir.size() == 2 && dir[1] == ':') ? dir + "\\" : dir;
  SetCurrentDirectoryW(base::TextToWide(target).c_str());
}

}  // namespace os
