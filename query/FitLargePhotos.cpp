// The window's own checkable item 大相片缩小显示: photos larger than their box shown scaled down to fit, in
// every photo box, remembered for the user in the registry and read again at the next start.
#include <windows.h>

#include "platform/MessageBox.h"
#include "platform/PicBox.h"
#include "query/QueryWindow.h"

namespace query {

namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\YanShuLu";
constexpr wchar_t kFitValue[] = L"FitLargePhotos";  // DWORD: 1 fitted, 0 (or none) cut at the box's edges
constexpr char kNotRememberedText[] = "大相片缩小显示的选择没有保存，下次启动时不会记住，谢谢！";

bool SaveFitChoice(bool fitted) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const DWORD value = fitted ? 1 : 0;
  const LSTATUS written =
      RegSetValueExW(key, kFitValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
  return written == ERROR_SUCCESS;
}

}  // namespace

void RestoreLargePhotoChoice() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
  DWORD type = 0, value = 0, size = sizeof(value);
  const LSTATUS read = RegQueryValueExW(key, kFitValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // Anything but a DWORD saying so leaves the design's way.
  platform::SetLargePicturesFitted(read == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) && value == 1);
}

bool AreLargePhotosFitted(platform::Window&) { return platform::LargePicturesFitted(); }

void ToggleLargePhotoFit(platform::Window&) {
  const bool fitted = !platform::LargePicturesFitted();
  platform::SetLargePicturesFitted(fitted);
  if (!SaveFitChoice(fitted)) platform::ShowCommandMessage(kNotRememberedText);
}

}  // namespace query
