// Long work on a worker thread behind a modal progress window, as 7-Zip runs its progress dialog: the owner is
// disabled while the work lasts, the window thread keeps painting and moving the windows but runs nothing else
// of the program, and the questions the work must ask are asked on the window thread. Texts are GBK.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "os/Handle.h"

namespace platform {

// The worker's side of the window: what it shows and whether the user has cancelled. Every member may be
// called from the worker thread.
class WorkProgress {
 public:
  WorkProgress();
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  // The phase's text above the bar, and the bar at done of total; a total of 0 runs the bar as a marquee
  // (work that cannot tell how far it is).
  void Show(const std::string& text, size_t done, size_t total);
  // Cancel was clicked, Esc or the close box pressed, or the program is asked to end: the work stops at its
  // next check.
  bool Cancelled() const { return cancelled_.load(); }
  // Runs question on the window thread (a message box, say) and gives its answer; the worker waits meanwhile.
  bool Ask(const std::function<bool()>& question);

 private:
  friend class ProgressLoop;
  struct State {
    std::string text;
    size_t done = 0, total = 0;
    unsigned version = 0;
  };
  std::atomic<bool> cancelled_{false};
  std::mutex lock_;
  std::condition_variable answered_;
  State state_;
  const std::function<bool()>* question_ = nullptr;
  bool answer_ = false;
  bool hasAnswer_ = false;
  os::UniqueKernelObject wake_;  // set when the worker has a question
  const DWORD windowThread_;     // a question asked on it is asked at once
};

// Runs work on a worker thread and returns once it has ended; an exception it throws is thrown again here.
// The window shows at once when showAtOnce, else when the work has lasted kShowAfterMs; the owner is
// disabled from the start either way.
inline constexpr DWORD kShowAfterMs = 400;
void RunWithProgress(HWND owner, const char* caption, bool showAtOnce, const std::function<void(WorkProgress&)>& work);

}  // namespace platform
