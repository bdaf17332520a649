// Command message boxes.
#include "platform/MessageBox.h"

#include <windows.h>

namespace platform {

void ShowCommandMessage(const std::string& text, const char* caption) {
  MessageBoxA(nullptr, text.c_str(), caption, MB_OK | MB_TASKMODAL);
}

}  // namespace platform
