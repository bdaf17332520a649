// The window's own checkable item 大相片缩小显示: photos larger than their box shown scaled down to fit, in
// every photo box, remembered for the user in the registry and read again at the next start.
#include <windows.h>

#include "os/UserSettings.h"
#include "platform/MessageBox.h"
#include "platform/PicBox.h"
#include "query/QueryWindow.h"

namespace query {

namespace {

constexpr wchar_t kFitValue[] = L"FitLargePhotos";  // DWORD: 1 fitted, 0 (or none) cut at the box's edges
constexpr char kNotRememberedText[] = "大相片缩小显示的选择没有保存，下次启动时不会记住，谢谢！";

bool SaveFitChoice(bool fitted) {
  const DWORD value = fitted ? 1 : 0;
  return os::WriteUserSetting(kFitValue, REG_DWORD, &value, sizeof(value));
}

}  // namespace

void RestoreLargePhotoChoice() {
  // Anything but a DWORD saying so leaves the design's way.
  DWORD value = 0;
  platform::SetLargePicturesFitted(os::ReadUserSetting(kFitValue, REG_DWORD, &value, sizeof(value)) && value == 1);
}

bool AreLargePhotosFitted(platform::Window&) { return platform::LargePicturesFitted(); }

void ToggleLargePhotoFit(platform::Window&) {
  const bool fitted = !platform::LargePicturesFitted();
  platform::SetLargePicturesFitted(fitted);
  if (!SaveFitChoice(fitted)) platform::ShowCommandMessage(kNotRememberedText);
}

}  // namespace query
