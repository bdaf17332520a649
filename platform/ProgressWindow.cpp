// The progress window: its text, a bar in thousandths of the work, and Cancel.
#include "platform/ProgressWindow.h"

#include <commctrl.h>

namespace platform {

namespace {

constexpr wchar_t kProgressClass[] = L"YslProgressBox";

}  // namespace

ProgressWindow::ProgressWindow(HWND owner, const char* caption, const std::string& text, size_t total)
    : total_(total) {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  RegisterSmallWindowClass(kProgressClass, Proc);
  const HFONT f = SmallWindowFont();
  constexpr int kMargin = 12, kW = 360, kTextH = 20, kBarH = 20, kButtonW = 96, kButtonH = 28;
  const int h = kMargin + kTextH + 8 + kBarH + kMargin + kButtonH + kMargin;
  window_.Reset(CreateSmallWindow(owner, kProgressClass, caption, kW + 2 * kMargin, h));
  if (!window_) return;
  SetWindowLongPtrW(window_.Get(), 0, reinterpret_cast<LONG_PTR>(this));
  AddChild(window_.Get(), L"STATIC", text, SS_LEFT | SS_NOPREFIX, kMargin, kMargin, kW, kTextH, -1, f);
  bar_ = AddChild(window_.Get(), PROGRESS_CLASSW, "", 0, kMargin, kMargin + kTextH + 8, kW, kBarH, -1, f);
  SendMessageW(bar_, PBM_SETRANGE32, 0, 1000);
  HWND cancel = AddChild(window_.Get(), L"BUTTON", "取消", WS_TABSTOP | BS_DEFPUSHBUTTON,
                         kMargin + (kW - kButtonW) / 2, kMargin + kTextH + 8 + kBarH + kMargin, kButtonW, kButtonH,
                         kCancelId, f);
  ownerDisabled_ = DisableOwner(owner);
  ShowWindow(window_.Get(), SW_SHOW);
  SetForegroundWindow(window_.Get());
  SetFocus(cancel);
  Step(0);
}

ProgressWindow::~ProgressWindow() {
  if (window_) SetWindowLongPtrW(window_.Get(), 0, 0);
}

void ProgressWindow::Step(size_t done) {
  if (!window_) return;
  const int permille = total_ ? static_cast<int>(static_cast<unsigned long long>(done) * 1000 / total_) : 1000;
  if (permille != shown_) {
    shown_ = permille;
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(permille), 0);
  }
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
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
      if (self && LOWORD(wp) == kCancelId) self->cancelled_ = true;
      return 0;
    case WM_CLOSE:
      if (self) self->cancelled_ = true;
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace platform
