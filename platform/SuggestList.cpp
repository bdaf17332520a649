// The drop-down list of suggestions: a WS_POPUP list box owned by the box's window, with WS_EX_NOACTIVATE
// and MA_NOACTIVATE, so that a click on it neither activates it nor takes the box's focus. Each box that
// suggests has its own; only the box with the focus shows it.
#include "platform/SuggestList.h"

#include <commctrl.h>

#include <algorithm>
#include <new>

#include "base/Text.h"
#include "platform/WindowState.h"

namespace platform {

namespace {

constexpr UINT_PTR kListSubclassId = 1;
constexpr UINT_PTR kWorkTimer = 1;
constexpr int kWidestList = 480;  // pixels
constexpr int kShownLines = 8;    // the list's height; a scroll bar reaches the rest

}  // namespace

SuggestList::SuggestList(WindowState& window, const ControlState& box) : window_(window), box_(box) {
  if (Source().start) Source().start();
}

// The pop-up goes without this object's procedure: nothing of it is left to answer its last messages.
SuggestList::~SuggestList() {
  if (Source().stop) Source().stop();
  if (HWND popup = popup_.Release()) {
    RemoveWindowSubclass(popup, ListProc, kListSubclassId);
    DestroyWindow(popup);
  }
}

// No exception leaves the hooks: without memory the list just closes; any other failure is told, once the
// list is closed.
template <typename F>
auto SuggestList::Guarded(F f, decltype(f()) failed) noexcept {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    Close();
  } catch (...) {
    Close();
    ReportException("the suggestion list");
  }
  return failed;
}

const SuggestSource& SuggestList::Source() const { return *box_.def->spec.suggest; }

bool SuggestList::IsOpen() const { return popup_ && IsWindowVisible(popup_.Get()); }

// The pop-up itself stays until its box goes (never destroyed inside its own messages).
bool SuggestList::Close() noexcept {
  const bool open = IsOpen();
  if (!popup_) return false;
  KillTimer(popup_.Get(), kWorkTimer);
  working_ = false;
  ShowWindow(popup_.Get(), SW_HIDE);
  items_.clear();
  pressed_ = false;
  return open;
}

int SuggestList::Selected() const {
  return IsOpen() ? static_cast<int>(SendMessageW(popup_.Get(), LB_GETCURSEL, 0, 0)) : LB_ERR;
}

// The command it runs last may close the window, and this list with it: nothing of the list is used after.
void SuggestList::Choose(int index) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return;
  WindowState& w = window_;
  const ControlDef& def = *box_.def;
  const HWND box = box_.hwnd;
  const std::string value = items_[static_cast<size_t>(index)].value;
  Close();
  choosing_ = true;
  w.SetText(def.name, value);
  choosing_ = false;
  const int end = GetWindowTextLengthW(box);
  SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(end), end);  // the caret at the end
  if (def.spec.suggest->onChosen) RunCommand(def.spec.suggest->onChosen, w);
}

// Directly under the box and at least as wide; above it when the screen ends below.
void SuggestList::Place() {
  const HWND popup = popup_.Get();
  RECT r;
  GetWindowRect(box_.hwnd, &r);
  const bool scrolls = items_.size() > static_cast<size_t>(kShownLines);
  // The scroll bar takes room beside the lines.
  const int bar = scrolls ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  int width = r.right - r.left;
  {
    os::WindowDc dc(popup);
    os::ScopedSelect font(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(popup, WM_GETFONT, 0, 0)));
    for (const Suggestion& s : items_) {
      if (width >= kWidestList) break;  // as wide as it gets: the other lines need not be measured
      const std::wstring line = base::TextToWide(s.line);
      SIZE size{};
      GetTextExtentPoint32W(dc.Get(), line.c_str(), static_cast<int>(line.size()), &size);
      width = std::max(width, std::min(kWidestList, static_cast<int>(size.cx) + 12 + bar));
    }
  }
  const int lines = std::min(static_cast<int>(items_.size()), kShownLines);
  const int itemHeight = static_cast<int>(SendMessageW(popup, LB_GETITEMHEIGHT, 0, 0));
  const int height = lines * itemHeight + 2 * GetSystemMetrics(SM_CYBORDER);
  MONITORINFO mi{sizeof mi};
  GetMonitorInfoW(MonitorFromWindow(box_.hwnd, MONITOR_DEFAULTTONEAREST), &mi);
  const int x = std::max(static_cast<int>(mi.rcWork.left), std::min(static_cast<int>(r.left), static_cast<int>(mi.rcWork.right) - width));
  int y = r.bottom;
  if (y + height > mi.rcWork.bottom && r.top - height >= mi.rcWork.top) y = r.top - height;
  SetWindowPos(popup, HWND_TOP, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void SuggestList::Show(std::vector<Suggestion> items) {
  const HWND popup = popup_.Get();
  // Further work that found nothing new: the open list stays as it is, unpainted.
  const auto same = [](const Suggestion& a, const Suggestion& b) { return a.line == b.line && a.value == b.value; };
  if (IsOpen() && std::equal(items.begin(), items.end(), items_.begin(), items_.end(), same)) return;
  // The chosen line stays chosen when further suggestions come in.
  std::string selected;
  const int current = Selected();
  if (current >= 0 && static_cast<size_t>(current) < items_.size()) selected = items_[current].value;
  items_ = std::move(items);
  if (items_.empty()) {
    ShowWindow(popup, SW_HIDE);
    return;
  }
  SendMessageW(popup, WM_SETREDRAW, FALSE, 0);
  SendMessageW(popup, LB_RESETCONTENT, 0, 0);
  // Room for every line at once, not grown line by line: a few names may match thousands.
  size_t bytes = 0;
  for (const Suggestion& s : items_) bytes += (s.line.size() + 1) * sizeof(wchar_t);
  SendMessageW(popup, LB_INITSTORAGE, items_.size(), static_cast<LPARAM>(bytes));
  int keep = -1;
  // Through the list box's own procedure, not SendMessage: under Wine every message to a window subclassed
  // with SetWindowSubclass looks its subclass up with GetProp, a round trip to the server, and thousands of
  // lines took a second and more.
  for (size_t i = 0; i < items_.size(); ++i) {
    CallWindowProcW(listBoxProc_, popup, LB_ADDSTRING, 0,
                    reinterpret_cast<LPARAM>(base::TextToWide(items_[i].line).c_str()));
    if (keep < 0 && !selected.empty() && items_[i].value == selected) keep = static_cast<int>(i);
  }
  // Also scrolls the chosen line into view.
  SendMessageW(popup, LB_SETCURSEL, static_cast<WPARAM>(keep), 0);
  SendMessageW(popup, WM_SETREDRAW, TRUE, 0);
  Place();
  InvalidateRect(popup, nullptr, TRUE);
}

void SuggestList::Ask() {
  const SuggestSource& source = Source();
  const std::string text = window_.Text(box_.def->name);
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
  if (more && source.work && !working_) {
    working_ = SetTimer(popup_.Get(), kWorkTimer, USER_TIMER_MINIMUM, nullptr) != 0;
  } else if (!more && working_) {
    KillTimer(popup_.Get(), kWorkTimer);
    working_ = false;
  }
}

LRESULT CALLBACK SuggestList::ListProc(HWND popup, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self) {
  SuggestList& l = *reinterpret_cast<SuggestList*>(self);
  switch (msg) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Not passed on: the list box would take the focus from the box.
      const LRESULT hit = SendMessageW(popup, LB_ITEMFROMPOINT, 0, lp);
      l.pressed_ = HIWORD(hit) == 0;
      if (l.pressed_) SendMessageW(popup, LB_SETCURSEL, LOWORD(hit), 0);
      return 0;
    }
    case WM_LBUTTONUP: {
      const LRESULT hit = SendMessageW(popup, LB_ITEMFROMPOINT, 0, lp);
      if (l.pressed_ && HIWORD(hit) == 0) {
        l.pressed_ = false;
        l.Guarded([&] { l.Choose(LOWORD(hit)); return true; }, true);
      }
      return 0;
    }
    case WM_TIMER:
      if (wp == kWorkTimer) {
        l.Guarded([&] {
          if (l.Source().work) l.Source().work();
          l.Ask();
          return true;
        }, true);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(popup, ListProc, id);
      if (l.popup_.Get() == popup) {
        l.popup_.Release();
        l.working_ = false;
        l.items_.clear();
      }
      break;
  }
  return DefSubclassProc(popup, msg, wp, lp);
}

// Made when the box first suggests something, hidden until it has lines.
bool SuggestList::MakePopup() {
  if (popup_) return true;
  HWND popup = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, L"LISTBOX", L"",
                               WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS |
                                   LBS_NOINTEGRALHEIGHT, 0, 0,
                               0, 0, window_.hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!popup) return false;
  popup_.Reset(popup);
  listBoxProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(popup, GWLP_WNDPROC));
  SendMessageW(popup, WM_SETFONT, SendMessageW(box_.hwnd, WM_GETFONT, 0, 0), FALSE);
  SetWindowSubclass(popup, ListProc, kListSubclassId, reinterpret_cast<DWORD_PTR>(this));
  return true;
}

void SuggestList::Refresh() {
  if (choosing_) return;
  if (GetFocus() != box_.hwnd) {
    Close();
    return;
  }
  if (MakePopup()) Ask();
}

bool SuggestList::HandleEditMessage(UINT msg, WPARAM wp) {
  switch (msg) {
    case WM_KEYDOWN: {
      // VK_PROCESSKEY: the input method is composing; its keys are its own.
      if (wp == VK_PROCESSKEY || GetKeyState(VK_MENU) < 0 || GetKeyState(VK_CONTROL) < 0) return false;
      if (wp == VK_DOWN && !IsOpen()) {
        // ↓ brings a closed list back, its first line chosen.
        Refresh();
        if (!IsOpen()) return false;
        SendMessageW(popup_.Get(), LB_SETCURSEL, 0, 0);
        return true;
      }
      if (!IsOpen()) return false;
      const int count = static_cast<int>(items_.size());
      const int current = Selected();
      // A line, or a page of the list; LB_SETCURSEL scrolls the chosen line into view.
      const int step = wp == VK_DOWN || wp == VK_UP ? 1 : kShownLines;
      if (wp == VK_DOWN || wp == VK_NEXT) {
        SendMessageW(popup_.Get(), LB_SETCURSEL, static_cast<WPARAM>(std::min(current + step, count - 1)), 0);
        return true;
      }
      if (wp == VK_UP || wp == VK_PRIOR) {
        SendMessageW(popup_.Get(), LB_SETCURSEL, static_cast<WPARAM>(std::max(current - step, 0)), 0);
        return true;
      }
      if (wp == VK_RETURN) {
        ateReturn_ = true;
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
      if (wp == '\r' && ateReturn_) {
        ateReturn_ = false;
        return true;
      }
      return false;
    case WM_MOUSEWHEEL:
      // The box has the focus and gets the wheel: it scrolls the open list.
      if (!IsOpen()) return false;
      SendMessageW(popup_.Get(), WM_MOUSEWHEEL, wp, 0);
      return true;
    case WM_KILLFOCUS:
      Close();
      return false;
    case WM_NCDESTROY:
      popup_.Reset();
      return false;
  }
  return false;
}

bool SuggestList::EditMessage(UINT msg, WPARAM wp) noexcept {
  return Guarded([&] { return HandleEditMessage(msg, wp); }, false);
}

void SuggestList::TextChanged() noexcept {
  Guarded([&] { Refresh(); return true; }, true);
}

void SuggestWindowMessage(WindowState& w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (HIWORD(wp) == EN_CHANGE && lp) {
        ControlState* c = w.ControlFor(reinterpret_cast<HWND>(lp));
        if (c && c->suggest) c->suggest->TextChanged();
      }
      return;
    case WM_MOVE:
    case WM_SIZE:
    case WM_ENTERMENULOOP:
    case WM_NCDESTROY:
      break;
    case WM_ENABLE:
      if (wp) return;
      break;
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE) return;
      break;
    default:
      return;
  }
  CloseSuggestList(w);
}

bool CloseSuggestList(WindowState& w) {
  bool closed = false;
  for (const auto& c : w.controls) {
    if (c->suggest && c->suggest->Close()) closed = true;
  }
  return closed;
}

}  // namespace platform
