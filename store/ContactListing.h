// The stored contacts as the record folder lists them, and a watch that says when the listing is out of date.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/Handle.h"

namespace store {

struct ListedContact {
  std::string name;         // the record file's name without ".ini"
  uint64_t lastWrite = 0;   // the file's last-write time and size, as the listing gives them
  uint64_t size = 0;
};

// The contacts of data\联系人资料 in the system's order: every file named <usable name>.ini.
std::vector<ListedContact> ListContacts();
// Their names alone.
std::vector<std::string> ListContactNames();

// Says when the record folder's files have changed (added, removed, renamed or written) since the last
// listing. Without a watch (no folder yet, or the system refuses one) it says so every time.
class RecordFolderWatch {
 public:
  // True the first time, after a change, and whenever there is no watch; the watch is armed again.
  bool Changed();

 private:
  os::UniqueChangeNotification watch_;
  std::string folder_;
};

}  // namespace store
