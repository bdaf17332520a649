// The numbers cache's file: data\号码缓存.dat, beside the record folder it serves.
#include "query/NumberCacheFile.h"

#include <windows.h>

#include <iterator>

#include "base/GbkText.h"
#include "base/Text.h"
#include "os/Handle.h"
#include "store/ContactStore.h"

namespace query {

namespace {

// 10,000 contacts take about 600 KB; no cache of ours comes near this.
constexpr LONGLONG kLargestCache = LONGLONG{64} << 20;

}  // namespace

NumberCacheFile NumberCacheFileOf() {
  const std::string folder = base::DirectoryOfPath(store::ContactRecordPath("x"));  // a trail byte can be '\\'
  wchar_t full[MAX_PATH * 2];
  const DWORD n = GetFullPathNameW(base::TextToWide(folder).c_str(), std::size(full), full, nullptr);
  if (n == 0 || n >= std::size(full)) return {};
  const std::string fullText = base::WideToText(std::wstring_view(full, n));
  NumberCacheFile file;
  file.key = suggest::NumberCacheFolderKey(fullText);
  // In the data folder, with the contacts it copies: a data folder deleted or moved takes its cache along.
  // A cache of another folder (a copy of this one) is told by its key and rebuilt.
  file.path = base::TextToWide(base::DirectoryOfPath(fullText) + "\\号码缓存.dat");
  return file;
}

suggest::NumberCache LoadNumberCache(const NumberCacheFile& file) {
  if (file.path.empty()) return {};
  // Shared for deletion too: another copy of the program may move its new cache over this one meanwhile.
  const os::UniqueFile f(CreateFileW(file.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!f || !GetFileSizeEx(f.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > kLargestCache) return {};
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  if (!ReadFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size())
    return {};
  suggest::NumberCache cache;
  if (suggest::ParseNumberCache(bytes, &cache) != suggest::CacheFault::None || cache.folder != file.key) return {};
  return cache;
}

bool StoreNumberCache(const NumberCacheFile& file, const suggest::NumberCache& cache) {
  if (file.path.empty()) return false;
  const base::Bytes bytes = suggest::WriteNumberCache(cache);
  if (bytes.size() > static_cast<size_t>(kLargestCache)) return false;
  // A temporary of this process's own: two copies on one folder each move a whole file into place.
  const std::wstring temporary = file.path + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  bool written = false;
  {
    const os::UniqueFile f(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD put = 0;
    written = f && WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
              put == bytes.size();
  }
  if (written && MoveFileExW(temporary.c_str(), file.path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileW(temporary.c_str());
  return false;
}

}  // namespace query
