// The progress window and the loop the window thread runs while the worker works: the phase's text, a bar in
// thousandths of the work (or a marquee), and Cancel.
#include "platform/ProgressWindow.h"

#include <commctrl.h>
#include <shellapi.h>

#include <exception>

#include "base/Text.h"
#include "platform/SmallWindow.h"

namespace platform {

namespace {

constexpr wchar_t kProgressClass[] = L"YslProgressBox";
// The longest Run waits with nothing happening, so a report from Show, which signals no event, is
// seen within about this time.
constexpr DWORD kRefreshMs = 50;
const char kCancelling[] = "正在取消，请稍候……";

// Shared between RunWithProgress and its thread. It lives on RunWithProgress's stack and owns
// neither pointer. The worker writes failure, which is read only after the thread has ended.
struct Worker {
  const std::function<void(WorkProgress&)>* work;
  WorkProgress* progress;
  std::exception_ptr failure;
};

DWORD WINAPI WorkerMain(void* param) {
  auto* w = static_cast<Worker*>(param);
  try {
    (*w->work)(*w->progress);
  } catch (...) {
    // An exception must not leave a thread's entry function, as that would end the process. It is
    // kept here and thrown again on the calling thread.
    w->failure = std::current_exception();
  }
  return 0;
}

// What a user does to a window (or a program posts as if a user did): none of it reaches the program's other
// windows while the work runs, so no command starts in its middle. Painting, moving and sent messages go on.
bool IsUserAction(UINT msg) {
  return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
         (msg >= WM_NCMOUSEMOVE && msg <= WM_NCXBUTTONDBLCLK) || msg == WM_COMMAND || msg == WM_SYSCOMMAND ||
         msg == WM_DROPFILES || msg == WM_CLOSE || msg == WM_CONTEXTMENU || msg == BM_CLICK;
}

}  // namespace

WorkProgress::WorkProgress()
    : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)), windowThread_(GetCurrentThreadId()) {}

void WorkProgress::Show(const std::string& text, size_t done, size_t total) {
  std::lock_guard<std::mutex> l(lock_);
  // An unchanged report leaves the version alone, so Refresh has nothing to redraw.
  if (state_.text == text && state_.done == done && state_.total == total) return;
  state_.text = text;
  state_.done = done;
  state_.total = total;
  ++state_.version;
}

// Runs the question on the window thread and blocks the worker until the answer is in. Only a
// pointer is stored: the caller's function stays alive because this call does not return before
// hasAnswer_ is set.
bool WorkProgress::Ask(const std::function<bool()>& question) {
  if (GetCurrentThreadId() == windowThread_ || !wake_) return question();  // no worker: nobody else would ask
  std::unique_lock<std::mutex> l(lock_);
  question_ = &question;
  hasAnswer_ = false;
  // Signalled while lock_ is held, so AnswerQuestion cannot read question_ until the wait below
  // has released the lock. The event resets itself, so one signal wakes the loop once.
  SetEvent(wake_.Get());
  answered_.wait(l, [this] { return hasAnswer_; });
  question_ = nullptr;
  return answer_;
}

// The window thread's side: the window, and the loop that lasts as long as the worker.
class ProgressLoop {
 public:
  ProgressLoop(HWND owner, const char* caption, WorkProgress& progress);
  ~ProgressLoop() {
    // The window outlives this body, being destroyed as a member afterwards. Clearing the pointer
    // makes Proc see null for messages that arrive during that destruction.
    if (window_) SetWindowLongPtrW(window_.Get(), 0, 0);
  }
  ProgressLoop(const ProgressLoop&) = delete;
  ProgressLoop& operator=(const ProgressLoop&) = delete;

  void Run(HANDLE worker, bool showAtOnce);

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  bool IsOurs(HWND h) const { return window_ && h && (h == window_.Get() || IsChild(window_.Get(), h)); }
  void Reveal();
  void Refresh();
  void AnswerQuestion();

  WorkProgress& progress_;
  os::UniqueWindow window_;
  HWND text_ = nullptr, bar_ = nullptr, cancel_ = nullptr;
  unsigned shownVersion_ = ~0u;
  bool marquee_ = false, cancelShown_ = false, revealed_ = false;
  OwnerDisabled ownerDisabled_;  // ends before window_: the owner is enabled when it goes
};

ProgressLoop::ProgressLoop(HWND owner, const char* caption, WorkProgress& progress) : progress_(progress) {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  RegisterSmallWindowClass(kProgressClass, Proc);
  ownerDisabled_ = DisableOwner(owner);
  const HFONT f = SmallWindowFont();
  constexpr int kMargin = 12, kW = 360, kTextH = 20, kBarH = 20, kButtonW = 96, kButtonH = 28;
  const int h = kMargin + kTextH + 8 + kBarH + kMargin + kButtonH + kMargin;
  window_.Reset(CreateSmallWindow(owner, kProgressClass, caption, kW + 2 * kMargin, h));
  // Without a window the work still goes on: Run keeps taking messages and answering questions,
  // while Reveal and Refresh do nothing visible.
  if (!window_) return;
  // Messages sent during creation come before this, which is why Proc checks for null.
  SetWindowLongPtrW(window_.Get(), 0, reinterpret_cast<LONG_PTR>(this));
  text_ = AddChild(window_.Get(), L"STATIC", "", SS_LEFT | SS_NOPREFIX, kMargin, kMargin, kW, kTextH, -1, f);
  bar_ = AddChild(window_.Get(), PROGRESS_CLASSW, "", 0, kMargin, kMargin + kTextH + 8, kW, kBarH, -1, f);
  SendMessageW(bar_, PBM_SETRANGE32, 0, 1000);
  cancel_ = AddChild(window_.Get(), L"BUTTON", "取消", WS_TABSTOP | BS_DEFPUSHBUTTON, kMargin + (kW - kButtonW) / 2,
                     kMargin + kTextH + 8 + kBarH + kMargin, kButtonW, kButtonH, kCancelId, f);
  Refresh();
}

void ProgressLoop::Reveal() {
  // Set even when there is no window, so that Run does not try again on each pass.
  revealed_ = true;
  if (!window_) return;
  ShowWindow(window_.Get(), SW_SHOW);
  SetForegroundWindow(window_.Get());
  if (IsWindowEnabled(cancel_)) SetFocus(cancel_);
}

void ProgressLoop::Refresh() {
  if (!window_) return;
  // Done once. From then on cancelShown_ keeps later phase texts from replacing the cancelling
  // text, though the bar still follows the work.
  if (progress_.Cancelled() && !cancelShown_) {
    cancelShown_ = true;
    SetWindowTextW(text_, base::TextToWide(kCancelling).c_str());
    EnableWindow(cancel_, FALSE);
  }
  WorkProgress::State s;
  {
    // The state is copied out so that no window call is made under the lock, where it would hold
    // up the worker's Show.
    std::lock_guard<std::mutex> l(progress_.lock_);
    if (progress_.state_.version == shownVersion_) return;
    s = progress_.state_;
  }
  shownVersion_ = s.version;
  if (!cancelShown_) SetWindowTextW(text_, base::TextToWide(s.text).c_str());
  const LONG style = GetWindowLongW(bar_, GWL_STYLE);
  // A total of 0 means the amount of work is unknown. The marquee style has to be on the bar
  // before PBM_SETMARQUEE starts it.
  if (s.total == 0) {
    if (!marquee_) {
      SetWindowLongW(bar_, GWL_STYLE, style | PBS_MARQUEE);
      SendMessageW(bar_, PBM_SETMARQUEE, TRUE, 30);
      marquee_ = true;
    }
    return;
  }
  if (marquee_) {
    SendMessageW(bar_, PBM_SETMARQUEE, FALSE, 0);
    SetWindowLongW(bar_, GWL_STYLE, style & ~PBS_MARQUEE);
    marquee_ = false;
  }
  // Done is capped at the total, and the product is taken in 64 bits so a large count does not
  // overflow a 32-bit size_t. 250 of 2000 gives 125 thousandths; 2100 of 2000 gives 1000.
  const size_t done = s.done < s.total ? s.done : s.total;
  SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(static_cast<unsigned long long>(done) * 1000 / s.total), 0);
}

void ProgressLoop::AnswerQuestion() {
  const std::function<bool()>* question;
  {
    std::lock_guard<std::mutex> l(progress_.lock_);
    question = progress_.question_;
  }
  // A wake-up with no question pending is harmless.
  if (!question) return;
  bool answer = false;
  try {
    // Called without lock_, since a question that calls Show would otherwise deadlock on it.
    answer = (*question)();
  } catch (...) {
    answer = false;  // the worker waits for an answer: it never goes without one
  }
  {
    std::lock_guard<std::mutex> l(progress_.lock_);
    progress_.answer_ = answer;
    progress_.hasAnswer_ = true;
  }
  progress_.answered_.notify_all();
}

void ProgressLoop::Run(HANDLE worker, bool showAtOnce) {
  const DWORD start = GetTickCount();
  const HANDLE handles[2] = {worker, progress_.wake_.Get()};
  bool quit = false;
  int quitCode = 0;
  for (;;) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (!revealed_ && (showAtOnce || GetTickCount() - start >= kShowAfterMs)) Reveal();
    // With both handles, waiting messages return WAIT_OBJECT_0 + 2. With no wake event they return
    // + 1, and AnswerQuestion then finds no question. MWMO_INPUTAVAILABLE also returns for input
    // already seen but still queued.
    const DWORD r = MsgWaitForMultipleObjectsEx(handles[1] ? 2 : 1, handles, kRefreshMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (r == WAIT_OBJECT_0) break;  // the worker has ended
    if (r == WAIT_OBJECT_0 + 1) AnswerQuestion();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        quitCode = static_cast<int>(msg.wParam);
        // Quitting only asks the worker to stop. The loop goes on until the thread ends, because
        // the worker still uses objects on RunWithProgress's stack.
        progress_.cancelled_ = true;
        continue;
      }
      if (!IsOurs(msg.hwnd) && IsUserAction(msg.message)) {
        // The dropped message reaches no window, so the memory of its file list is released here.
        if (msg.message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(msg.wParam));
        continue;
      }
      if (window_ && IsDialogMessageW(window_.Get(), &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Refresh();
  }
  if (quit) PostQuitMessage(quitCode);  // the outer loop must see it too
}

LRESULT CALLBACK ProgressLoop::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<ProgressLoop*>(GetWindowLongPtrW(hwnd, 0));
  switch (msg) {
    case WM_COMMAND:
      if (self && LOWORD(wp) == kCancelId) {
        self->progress_.cancelled_ = true;
        self->Refresh();
      }
      return 0;
    // Closing counts as Cancel and does not destroy the window, which stays until the worker has
    // ended.
    case WM_CLOSE:
      if (self) {
        self->progress_.cancelled_ = true;
        self->Refresh();
      }
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void RunWithProgress(HWND owner, const char* caption, bool showAtOnce, const std::function<void(WorkProgress&)>& work) {
  WorkProgress progress;
  Worker w{&work, &progress, nullptr};
  {
    ProgressLoop loop(owner, caption, progress);
    const os::UniqueKernelObject thread(CreateThread(nullptr, 0, WorkerMain, &w, 0, nullptr));
    if (!thread) {
      // On this thread Ask calls its question directly, so it cannot wait for a loop that is not
      // running.
      WorkerMain(&w);  // no thread to be had: the work runs here, the window waits
    } else {
      loop.Run(thread.Get(), showAtOnce);
    }
  }
  // Thrown after the block above, when the progress window is already gone and the owner is
  // enabled again.
  if (w.failure) std::rethrow_exception(w.failure);
}

}  // namespace platform
