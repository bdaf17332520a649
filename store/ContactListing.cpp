// Listing the record folder (FindFirstFileW) and watching it (FindFirstChangeNotificationW). The folder's own
// last-write time does not change when a file in it is written, so only the notification tells.
#include "store/ContactListing.h"

#include <windows.h>

#include <iterator>

#include "base/GbkText.h"
#include "base/Text.h"
#include "store/ContactStore.h"

namespace store {

namespace {

constexpr wchar_t kRecordSuffix[] = L".ini";

std::string RecordFolder() { return base::DirectoryOfPath(ContactRecordPath("x")); }

uint64_t Join(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

}  // namespace

std::vector<ListedContact> ListContacts() {
  std::vector<ListedContact> out;
  WIN32_FIND_DATAW found;
  const std::wstring pattern = base::TextToWide(RecordFolder()) + L"\\*" + kRecordSuffix;
  os::UniqueFind search(FindFirstFileW(pattern.c_str(), &found));
  if (!search) return out;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::wstring_view file = found.cFileName;
    // The pattern also finds names whose short form ends in .ini ("a.inix"): only the long name counts.
    const size_t suffix = std::size(kRecordSuffix) - 1;
    if (file.size() <= suffix || _wcsicmp(file.data() + file.size() - suffix, kRecordSuffix) != 0) continue;
    // The name as the program's text: every character back as it was stored, GBK or not.
    std::string name = base::WideToText(file.substr(0, file.size() - suffix));
    if (name.empty() || !IsUsableName(name)) continue;
    out.push_back({std::move(name), Join(found.ftLastWriteTime.dwHighDateTime, found.ftLastWriteTime.dwLowDateTime),
                   Join(found.nFileSizeHigh, found.nFileSizeLow)});
  } while (FindNextFileW(search.Get(), &found));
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
  watch_.Reset(FindFirstChangeNotificationW(base::TextToWide(folder).c_str(), FALSE,
                                            FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                                FILE_NOTIFY_CHANGE_SIZE));
  return true;
}

}  // namespace store
