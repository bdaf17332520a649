// The drop-down list of suggestions: a WS_POPUP list box owned by the box's window, with WS_EX_NOACTIVATE
// and MA_NOACTIVATE, so that a click on it neither activates it nor takes the box's focus. One list at a
// time: only the box with the focus shows one.
#include "platform/SuggestList.h"

#include <commctrl.h>

#include <algorithm>
#include <new>

#include "platform/Handle.h"
#include "platform/Text.h"
#include "platform/WindowState.h"

namespace platform {

namespace {

constexpr UINT_PTR kListSubclassId = 1;
constexpr UINT_PTR kWorkTimer = 1;
constexpr int kWidestList = 480;  // pixels

struct List {
  UniqueWindow popup;  // also while hidden: it keeps the timer of the further work
  HWND box = nullptr;
  WindowState* window = nullptr;
  const ControlDef* def = nullptr;
  std::vector<Suggestion> items;
  bool choosing = false;     // the box's text is being set to the chosen value
  bool pressed = false;      // the mouse went down on a line
  bool ateReturn = false;    // the Enter key that chose: its character is not the box's
  bool working = false;      // the timer of the further work runs
};

List& TheList() {
  static List list;
  return list;
}

bool IsOpen() {
  const List& l = TheList();
  return l.popup && IsWindowVisible(l.popup.Get());
}

// Hidden, with its work stopped; the pop-up itself stays until another box needs one or its window ends
// (never destroyed inside its own messages).
void Close() {
  List& l = TheList();
  if (!l.popup) return;
  KillTimer(l.popup.Get(), kWorkTimer);
  l.working = false;
  ShowWindow(l.popup.Get(), SW_HIDE);
  l.items.clear();
  l.pressed = false;
}

int Selected() {
  const List& l = TheList();
  return IsOpen() ? static_cast<int>(SendMessageW(l.popup.Get(), LB_GETCURSEL, 0, 0)) : LB_ERR;
}

void Choose(int index) {
  List& l = TheList();
  if (index < 0 || static_cast<size_t>(index) >= l.items.size()) return;
  WindowState& w = *l.window;
  const ControlDef& def = *l.def;
  const HWND box = l.box;
  const std::string value = l.items[static_cast<size_t>(index)].value;
  Close();
  l.choosing = true;
  w.SetText(def.name, value);
  l.choosing = false;
  const int end = GetWindowTextLengthW(box);
  SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(end), end);  // the caret at the end
  if (def.spec.suggest->onChosen) RunCommand(def.spec.suggest->onChosen, w);
}

// Directly under the box and at least as wide; above it when the screen ends below.
void Place(HWND popup, HWND box) {
  RECT r;
  GetWindowRect(box, &r);
  int width = r.right - r.left;
  {
    WindowDc dc(popup);
    ScopedSelect font(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(popup, WM_GETFONT, 0, 0)));
    for (const Suggestion& s : TheList().items) {
      const std::wstring line = GbkToWide(s.line);
      SIZE size{};
      GetTextExtentPoint32W(dc.Get(), line.c_str(), static_cast<int>(line.size()), &size);
      width = std::max(width, std::min(kWidestList, static_cast<int>(size.cx) + 12));
    }
  }
  const int lines = static_cast<int>(TheList().items.size());
  const int itemHeight = static_cast<int>(SendMessageW(popup, LB_GETITEMHEIGHT, 0, 0));
  const int height = lines * itemHeight + 2 * GetSystemMetrics(SM_CYBORDER);
  MONITORINFO mi{sizeof mi};
  GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &mi);
  const int x = std::max(static_cast<int>(mi.rcWork.left), std::min(static_cast<int>(r.left), static_cast<int>(mi.rcWork.right) - width));
  int y = r.bottom;
  if (y + height > mi.rcWork.bottom && r.top - height >= mi.rcWork.top) y = r.top - height;
  SetWindowPos(popup, HWND_TOP, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void Show(std::vector<Suggestion> items) {
  List& l = TheList();
  const HWND popup = l.popup.Get();
  // The chosen line stays chosen when further suggestions come in.
  std::string selected;
  const int current = Selected();
  if (current >= 0 && static_cast<size_t>(current) < l.items.size()) selected = l.items[current].value;
  l.items = std::move(items);
  if (l.items.empty()) {
    ShowWindow(popup, SW_HIDE);
    return;
  }
  SendMessageW(popup, WM_SETREDRAW, FALSE, 0);
  SendMessageW(popup, LB_RESETCONTENT, 0, 0);
  int keep = -1;
  for (size_t i = 0; i < l.items.size(); ++i) {
    SendMessageW(popup, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GbkToWide(l.items[i].line).c_str()));
    if (keep < 0 && !selected.empty() && l.items[i].value == selected) keep = static_cast<int>(i);
  }
  SendMessageW(popup, LB_SETCURSEL, static_cast<WPARAM>(keep), 0);
  SendMessageW(popup, WM_SETREDRAW, TRUE, 0);
  Place(popup, l.box);
  InvalidateRect(popup, nullptr, TRUE);
}

void Ask() {
  List& l = TheList();
  const SuggestSource& source = *l.def->spec.suggest;
  const std::string text = l.window->Text(l.def->name);
  if (text.empty()) {
    Close();
    return;
  }
  bool more = false;
  std::vector<Suggestion> items = source.suggest(text, &more);
  if (items.empty() && !more) {
    Close();
    return;
  }
  Show(std::move(items));
  // Set once, not again at each tick: setting it anew would wait its whole period again between pieces.
  if (more && source.work && !l.working) {
    l.working = SetTimer(l.popup.Get(), kWorkTimer, USER_TIMER_MINIMUM, nullptr) != 0;
  } else if (!more && l.working) {
    KillTimer(l.popup.Get(), kWorkTimer);
    l.working = false;
  }
}

LRESULT CALLBACK ListProc(HWND popup, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
  List& l = TheList();
  switch (msg) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Not passed on: the list box would take the focus from the box.
      const LRESULT hit = SendMessageW(popup, LB_ITEMFROMPOINT, 0, lp);
      l.pressed = HIWORD(hit) == 0;
      if (l.pressed) SendMessageW(popup, LB_SETCURSEL, LOWORD(hit), 0);
      return 0;
    }
    case WM_LBUTTONUP: {
      const LRESULT hit = SendMessageW(popup, LB_ITEMFROMPOINT, 0, lp);
      if (l.pressed && HIWORD(hit) == 0) {
        l.pressed = false;
        try {
          Choose(LOWORD(hit));
        } catch (...) {
          ReportException("the suggestion list");
        }
      }
      return 0;
    }
    case WM_TIMER:
      if (wp == kWorkTimer) {
        try {
          if (l.def && l.def->spec.suggest->work) l.def->spec.suggest->work();
          if (l.def) Ask();
        } catch (const std::bad_alloc&) {
          Close();
        } catch (...) {
          ReportException("the suggestion list");
        }
        return 0;
      }
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(popup, ListProc, id);
      if (l.popup.Get() == popup) {
        l.popup.Release();
        l.working = false;
        l.items.clear();
        l.box = nullptr;
        l.window = nullptr;
        l.def = nullptr;
      }
      break;
  }
  return DefSubclassProc(popup, msg, wp, lp);
}

// The list of this box: made when the box first suggests something, hidden until it has lines.
bool Open(WindowState& w, const ControlState& c) {
  List& l = TheList();
  if (l.popup && l.box == c.hwnd) return true;
  l.popup.Reset();
  l.working = false;
  l.items.clear();
  HWND popup = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, L"LISTBOX", L"",
                               WS_POPUP | WS_BORDER | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 0, 0,
                               0, 0, w.hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!popup) return false;
  l.popup.Reset(popup);
  l.box = c.hwnd;
  l.window = &w;
  l.def = c.def;
  SendMessageW(popup, WM_SETFONT, SendMessageW(c.hwnd, WM_GETFONT, 0, 0), FALSE);
  SetWindowSubclass(popup, ListProc, kListSubclassId, 0);
  return true;
}

void Refresh(WindowState& w, const ControlState& c) {
  if (TheList().choosing) return;
  if (GetFocus() != c.hwnd) {
    if (TheList().box == c.hwnd) Close();
    return;
  }
  if (Open(w, c)) Ask();
}

bool EditMessage(const ControlState& box, UINT msg, WPARAM wp) {
  List& l = TheList();
  switch (msg) {
    case WM_KEYDOWN: {
      // VK_PROCESSKEY: the input method is composing; its keys are its own.
      if (wp == VK_PROCESSKEY || GetKeyState(VK_MENU) < 0 || GetKeyState(VK_CONTROL) < 0) return false;
      if (wp == VK_DOWN && !IsOpen()) {
        // ↓ brings a closed list back, its first line chosen.
        HWND root = GetAncestor(box.hwnd, GA_ROOT);
        if (WindowState* w = root ? FromHandle(root) : nullptr) Refresh(*w, box);
        if (!IsOpen()) return false;
        SendMessageW(l.popup.Get(), LB_SETCURSEL, 0, 0);
        return true;
      }
      if (!IsOpen() || l.box != box.hwnd) return false;
      const int count = static_cast<int>(l.items.size());
      const int current = Selected();
      if (wp == VK_DOWN || wp == VK_UP) {
        const int next = wp == VK_DOWN ? std::min(current + 1, count - 1) : std::max(current - 1, 0);
        SendMessageW(l.popup.Get(), LB_SETCURSEL, static_cast<WPARAM>(next), 0);
        return true;
      }
      if (wp == VK_RETURN) {
        l.ateReturn = true;
        if (current >= 0) {
          Choose(current);
        } else {
          Close();
        }
        return true;
      }
      return false;
    }
    case WM_CHAR:
      // The Enter that chose a line, as a character: the box has no use for it.
      if (wp == '\r' && l.ateReturn) {
        l.ateReturn = false;
        return true;
      }
      return false;
    case WM_KILLFOCUS:
      if (l.box == box.hwnd) Close();
      return false;
    case WM_NCDESTROY:
      if (l.box == box.hwnd) l.popup.Reset();
      return false;
  }
  return false;
}

void WindowMessage(WindowState& w, UINT msg, WPARAM wp, LPARAM lp) {
  List& l = TheList();
  switch (msg) {
    case WM_COMMAND:
      if (HIWORD(wp) == EN_CHANGE && lp) {
        ControlState* c = w.ControlFor(reinterpret_cast<HWND>(lp));
        if (c && c->def->spec.suggest) Refresh(w, *c);
      }
      break;
    case WM_MOVE:
    case WM_SIZE:
    case WM_ENTERMENULOOP:
    case WM_NCDESTROY:
      if (l.window == &w) Close();
      break;
    case WM_ENABLE:
      if (!wp && l.window == &w) Close();
      break;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE && l.window == &w) Close();
      break;
  }
}

// No exception leaves the hooks: without memory the list just closes.
template <typename F>
auto Guarded(F f, decltype(f()) failed) noexcept {
  try {
    return f();
  } catch (const std::bad_alloc&) {
  } catch (...) {
    ReportException("the suggestion list");
  }
  Close();
  return failed;
}

}  // namespace

bool SuggestEditMessage(const ControlState& box, UINT msg, WPARAM wp) {
  return Guarded([&] { return EditMessage(box, msg, wp); }, false);
}

void SuggestWindowMessage(WindowState& w, UINT msg, WPARAM wp, LPARAM lp) {
  Guarded([&] { WindowMessage(w, msg, wp, lp); return true; }, true);
}

bool CloseSuggestList() {
  const bool open = IsOpen();
  if (open) Close();
  return open;
}

}  // namespace platform
