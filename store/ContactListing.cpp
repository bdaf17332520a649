// Listing the record folder (FindFirstFileA) and watching it (FindFirstChangeNotificationA). The folder's own
// last-write time does not change when a file in it is written, so only the notification tells.
#include "store/ContactListing.h"

#include <windows.h>

#include "base/GbkText.h"
#include "store/ContactStore.h"

namespace store {

namespace {

constexpr char kRecordSuffix[] = ".ini";

std::string RecordFolder() { return base::DirectoryOfPath(ContactRecordPath("x")); }

uint64_t Join(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

}  // namespace

std::vector<ListedContact> ListContacts() {
  std::vector<ListedContact> out;
  WIN32_FIND_DATAA found;
  const std::string pattern = RecordFolder() + "\\*" + kRecordSuffix;
  os::UniqueFind search(FindFirstFileA(pattern.c_str(), &found));
  if (!search) return out;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string file = found.cFileName;
    // The pattern also finds names whose short form ends in .ini ("a.inix"): only the long name counts.
    const size_t n = file.size() - (sizeof kRecordSuffix - 1);
    if (file.size() < sizeof kRecordSuffix || _stricmp(file.c_str() + n, kRecordSuffix) != 0) continue;
    std::string name = file.substr(0, n);
    if (name.empty() || !IsUsableName(name)) continue;
    out.push_back({std::move(name), Join(found.ftLastWriteTime.dwHighDateTime, found.ftLastWriteTime.dwLowDateTime),
                   Join(found.nFileSizeHigh, found.nFileSizeLow)});
  } while (FindNextFileA(search.Get(), &found));
  return out;
}

std::vector<std::string> ListContactNames() {
  std::vector<std::string> names;
  for (ListedContact& c : ListContacts()) names.push_back(std::move(c.name));
  return names;
}

bool RecordFolderWatch::Changed() {
  const std::string folder = RecordFolder();
  if (watch_ && folder == folder_) {
    if (WaitForSingleObject(watch_.Get(), 0) != WAIT_OBJECT_0) return false;
    if (FindNextChangeNotification(watch_.Get())) return true;
  }
  // First time, another folder, or a watch that failed: a new one, armed before the listing it precedes.
  folder_ = folder;
  watch_.Reset(FindFirstChangeNotificationA(folder.c_str(), FALSE,
                                            FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                                FILE_NOTIFY_CHANGE_SIZE));
  return true;
}

}  // namespace store
