// The command message boxes: no owner, no icon, task-modal; one OK button, Yes and No for a question, or
// Retry and Cancel for something the user may wait for.
#pragma once

#include <string>

namespace platform {

inline constexpr const char* kCommandCaption = "温馨提示";

// Texts are the program's (base/Text.h). A text GBK holds goes to MessageBoxA as it is; one with a character
// GBK lacks (a contact's name) to MessageBoxW, converted.

// MessageBoxA(NULL, text, caption, MB_OK | MB_TASKMODAL); the answer is not used.
void ShowCommandMessage(const std::string& text, const char* caption = kCommandCaption);

// MessageBoxA(NULL, text, caption, MB_YESNO | MB_TASKMODAL): true when the user answers Yes. Closing the box
// any other way is No.
bool AskCommandQuestion(const std::string& text, const char* caption = kCommandCaption);

// MessageBoxA(NULL, text, caption, MB_RETRYCANCEL | MB_TASKMODAL): true when the user answers Retry. Closing
// the box any other way is Cancel.
bool AskCommandRetry(const std::string& text, const char* caption = kCommandCaption);

}  // namespace platform
