// The question with several answers and the progress window: plain Win32 windows in the default GUI font.
#include "platform/SmallWindows.h"

#include <commctrl.h>

#include <vector>

#include "platform/Text.h"

namespace platform {

namespace {

// Runs two kinds of modal box over a disabled owner: a question that waits for an answer, and a
// progress bar for work done on the calling thread. Both register a class with room for one
// pointer, and their window procedures reach the state through it. AskChoice blocks in its own
// message loop until ChoiceProc sets done. ProgressWindow has no loop of its own: the work calls
// Step regularly, which moves the bar and handles waiting messages, and a cancel request is
// recorded in cancelled_ for the work to act on.
constexpr wchar_t kChoiceClass[] = L"YslChoiceBox";
constexpr wchar_t kProgressClass[] = L"YslProgressBox";
constexpr int kFirstAnswer = 100;
constexpr int kCancelId = 2;  // IDCANCEL: Esc and the close box come as this too

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

void Register(const wchar_t* name, WNDPROC proc) {
  WNDCLASSW wc{};
  // Registering a name twice would fail, so a class that exists is kept with the procedure it
  // already has.
  if (GetClassInfoW(Instance(), name, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.hInstance = Instance();
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  // Room for the state pointer that the procedures read at index 0.
  wc.cbWndExtra = sizeof(LONG_PTR);
  RegisterClassW(&wc);
}

// Centred over the owner (or the screen), with a client area of w by h.
RECT Placement(HWND owner, int w, int h, DWORD style) {
  RECT r{0, 0, w, h};
  // Grows the client size by the frame; the style must be the one the window is created with, or
  // the client area comes out a different size.
  AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME);
  RECT o{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner) GetWindowRect(owner, &o);
  const int ww = r.right - r.left, wh = r.bottom - r.top;
  // An owner narrower than the window gives a negative offset, so the window overhangs it equally
  // on both sides.
  const int x = o.left + ((o.right - o.left) - ww) / 2, y = o.top + ((o.bottom - o.top) - wh) / 2;
  return {x, y, x + ww, y + wh};
}

HWND Child(HWND parent, const wchar_t* cls, const std::string& text, DWORD style, int x, int y, int w, int h,
           int id, HFONT font) {
  HWND c = CreateWindowExW(0, cls, GbkToWide(text).c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), nullptr);
  if (c) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return c;
}

// The text's size in the font, wrapped at width.
SIZE TextSize(HFONT font, const std::string& text, int width) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, width, 0};
  const std::wstring wide = GbkToWide(text);
  // DT_CALCRECT draws nothing and extends the rectangle downwards to fit the wrapped lines.
  // DT_NOPREFIX matches the label's SS_NOPREFIX, so an ampersand counts as a visible character in
  // both.
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  // The DC must not be released with the font still selected in it.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return {r.right - r.left, r.bottom - r.top};
}

struct ChoiceState {
  // Stays -1 unless an answer button is pressed, so the close box and the program's end both
  // report no choice.
  int answer = -1;
  bool done = false;
};

LRESULT CALLBACK ChoiceProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Null before AskChoice stores the pointer and after it clears it; messages arrive at both
  // times.
  auto* state = reinterpret_cast<ChoiceState*>(GetWindowLongPtrW(hwnd, 0));
  switch (msg) {
    case WM_COMMAND:
      if (state && (HIWORD(wp) == BN_CLICKED || LOWORD(wp) == kCancelId)) {
        // The second button has id 101 and gives 1; the cancel id 2 gives -1.
        state->answer = LOWORD(wp) >= kFirstAnswer ? LOWORD(wp) - kFirstAnswer : -1;
        state->done = true;
      }
      return 0;
    case WM_CLOSE:
      if (state) state->done = true;
      // Not passed to DefWindowProcW, which would destroy the window while AskChoice still holds
      // it.
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Disables the owner for the window's life and gives it back its state (and the activation) afterwards.
class OwnerDisabled {
 public:
  // The earlier state is read before disabling, so an owner that an outer modal window had
  // disabled stays disabled afterwards.
  explicit OwnerDisabled(HWND owner) : owner_(owner), wasEnabled_(owner && IsWindowEnabled(owner)) {
    if (owner_) EnableWindow(owner_, FALSE);
  }
  ~OwnerDisabled() {
    if (owner_ && wasEnabled_) EnableWindow(owner_, TRUE);
  }
  OwnerDisabled(const OwnerDisabled&) = delete;
  OwnerDisabled& operator=(const OwnerDisabled&) = delete;

 private:
  HWND owner_;
  bool wasEnabled_;
};

constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

}  // namespace

int AskChoice(HWND owner, const char* caption, const std::string& text, std::span<const char* const> answers) {
  Register(kChoiceClass, ChoiceProc);
  HFONT f = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));  // a stock object: never deleted
  constexpr int kMargin = 12, kButtonW = 96, kButtonH = 28, kGap = 8;
  // Each button takes 104 with its gap, less the gap after the last: two answers need 200, five
  // need 512. Below 320 the text's minimum width decides.
  const int buttonsW = static_cast<int>(answers.size()) * (kButtonW + kGap) - kGap;
  const int textW = buttonsW > 320 ? buttonsW : 320;
  const SIZE t = TextSize(f, text, textW);
  const int w = textW + 2 * kMargin, h = kMargin + t.cy + kMargin + kButtonH + kMargin;
  const RECT r = Placement(owner, w, h, kBoxStyle);
  ChoiceState state;
  UniqueWindow box(CreateWindowExW(WS_EX_DLGMODALFRAME, kChoiceClass, GbkToWide(caption).c_str(), kBoxStyle,
                                   r.left, r.top, r.right - r.left, r.bottom - r.top, owner, nullptr, Instance(),
                                   nullptr));
  if (!box) return -1;
  SetWindowLongPtrW(box.Get(), 0, reinterpret_cast<LONG_PTR>(&state));
  Child(box.Get(), L"STATIC", text, SS_LEFT | SS_NOPREFIX, kMargin, kMargin, textW, t.cy, -1, f);
  // The row ends at the right margin: with two answers w is 344, so the buttons start at 132 and
  // 236 and the last ends at 332.
  int x = w - kMargin - buttonsW;
  HWND first = nullptr;
  for (size_t i = 0; i < answers.size(); ++i) {
    HWND b = Child(box.Get(), L"BUTTON", answers[i], WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), x,
                   kMargin + t.cy + kMargin, kButtonW, kButtonH, kFirstAnswer + static_cast<int>(i), f);
    if (!first) first = b;
    x += kButtonW + kGap;
  }
  OwnerDisabled disabled(owner);
  ShowWindow(box.Get(), SW_SHOW);
  SetForegroundWindow(box.Get());
  if (first) SetFocus(first);
  MSG msg;
  while (!state.done) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the program ends: hand the request on
      break;
    }
    // An error from GetMessageW leaves no valid message to dispatch, so the wait ends with the
    // answer as it stands.
    if (got < 0) break;
    if (IsDialogMessageW(box.Get(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  SetWindowLongPtrW(box.Get(), 0, 0);
  return state.answer;  // `disabled` ends before `box`: the owner is enabled again when the box goes

}

// Notes whether the owner was enabled before anything changes it, then builds the box and shows
// it. If the window cannot be made, the owner is not disabled and Step does nothing, so the work
// runs on without a display.
ProgressWindow::ProgressWindow(HWND owner, const char* caption, const std::string& text, size_t total)
    : owner_(owner), ownerWasEnabled_(owner && IsWindowEnabled(owner)), total_(total) {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  Register(kProgressClass, Proc);
  HFONT f = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  constexpr int kMargin = 12, kW = 360, kTextH = 20, kBarH = 20, kButtonW = 96, kButtonH = 28;
  const int h = kMargin + kTextH + 8 + kBarH + kMargin + kButtonH + kMargin;
  const RECT r = Placement(owner, kW + 2 * kMargin, h, kBoxStyle);
  window_.Reset(CreateWindowExW(WS_EX_DLGMODALFRAME, kProgressClass, GbkToWide(caption).c_str(), kBoxStyle,
                                r.left, r.top, r.right - r.left, r.bottom - r.top, owner, nullptr, Instance(),
                                nullptr));
  if (!window_) return;
  SetWindowLongPtrW(window_.Get(), 0, reinterpret_cast<LONG_PTR>(this));
  Child(window_.Get(), L"STATIC", text, SS_LEFT | SS_NOPREFIX, kMargin, kMargin, kW, kTextH, -1, f);
  bar_ = Child(window_.Get(), PROGRESS_CLASSW, "", 0, kMargin, kMargin + kTextH + 8, kW, kBarH, -1, f);
  // The bar counts in thousandths whatever the total is, matching the value Step computes.
  SendMessageW(bar_, PBM_SETRANGE32, 0, 1000);
  HWND cancel = Child(window_.Get(), L"BUTTON", "取消", WS_TABSTOP | BS_DEFPUSHBUTTON,
                      kMargin + (kW - kButtonW) / 2, kMargin + kTextH + 8 + kBarH + kMargin, kButtonW, kButtonH,
                      kCancelId, f);
  if (owner_) EnableWindow(owner_, FALSE);
  ShowWindow(window_.Get(), SW_SHOW);
  SetForegroundWindow(window_.Get());
  SetFocus(cancel);
  // Sets the bar's start and handles the first messages, so the box can paint before the work
  // begins.
  Step(0);
}

// Enables the owner while the box still exists, so that activation can return to it when the box
// goes. The pointer is cleared before the window is released, so messages sent during destruction
// do not reach this object.
ProgressWindow::~ProgressWindow() {
  if (owner_ && ownerWasEnabled_) EnableWindow(owner_, TRUE);
  if (window_) SetWindowLongPtrW(window_.Get(), 0, 0);
  window_.Reset();
}

// Must be called on the thread that created the window, since the queue it empties belongs to that
// thread. Messages for the thread's other windows are dispatched too, so their handlers can run
// inside this call.
void ProgressWindow::Step(size_t done) {
  if (!window_) return;
  // Widened before multiplying, so a large done does not overflow a 32-bit size_t: 1 of 3 gives
  // 333. A total of 0 avoids the division and shows a full bar.
  const int permille = total_ ? static_cast<int>(static_cast<unsigned long long>(done) * 1000 / total_) : 1000;
  // With 100000 items the bar is told to move once in 100 steps; messages are still handled on
  // every call.
  if (permille != shown_) {
    shown_ = permille;
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(permille), 0);
  }
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Peeking removed the quit request, so it is posted again for the outer loop. The break is
      // needed, as this loop would otherwise fetch the new request again and never end.
      PostQuitMessage(static_cast<int>(msg.wParam));
      cancelled_ = true;
      break;
    }
    if (IsDialogMessageW(window_.Get(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

LRESULT CALLBACK ProgressWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(hwnd, 0));
  switch (msg) {
    case WM_COMMAND:
      // Recorded only: the window stays open until the ProgressWindow object ends.
      if (self && LOWORD(wp) == kCancelId) self->cancelled_ = true;
      return 0;
    case WM_CLOSE:
      if (self) self->cancelled_ = true;
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace platform
