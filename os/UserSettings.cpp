// The user's settings in the registry, each key closed by its owner.
#include "os/UserSettings.h"

#include <windows.h>

#include "os/Handle.h"

namespace os {

namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\YanShuLu";

// Registry keys are closed with RegCloseKey, not CloseHandle, so they need traits of their own.
struct RegistryKeyTraits {
  using Type = HKEY;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { RegCloseKey(h); }
};
using UniqueRegistryKey = UniqueHandle<RegistryKeyTraits>;

}  // namespace

bool WriteUserSetting(const wchar_t* name, unsigned long type, const void* data, unsigned long size) {
  HKEY opened = nullptr;
  // An existing key is opened with its other values untouched.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const UniqueRegistryKey key(opened);
  // The size counts bytes, so a REG_SZ text must include its terminating NUL: L"ab" takes 6.
  return RegSetValueExW(key.Get(), name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

bool ReadUserSetting(const wchar_t* name, unsigned long type, void* data, unsigned long size) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return false;
  const UniqueRegistryKey key(opened);
  // got goes in as the room in data and comes back as the value's size.
  DWORD found = 0, got = size;
  // A longer value fails with ERROR_MORE_DATA; a shorter one, say 2 bytes where 4 are asked, fails
  // the size test. By then data may have been overwritten, so after false its content means
  // nothing.
  return RegQueryValueExW(key.Get(), name, nullptr, &found, static_cast<BYTE*>(data), &got) == ERROR_SUCCESS &&
         found == type && got == size;
}

}  // namespace os
