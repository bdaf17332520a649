// A test store's folder made afresh with its record folder, and removed with everything in it, read-only
// files and names GBK lacks too.
#pragma once

#include <windows.h>

#include <string>

#include "base/Text.h"
#include "os/Handle.h"
#include "store/ContactStore.h"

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

// An empty installation at root with its record folder, made the store's root; false when a folder could not
// be made.
inline bool MakeStoreRoot(const std::string& root) {
  RemoveTree(root);
  const bool made = CreateDirectoryA(root.c_str(), nullptr) && CreateDirectoryA((root + "\\data").c_str(), nullptr) &&
                    CreateDirectoryA((root + "\\data\\联系人资料").c_str(), nullptr);
  store::SetRootForTesting(root);
  return made;
}

}  // namespace store_test
