// Windows built from definitions: the control kinds, the loader, the modal loop and the control operations.
#pragma once

#include <windows.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.h"

namespace platform {

class Window;
using Command = void (*)(Window&);
struct SuggestSource;  // platform/SuggestList.h
// A command given the full paths (GBK) of files dropped on the window.
using FilesCommand = void (*)(Window&, const std::vector<std::string>&);

enum class Kind { EditBox, Label, Button, GroupBox, PicBox, CommonDlg };
enum class Border { Default, Sunken, Plain, None };

struct FontSpec {
  const char* face;  // nullptr: the system's default GUI font
  int height;        // character height in pixels
  int weight;
};
inline constexpr FontSpec kDefaultGuiFont{nullptr, 0, 0};

// Colours: an RGB value, or one of these.
inline constexpr COLORREF kKindColor = 0xFF000000;   // the kind's usual colour
inline constexpr COLORREF kButtonFace = 0xFF00000F;  // the system's button-face colour

enum class DialogKind { Open, Save };
struct DialogSpec {
  DialogKind kind;
  const char* fileName;    // proposed at creation; nullptr for none
  const char* filter;      // "description|pattern|..." ; nullptr for none
  const char* defaultExt;  // nullptr for none
  DWORD flags;             // OFN_* flags handed to the system dialog
  const char* title = nullptr;  // the dialog's title; nullptr: the system's ("打开", "另存为")
};

struct ControlSpec {
  bool disabled = false;
  int limit = 0;            // typing limit in characters; 0: the system's maximum
  bool multiline = false;   // several lines, long lines wrapped
  bool wantReturn = false;  // Enter starts a new line
  bool vscroll = false;     // vertical scroll bar
  Border border = Border::Default;
  const FontSpec* font = nullptr;  // nullptr: the kind's usual font
  COLORREF textColor = kKindColor;
  COLORREF backColor = kKindColor;
  const wchar_t* icon = nullptr;   // icon resource of a button
  Command onClick = nullptr;
  const DialogSpec* dialog = nullptr;
  const SuggestSource* suggest = nullptr;  // an edit box's drop-down list of suggestions
  Command onDoubleClick = nullptr;  // a picture box's
};

struct ControlDef {
  const char* name;
  Kind kind;
  const char* parent;  // nullptr: the window itself; else a group box of the same table
  int x, y, width, height;  // relative to the parent's top-left corner; outer size
  const char* caption;
  ControlSpec spec;
};

// An item of a window's own menu, shown in its right-click menu (away from the edit boxes, which keep their
// own) and at the end of its system menu; it belongs to no control of the table.
struct MenuItemDef {
  const char* caption;                  // with its access key, e.g. "修改当前联系人(&E)…"
  Command command;
  bool (*enabled)(Window&) = nullptr;   // asked each time the menu opens; nullptr: always enabled
  bool (*checked)(Window&) = nullptr;   // set: a checkable item, its mark asked each time the menu opens
  char ctrlKey = 0;                     // set ('A'..'Z'): Ctrl with that key runs it while the window is active
};

struct WindowDef {
  const char* caption;
  int width, height;            // outer size; the window is centred on the screen
  const wchar_t* icon;          // icon resource
  Command onCreated;            // nullptr: none
  const char* initialFocus;     // control that takes the focus when the window opens
  std::span<const ControlDef> controls;  // in stacking order, top first
  std::span<const MenuItemDef> menu = {};
  FilesCommand onDropFiles = nullptr;  // set: the window takes files dropped from Explorer
};

// What one opening of a window carries for its commands beyond the definition (the contact a window was
// opened to change, say). The window shares it with whoever opened it, so either may outlive the other.
struct WindowContext {
  virtual ~WindowContext() = default;
};

// Loads a window from its definition: built hidden, created event, shown. A modal load disables the
// program's other top-level windows and returns once the window has been destroyed, or the program is
// ending. The window keeps a copy of the definition and a share of the context.
bool LoadWindow(const WindowDef& def, HWND owner, bool modal, std::shared_ptr<WindowContext> context = nullptr);

// Inside a catch block at a window procedure of the program's own (`where` names it): the user is told that
// the operation did not complete — out of memory, or an internal error with the exception's text — and the
// program goes on.
void ReportException(const char* where) noexcept;

// The loaded window of that handle; nullptr when it is none, or closed.
Window* LoadedWindow(HWND hwnd);

// Sets the main-loop flag and runs the loop until the quit request; returns its code.
int RunMainLoop();

// A loaded window as its commands see it: the control operations on the controls of its table, found by name.
// A name the table does not hold is a programming error.
class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const;
  HWND Control(std::string_view name) const;

  // Control operations; texts are the program's (base/Text.h): GBK, and four-byte codes for what GBK lacks.
  std::string Text(std::string_view name) const;
  void SetText(std::string_view name, const std::string& text);
  void AppendText(std::string_view name, const std::string& text);
  const base::Bytes& Picture(std::string_view name) const;
  void SetPicture(std::string_view name, base::Bytes bytes);
  bool OpenDialog(std::string_view name);
  const std::string& DialogFileName(std::string_view name) const;

  // The context the window was loaded with; nullptr when none.
  WindowContext* Context() const;

 protected:
  // Only the loader makes windows; their state is in WindowState (platform/WindowState.h), the one derived type.
  Window() = default;
  ~Window() = default;
};

}  // namespace platform
