// The command message boxes: no owner, no icon, task-modal; one OK button, Yes and No for a question, or
// Retry and Cancel for something the user may wait for.
#pragma once

#include <string>

namespace platform {

inline constexpr const char* kCommandCaption = "温馨提示";

// MessageBoxA(NULL, text, caption, MB_OK | MB_TASKMODAL); the answer is not used.
void ShowCommandMessage(const std::string& text, const char* caption = kCommandCaption);
// The same box for a text that GBK cannot hold (it names characters the program cannot store).
void ShowCommandMessage(const std::wstring& text, const char* caption = kCommandCaption);

// MessageBoxA(NULL, text, caption, MB_YESNO | MB_TASKMODAL): true when the user answers Yes. Closing the box
// any other way is No.
bool AskCommandQuestion(const std::string& text, const char* caption = kCommandCaption);

// MessageBoxA(NULL, text, caption, MB_RETRYCANCEL | MB_TASKMODAL): true when the user answers Retry. Closing
// the box any other way is Cancel.
bool AskCommandRetry(const std::string& text, const char* caption = kCommandCaption);

}  // namespace platform
