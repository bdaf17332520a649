// The contact write lock: a named mutex, waited for as the caller says.
#include "store/ContactWriteLock.h"

#include <cstdint>

#include "base/Text.h"

namespace store {

namespace {

// Another copy's write takes well under this; only a longer one makes the caller ask the user.
constexpr DWORD kPatienceMs = 2000;

// The path in upper case as the system maps every letter (ＴＯＭ and ｔｏｍ, Анна and АННА are one file), then
// FNV-1a over its UTF-16 units.
std::string LockName(const std::string& recordPath) {
  std::wstring path = base::TextToWide(recordPath);
  if (!path.empty()) CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  uint32_t hash = 2166136261u;
  for (const wchar_t unit : path) hash = (hash ^ static_cast<uint16_t>(unit)) * 16777619u;
  return "Local\\YanshuluContact-" + std::to_string(hash);
}

}  // namespace

ContactWriteLock::ContactWriteLock(const std::string& name, const WhileLocked& whileLocked) {
  os::UniqueKernelObject mutex(CreateMutexA(nullptr, FALSE, LockName(ContactRecordPath(name)).c_str()));
  if (!mutex) {
    error_ = GetLastError();
    return;
  }
  for (;;) {
    const DWORD got = WaitForSingleObject(mutex.Get(), kPatienceMs);
    // Abandoned: the other copy ended while it wrote. Its files are whole still, each took its place in one step.
    if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) {
      owned_.Reset(mutex.Release());
      return;
    }
    if (got != WAIT_TIMEOUT) {
      error_ = GetLastError();
      return;
    }
    if (!whileLocked || !whileLocked()) {
      error_ = ERROR_CANCELLED;
      return;
    }
  }
}

}  // namespace store
