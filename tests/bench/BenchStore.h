// A benchmark's store folder, removed with whatever its runs left in it.
#pragma once

#include <windows.h>

#include <string>

namespace bench {

// A folder with the files in it (not its subfolders).
inline void RemoveFolder(const std::string& dir) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((dir + "\\" + data.cFileName).c_str());
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  RemoveDirectoryA(dir.c_str());
}

inline void RemoveStore(const std::string& root) {
  for (const char* folder : {"\\data\\联系人资料", "\\data\\联系人相片", "\\data\\保存中"}) RemoveFolder(root + folder);
  RemoveDirectoryA((root + "\\data").c_str());
  RemoveDirectoryA(root.c_str());
}

}  // namespace bench
