// Command message boxes and questions.
#include "platform/MessageBox.h"

#include <windows.h>

#include "base/GbkText.h"
#include "base/Text.h"

namespace platform {

namespace {
// A box without owner does not always hand the activation back to the window the user was in
// (Wine activates the first top-level window instead): put it back.
template <typename Show>
void ShowAndReturn(Show show) {
  HWND active = GetActiveWindow();
  show();
  if (active && IsWindow(active)) SetForegroundWindow(active);
}

int AskCommand(const std::string& text, const char* caption, UINT buttons) {
  int answer = 0;
  ShowAndReturn([&] {
    if (base::HasFourByteCode(text)) {
      answer = MessageBoxW(nullptr, base::TextToWide(text).c_str(), base::TextToWide(caption).c_str(),
                           buttons | MB_TASKMODAL);
    } else {
      answer = MessageBoxA(nullptr, text.c_str(), caption, buttons | MB_TASKMODAL);
    }
  });
  return answer;
}
}  // namespace

void ShowCommandMessage(const std::string& text, const char* caption) {
  AskCommand(text, caption, MB_OK);
}

bool AskCommandQuestion(const std::string& text, const char* caption) {
  return AskCommand(text, caption, MB_YESNO) == IDYES;
}

bool AskCommandRetry(const std::string& text, const char* caption) {
  return AskCommand(text, caption, MB_RETRYCANCEL) == IDRETRY;
}

}  // namespace platform
