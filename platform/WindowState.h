// Inside the platform only: the state of a loaded window and the pieces that share it — the build from the
// tables, the control subclasses, the window procedure, the loops, the control operations, the common dialog.
// Commands see platform/Window.h alone.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/Handle.h"
#include "platform/SuggestList.h"
#include "platform/Window.h"

namespace platform {

// One control of a loaded window, in the order of the window's table.
struct ControlState {
  const ControlDef* def = nullptr;
  HWND hwnd = nullptr;
  std::string dialogFile;  // the file-name property of a common dialog
  // An RGB value or kButtonFace: the system's colour is read whenever the control is coloured, so that a
  // change of the system's colours reaches it.
  COLORREF text = 0;
  COLORREF back = 0;
  HBRUSH brush = nullptr;  // for an RGB background, owned by the window's brushes
  std::unique_ptr<SuggestList> suggest;  // an edit box's list of suggestions, when its row names a source
};

// The one kind of Window there is; the window's object from WM_NCCREATE to WM_NCDESTROY.
struct WindowState final : Window {
  WindowState(const WindowDef& definition, std::shared_ptr<WindowContext> windowContext)
      : def(definition), source(&definition), context(std::move(windowContext)) {}

  // A copy: a definition filled in for one opening may be gone while the window lives on (a modal loop
  // ended by the program's end returns with its window still there).
  const WindowDef def;
  const WindowDef* source;  // what it was loaded from: a window open from it is not built twice
  std::shared_ptr<WindowContext> context;
  HWND hwnd = nullptr;
  bool modal = false;
  // During the show: the focus waits for the window's first erase (see ShowBuiltWindow).
  bool showing = false;
  std::vector<std::pair<HWND, bool>> disabled;  // windows this modal window disabled, with their former state
  std::vector<std::unique_ptr<ControlState>> controls;
  HWND savedFocus = nullptr;
  std::vector<std::pair<const FontSpec*, os::UniqueGdi>> fonts;
  std::vector<std::pair<COLORREF, os::UniqueGdi>> brushes;

  // The control of that name: the index asserts that the table holds it, Find only looks.
  int IndexOf(std::string_view name) const;
  int Find(std::string_view name) const;
  HWND FoundControl(std::string_view name) const;  // nullptr while not built, or not in the table
  ControlState* ControlFor(HWND control);

  // One font per distinct setting and one brush per colour, shared by the window's controls.
  HGDIOBJ Font(const FontSpec& spec);
  HBRUSH Brush(COLORREF colour);
};

inline WindowState& StateOf(Window& w) { return static_cast<WindowState&>(w); }
inline const WindowState& StateOf(const Window& w) { return static_cast<const WindowState&>(w); }
inline WindowState* FromHandle(HWND hwnd) {
  return reinterpret_cast<WindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// ControlOperations.cpp: a control's text as the control holds it.
std::wstring WideText(HWND control);

inline COLORREF Resolve(COLORREF c) { return c == kButtonFace ? GetSysColor(COLOR_BTNFACE) : c; }
inline HBRUSH BackBrush(const ControlState& c) { return c.brush ? c.brush : GetSysColorBrush(COLOR_BTNFACE); }

// WindowBuild.cpp: the window hidden, its controls in table order; nullptr when the definition cannot be built.
WindowState* BuildWindow(const WindowDef& def, std::shared_ptr<WindowContext> context);
// Shows the built window and paints it so that each pixel reaches the screen once.
void ShowBuiltWindow(WindowState& w);

// ControlSubclasses.cpp
void SubclassEdit(ControlState& c);  // a disabled edit box painted in its own colours
void SubclassGroupBox(HWND box);     // its children's notifications and colour questions go to the window

// The system menu's command numbers of a window's own menu items: the system keeps the low four bits, and
// its own commands start at 0xF000.
inline constexpr UINT kFirstMenuCommand = 0x1000;
inline UINT MenuCommandOf(size_t item) { return kFirstMenuCommand + 16 * static_cast<UINT>(item); }

// WindowProc.cpp: the one window procedure, and the boundary every command runs inside.
LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// The focus an activated window gives: the control that had it, else the initial one; false when neither can.
bool FocusOnActivation(WindowState& w);
void RunCommand(Command command, Window& w) noexcept;
// ReportException (platform/Window.h) inside a catch block at such a boundary.
// A window procedure's answer that no exception crosses: a failure is reported, and the message answered 0.
template <typename Handle>
LRESULT AnswerGuarded(const char* where, Handle handle) noexcept {
  try {
    return handle();
  } catch (...) {
    ReportException(where);
    return 0;
  }
}

// WindowLoops.cpp: the open windows and the loops.
struct WindowLoops {
  static WindowLoops& Get();
  std::vector<WindowState*> open;
  bool mainLoopEntered = false;
  HWND modalWaitsFor = nullptr;
  bool modalEnded = false;
  // The window whose CreateWindowExW runs: its builder frees it when the creation fails, also when the
  // system has sent WM_NCDESTROY already (a creation that fails after WM_NCCREATE).
  WindowState* building = nullptr;
};
void Close(WindowState& w);
void Destroyed(WindowState* w);

}  // namespace platform

