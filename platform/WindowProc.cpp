// The one window procedure: it finds the window's object from the handle and dispatches — closing, the end
// of the object, clicks to their commands, the colour answers, the focus across activations, system colour
// changes passed on to the controls. No C++ exception crosses it, nor leaves a command.
#include "platform/WindowState.h"

#include <shellapi.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "os/Library.h"
#include "platform/MessageBox.h"
#include "base/Text.h"

namespace platform {

namespace {

size_t MenuItemOf(const WindowState& w, UINT command) {
  for (size_t i = 0; i < w.def.menu.size(); ++i) {
    if (MenuCommandOf(i) == command) return i;
  }
  return w.def.menu.size();
}

bool ItemEnabled(WindowState& w, size_t item) {
  const MenuItemDef& d = w.def.menu[item];
  return !d.enabled || d.enabled(w);
}

bool ItemChecked(WindowState& w, size_t item) {
  const MenuItemDef& d = w.def.menu[item];
  return d.checked && d.checked(w);
}

// The window's own menu at the mouse, or below its top-left corner when the keyboard asked for it.
void ShowOwnMenu(WindowState& w, LPARAM at) {
  POINT p{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
  if (at == -1) {
    p = {8, 8};
    ClientToScreen(w.hwnd, &p);
  }
  os::UniqueMenu menu(CreatePopupMenu());
  if (!menu) return;
  for (size_t i = 0; i < w.def.menu.size(); ++i) {
    AppendMenuW(menu.Get(),
                MF_STRING | (ItemEnabled(w, i) ? MF_ENABLED : MF_GRAYED) | (ItemChecked(w, i) ? MF_CHECKED : MF_UNCHECKED),
                MenuCommandOf(i),
                base::TextToWide(w.def.menu[i].caption).c_str());
  }
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, p.x, p.y, 0, w.hwnd, nullptr));
  const size_t item = MenuItemOf(w, chosen);
  if (item < w.def.menu.size()) RunCommand(w.def.menu[item].command, w);
}


constexpr char kOutOfMemoryText[] = "内存不足，此操作没有完成，谢谢！";
// An exception no code expected: its what() stands between the brackets.
constexpr char kInternalErrorText[] = "此操作没有完成：程序内部错误（";
constexpr char kInternalErrorEnd[] = "）";
constexpr char kUnknownException[] = "未知异常";  // what a non-standard exception is called there

void ShowFailure(const char* text) noexcept {
  try {
    ShowCommandMessage(std::string(text));
  } catch (const std::bad_alloc&) {
    // Not even the message could be made: the operation ends without it.
  }
}

void ShowInternalError([[maybe_unused]] const char* where, const char* what) noexcept {
#ifndef NDEBUG
  // A programming error: a debug build also says where it came from.
  char line[512];
  std::snprintf(line, sizeof line, "Unexpected exception in %s: %s\n", where, what);
  OutputDebugStringA(line);
  std::fputs(line, stderr);
#endif
  try {
    ShowCommandMessage(std::string(kInternalErrorText) + what + kInternalErrorEnd);
  } catch (const std::bad_alloc&) {
    ShowFailure(kOutOfMemoryText);
  }
}

// The dropped files' paths; the drop's memory is released whatever happens.
void RunDropCommand(WindowState& w, HDROP drop) noexcept {
  using QueryFunction = UINT(WINAPI*)(HDROP, UINT, LPWSTR, UINT);
  using FinishFunction = void(WINAPI*)(HDROP);
  static const auto query = os::SystemFunctionAs<QueryFunction>("shell32.dll", "DragQueryFileW");
  static const auto finish = os::SystemFunctionAs<FinishFunction>("shell32.dll", "DragFinish");
  try {
    std::vector<std::string> files;
    const UINT count = query ? query(drop, 0xFFFFFFFF, nullptr, 0) : 0;
    for (UINT i = 0; i < count; ++i) {
      const UINT length = query(drop, i, nullptr, 0);
      std::wstring path(length + 1, L'\0');
      const UINT got = query(drop, i, path.data(), length + 1);
      path.resize(got <= length ? got : length);
      if (!path.empty()) files.push_back(base::WideToText(path));
    }
    if (finish) finish(drop);
    drop = nullptr;
    if (!files.empty()) w.def.onDropFiles(w, files);
  } catch (...) {
    ReportException("a drop");
  }
  if (drop && finish) finish(drop);
}

// The colours of a control, asked for by the control itself (WM_CTLCOLOR*).
LRESULT ColourAnswer(const ControlState& c, HDC dc) {
  SetTextColor(dc, Resolve(c.text));
  const Kind kind = c.def->kind;
  if (kind == Kind::Label || kind == Kind::GroupBox || kind == Kind::Button) {
    SetBkMode(dc, TRANSPARENT);
  } else {
    SetBkColor(dc, Resolve(c.back));
  }
  return reinterpret_cast<LRESULT>(BackBrush(c));
}

// The system tells top-level windows only; a window passes the change on to its controls (WM_SYSCOLORCHANGE:
// "forward this message to common controls"). The picture box composites onto the button face, for one.
void ForwardColourChange(const WindowState& w, WPARAM wp, LPARAM lp) {
  for (const auto& c : w.controls) {
    if (c->hwnd) SendMessageW(c->hwnd, WM_SYSCOLORCHANGE, wp, lp);
  }
}

LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* created = static_cast<WindowState*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    try {
      WindowLoops::Get().open.push_back(created);
    } catch (const std::bad_alloc&) {
      return FALSE;  // no window then; its builder frees the object
    }
    created->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  WindowState* w = FromHandle(hwnd);
  if (!w) return DefWindowProcW(hwnd, msg, wp, lp);
  SuggestWindowMessage(*w, msg, wp, lp);
  switch (msg) {
    case WM_CLOSE:
      Close(*w);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      Destroyed(w);
      return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED && lp) {
        ControlState* c = w->ControlFor(reinterpret_cast<HWND>(lp));
        if (c && c->def->kind == Kind::Button && c->def->spec.onClick) RunCommand(c->def->spec.onClick, *w);
        return 0;
      }
      // STN_DBLCLK shares its code with other controls' notifications (LBN_SELCHANGE): picture boxes only.
      if (HIWORD(wp) == STN_DBLCLK && lp) {
        ControlState* c = w->ControlFor(reinterpret_cast<HWND>(lp));
        if (c && c->def->kind == Kind::PicBox) {
          if (c->def->spec.onDoubleClick) RunCommand(c->def->spec.onDoubleClick, *w);
          return 0;
        }
      }
      break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (const ControlState* c = w->ControlFor(reinterpret_cast<HWND>(lp))) {
        return ColourAnswer(*c, reinterpret_cast<HDC>(wp));
      }
      break;
    case WM_SYSCOLORCHANGE:
      ForwardColourChange(*w, wp, lp);
      break;
    case WM_SYSCOMMAND: {
      const size_t item = MenuItemOf(*w, static_cast<UINT>(wp & 0xFFF0));
      if (item < w->def.menu.size()) {
        RunCommand(w->def.menu[item].command, *w);
        return 0;
      }
      break;
    }
    case WM_INITMENUPOPUP:
      if (HIWORD(lp)) {  // the system menu
        HMENU system = reinterpret_cast<HMENU>(wp);
        for (size_t i = 0; i < w->def.menu.size(); ++i) {
          EnableMenuItem(system, MenuCommandOf(i), MF_BYCOMMAND | (ItemEnabled(*w, i) ? MF_ENABLED : MF_GRAYED));
          CheckMenuItem(system, MenuCommandOf(i), MF_BYCOMMAND | (ItemChecked(*w, i) ? MF_CHECKED : MF_UNCHECKED));
        }
      }
      break;
    case WM_DROPFILES:
      if (w->def.onDropFiles) {
        RunDropCommand(*w, reinterpret_cast<HDROP>(wp));
        return 0;
      }
      break;
    case WM_CONTEXTMENU:
      // The edit boxes show their own menu; a click anywhere else of the window comes here.
      if (!w->def.menu.empty()) {
        ShowOwnMenu(*w, lp);
        return 0;
      }
      break;
    case WM_ACTIVATE: {
      // A window disabled by a modal one hands the activation on to it (the system may activate the
      // first top-level window after a message box without owner closes).
      const HWND modal = WindowLoops::Get().modalWaitsFor;
      if (LOWORD(wp) != WA_INACTIVE && !IsWindowEnabled(hwnd) && modal && modal != hwnd && IsWindow(modal)) {
        SetForegroundWindow(modal);
        return 0;
      }
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd, focus)) w->savedFocus = focus;
      } else if (w->showing) {
        return 0;  // no focus until the window's first erase is done (ShowBuiltWindow gives it then)
      } else if (FocusOnActivation(*w)) {
        return 0;
      }
      break;
    }
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

bool FocusOnActivation(WindowState& w) {
  HWND target = w.savedFocus;
  if (!target || !IsWindow(target) || !IsChild(w.hwnd, target)) {
    target = w.def.initialFocus ? w.Control(w.def.initialFocus) : nullptr;
  }
  if (!target || !IsWindowEnabled(target)) return false;
  SetFocus(target);
  return true;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return AnswerGuarded("the window procedure", [&] { return HandleMessage(hwnd, msg, wp, lp); });
}

void RunCommand(Command command, Window& w) noexcept {
  try {
    command(w);
  } catch (...) {
    ReportException("a command");
  }
}

void ReportException(const char* where) noexcept {
  // One such box at a time: a failure inside the box's own message loop (a window that fails each time it is
  // painted, say) would otherwise open a box inside the box, without end.
  static bool showing = false;
  if (showing) return;
  showing = true;
  try {
    throw;
  } catch (const std::bad_alloc&) {
    ShowFailure(kOutOfMemoryText);
  } catch (const std::exception& e) {
    ShowInternalError(where, e.what());
  } catch (...) {
    ShowInternalError(where, kUnknownException);
  }
  showing = false;
}

}  // namespace platform
