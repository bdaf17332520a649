// A question with several answers: a small modal window of the program's own, outside the window tables.
// Texts are GBK.
#pragma once

#include <windows.h>

#include <span>
#include <string>

namespace platform {

// A modal question: the text and one button per answer (captions with their access keys). The owner is
// disabled meanwhile. The chosen answer's index, or -1 when the window was closed (Esc, the close box).
int AskChoice(HWND owner, const char* caption, const std::string& text, std::span<const char* const> answers);

}  // namespace platform
