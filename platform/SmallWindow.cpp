// The small modal windows' class, placement and children: plain Win32 windows in the default GUI font.
#include "platform/SmallWindow.h"

#include "base/Text.h"

namespace platform {

namespace {

// Builds and runs small modal windows for callers that supply the window procedure and the
// children. A caller registers its class, creates the hidden window, stores its state pointer in
// the extra bytes, adds children and then calls RunSmallWindow. The loop there watches a flag that
// the caller's procedure sets while messages are dispatched.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

}  // namespace

void RegisterSmallWindowClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSW wc{};
  // The first registration of a name stands: a later call with another procedure changes nothing.
  if (GetClassInfoW(Instance(), name, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.hInstance = Instance();
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  wc.cbWndExtra = sizeof(LONG_PTR);
  RegisterClassW(&wc);
}

HWND CreateSmallWindow(HWND owner, const wchar_t* cls, const char* caption, int width, int height) {
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
  RECT o{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner) GetWindowRect(owner, &o);
  const int ww = r.right - r.left, wh = r.bottom - r.top;
  // An owner from 100 to 900 and a window 350 wide give x = 100 + (800 - 350) / 2 = 325.
  const int x = o.left + ((o.right - o.left) - ww) / 2, y = o.top + ((o.bottom - o.top) - wh) / 2;
  return CreateWindowExW(kExStyle, cls, base::TextToWide(caption).c_str(), kStyle, x, y, ww, wh, owner, nullptr,
                         Instance(), nullptr);
}

HWND AddChild(HWND parent, const wchar_t* cls, const std::string& text, DWORD style, int x, int y, int width,
              int height, int id, HFONT font) {
  HWND c = CreateWindowExW(0, cls, base::TextToWide(text).c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), nullptr);
  if (c) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return c;
}

OwnerDisabled DisableOwner(HWND owner) {
  if (!owner) return {};
  const bool wasEnabled = IsWindowEnabled(owner) != FALSE;
  EnableWindow(owner, FALSE);
  // An owner that was already disabled is left out of the result, so a nested window does not
  // enable what an outer one disabled.
  return OwnerDisabled(wasEnabled ? owner : nullptr);
}

HFONT SmallWindowFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

void RunSmallWindow(HWND box, HWND owner, HWND first, const bool& done) {
  const OwnerDisabled disabled = DisableOwner(owner);
  ShowWindow(box, SW_SHOW);
  SetForegroundWindow(box);
  if (first) SetFocus(first);
  MSG msg;
  // done is a reference, read afresh after each message.
  while (!done) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the program ends: hand the request on
      break;
    }
    if (got < 0) break;
    if (IsDialogMessageW(box, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The caller's state may end soon; later messages find a null pointer instead.
  SetWindowLongPtrW(box, 0, 0);
}

}  // namespace platform
