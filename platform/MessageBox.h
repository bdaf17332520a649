// The command message box: no owner, one OK button, no icon, task-modal.
#pragma once

#include <string>

namespace platform {

inline constexpr const char* kCommandCaption = "温馨提示";

// MessageBoxA(NULL, text, caption, MB_OK | MB_TASKMODAL); the answer is not used.
void ShowCommandMessage(const std::string& text, const char* caption = kCommandCaption);
// The same box for a text that GBK cannot hold (it names characters the program cannot store).
void ShowCommandMessage(const std::wstring& text, const char* caption = kCommandCaption);

}  // namespace platform
