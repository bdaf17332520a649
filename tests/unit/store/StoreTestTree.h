// A test store's folder removed with everything in it, read-only files too.
#pragma once

#include <windows.h>

#include <string>

#include "os/Handle.h"

namespace store_test {

inline void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA data;
  os::UniqueFind find(FindFirstFileA((dir + "\\*").c_str(), &data));
  if (find) {
    do {
      const std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = dir + "\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(find.Get(), &data));
  }
  find.Reset();
  RemoveDirectoryA(dir.c_str());
}

}  // namespace store_test
