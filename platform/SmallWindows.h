// Small modal windows of the program's own, outside the window tables: a question with several answers, and a
// progress bar with Cancel for long work on the GUI thread. Texts are GBK.
#pragma once

#include <windows.h>

#include <cstddef>
#include <span>
#include <string>

#include "platform/Handle.h"

namespace platform {

// A modal question: the text and one button per answer (captions with their access keys). The owner is
// disabled meanwhile. The chosen answer's index, or -1 when the window was closed (Esc, the close box).
int AskChoice(HWND owner, const char* caption, const std::string& text, std::span<const char* const> answers);

// A progress window shown while it lives, its owner disabled. Step pumps the waiting messages, so the program
// stays responsive and Cancel can be clicked; the work checks Cancelled between its steps.
class ProgressWindow {
 public:
  ProgressWindow(HWND owner, const char* caption, const std::string& text, size_t total);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  void Step(size_t done);  // done of total; redraws the bar and handles the messages that wait
  bool Cancelled() const { return cancelled_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HWND owner_;
  bool ownerWasEnabled_;
  size_t total_;
  int shown_ = -1;
  bool cancelled_ = false;
  UniqueWindow window_;
  HWND bar_ = nullptr;
};

}  // namespace platform
