// Command message boxes.
#include "platform/MessageBox.h"

#include <windows.h>

namespace platform {

void ShowCommandMessage(const std::string& text, const char* caption) {
  // A box without owner does not always hand the activation back to the window the user was in
  // (Wine activates the first top-level window instead): put it back.
  HWND active = GetActiveWindow();
  MessageBoxA(nullptr, text.c_str(), caption, MB_OK | MB_TASKMODAL);
  if (active && IsWindow(active)) SetForegroundWindow(active);
}

}  // namespace platform
