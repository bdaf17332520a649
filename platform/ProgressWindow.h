// A progress bar with Cancel for long work on the GUI thread: a small modal window of the program's own,
// outside the window tables. Texts are GBK.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "os/Handle.h"
#include "platform/SmallWindow.h"

namespace platform {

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
  size_t total_;
  int shown_ = -1;
  bool cancelled_ = false;
  os::UniqueWindow window_;
  HWND bar_ = nullptr;
  OwnerDisabled ownerDisabled_;  // ends before window_: the owner is enabled when it goes
};

}  // namespace platform
