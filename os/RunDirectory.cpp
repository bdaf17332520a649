// The executable's folder, cut with the double-byte-aware rule.
#include "os/RunDirectory.h"

#include <windows.h>

#include "base/GbkText.h"

namespace os {

namespace {
std::string ComputeRunDirectory() {
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH - 1);  // at most 259 bytes
  return base::DirectoryOfPath(std::string_view(path, n));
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
  SetCurrentDirectoryA(target.c_str());
}

}  // namespace os
