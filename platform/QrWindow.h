// The window that shows a contact as a QR code for a phone's camera: the code, the name, what did not fit.
#pragma once

#include <windows.h>

#include <string>

#include "interop/QrCard.h"

namespace platform {

inline constexpr wchar_t kQrWindowClass[] = L"YslQrWindow";

// Modal over `owner` until closed (Esc, 关闭, the close box). `name` and `leftOut` are the program's texts
// (base/Text.h); leftOut names the fields the code does not hold, or is empty.
void ShowQrWindow(HWND owner, const std::string& name, const interop::QrModules& code, const std::string& leftOut);

}  // namespace platform
