// Loading and closing windows, the main loop and the modal loop, and the keys every window takes before its
// controls do: Esc closes, Tab moves through the tab stops.
#include "platform/WindowState.h"

#include <algorithm>

namespace platform {

WindowLoops& WindowLoops::Get() {
  static WindowLoops loops;
  return loops;
}

namespace {

bool IsOpen(const WindowState* w) {
  const std::vector<WindowState*>& open = WindowLoops::Get().open;
  return std::find(open.begin(), open.end(), w) != open.end();
}

// Ctrl with the key of one of the window's own menu items runs it, whichever control has the focus.
bool RunMenuKey(WindowState& w, const MSG& msg) {
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0 || GetKeyState(VK_SHIFT) < 0) return false;
  for (const MenuItemDef& item : w.def.menu) {
    if (item.ctrlKey == 0 || static_cast<WPARAM>(item.ctrlKey) != msg.wParam) continue;
    if (!item.enabled || item.enabled(w)) RunCommand(item.command, w);
    return true;
  }
  return false;
}

// Esc closes the window whichever control has the focus; Tab moves through the tab stops.
// Enter is left to the control that has the focus.
bool PreTranslate(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  WindowState* w = root ? FromHandle(root) : nullptr;
  if (!w || !IsOpen(w) || w->hwnd != root) return false;
  if (msg.wParam >= 'A' && msg.wParam <= 'Z') return RunMenuKey(*w, msg);
  if (msg.wParam != VK_ESCAPE && msg.wParam != VK_TAB) return false;
  if (msg.wParam == VK_ESCAPE) {
    if (CloseSuggestList(*w)) return true;  // an open suggestion list takes the first Esc
    PostMessageW(root, WM_CLOSE, 0, 0);
    return true;
  }
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  const bool back = GetKeyState(VK_SHIFT) < 0;
  if (HWND next = GetNextDlgTabItem(root, GetFocus(), back)) {
    SetFocus(next);
    wchar_t cls[16] = {};
    GetClassNameW(next, cls, 16);
    if (lstrcmpiW(cls, L"EDIT") == 0) SendMessageW(next, EM_SETSEL, 0, -1);
  }
  return true;
}

void Dispatch(MSG& msg) {
  if (PreTranslate(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void RunModalLoop(HWND waitFor) {
  WindowLoops& loops = WindowLoops::Get();
  const HWND outer = loops.modalWaitsFor;
  const bool outerEnded = loops.modalEnded;
  loops.modalWaitsFor = waitFor;
  loops.modalEnded = false;
  MSG msg;
  while (!loops.modalEnded) {
    const BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the outer loop must see it too
      break;
    }
    if (r < 0) break;
    Dispatch(msg);
  }
  loops.modalWaitsFor = outer;
  loops.modalEnded = outerEnded;
}

}  // namespace

void Close(WindowState& w) {
  // No closing query: closing always goes ahead.
  HWND activate = nullptr;
  if (w.modal) {
    for (auto& [hwnd, enabled] : w.disabled) {
      if (!IsWindow(hwnd)) continue;
      EnableWindow(hwnd, enabled);
      if (enabled && !activate) activate = hwnd;
    }
    w.disabled.clear();
  }
  // A modal window has no owner, so the system would not know where the user goes back to.
  if (activate && GetForegroundWindow() == w.hwnd) SetForegroundWindow(activate);
  DestroyWindow(w.hwnd);
}

void Destroyed(WindowState* w) {
  WindowLoops& loops = WindowLoops::Get();
  loops.open.erase(std::remove(loops.open.begin(), loops.open.end(), w), loops.open.end());
  if (loops.modalWaitsFor == w->hwnd) loops.modalEnded = true;
  if (w != loops.building) delete w;
  if (loops.open.empty() && loops.mainLoopEntered) PostQuitMessage(0);
}

bool LoadWindow(const WindowDef& def, HWND owner, bool modal, std::shared_ptr<WindowContext> context) {
  WindowLoops& loops = WindowLoops::Get();
  // Already open: not built twice.
  for (WindowState* w : loops.open) {
    if (w->source == &def) {
      if (IsIconic(w->hwnd)) ShowWindow(w->hwnd, SW_RESTORE);
      SetForegroundWindow(w->hwnd);
      return true;
    }
  }
  if (modal) owner = nullptr;  // a modal window is never owned by another window of the program
  if (owner && !IsWindow(owner)) return false;

  WindowState* w = BuildWindow(def, std::move(context));
  if (!w) return false;
  const HWND hwnd = w->hwnd;
  w->modal = modal;
  if (def.onCreated) RunCommand(def.onCreated, *w);
  if (!IsWindow(hwnd)) return true;
  ShowBuiltWindow(*w);
  if (!modal || !IsWindow(hwnd)) return true;

  for (WindowState* other : loops.open) {
    if (other == w || GetWindow(other->hwnd, GW_OWNER) || (GetWindowLongW(other->hwnd, GWL_STYLE) & WS_CHILD))
      continue;
    w->disabled.emplace_back(other->hwnd, IsWindowEnabled(other->hwnd) != FALSE);
    EnableWindow(other->hwnd, FALSE);
  }
  RunModalLoop(hwnd);
  return true;
}

Window* LoadedWindow(HWND hwnd) {
  for (WindowState* w : WindowLoops::Get().open) {
    if (w->hwnd == hwnd) return w;
  }
  return nullptr;
}

int RunMainLoop() {
  WindowLoops& loops = WindowLoops::Get();
  loops.mainLoopEntered = true;
  if (loops.open.empty()) return 0;
  MSG msg;
  BOOL r;
  while ((r = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
    if (r < 0) return -1;
    Dispatch(msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace platform
