// A test store's folder removed with everything in it, read-only files and names GBK lacks too.
#pragma once

#include <windows.h>

#include <string>

#include "base/Text.h"
#include "os/Handle.h"

namespace store_test {

inline void RemoveTreeW(const std::wstring& dir) {
  WIN32_FIND_DATAW data;
  os::UniqueFind find(FindFirstFileW((dir + L"\\*").c_str(), &data));
  if (find) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = dir + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTreeW(path);
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find.Get(), &data));
  }
  find.Reset();
  RemoveDirectoryW(dir.c_str());
}

inline void RemoveTree(const std::string& dir) { RemoveTreeW(base::TextToWide(dir)); }

}  // namespace store_test
