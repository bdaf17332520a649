// What the program's own small modal windows (the question, the progress window) share: their window class,
// their place over the owner, their children in the default GUI font, the owner disabled while they are open.
#pragma once

#include <windows.h>

#include <string>

#include "os/Handle.h"

namespace platform {

inline constexpr int kCancelId = 2;  // IDCANCEL: Esc and the close box come as this too

// Registers the class once, with room for a pointer in the window's extra bytes.
void RegisterSmallWindowClass(const wchar_t* name, WNDPROC proc);

// A hidden window of the class, its client area width x height, centred over the owner (or the screen).
HWND CreateSmallWindow(HWND owner, const wchar_t* cls, const char* caption, int width, int height);

// A shown child in the font; nullptr when it cannot be made.
HWND AddChild(HWND parent, const wchar_t* cls, const std::string& text, DWORD style, int x, int y, int width,
              int height, int id, HFONT font);

// The default GUI font, a stock object (never deleted).
HFONT SmallWindowFont();

// The owner enabled again when the window ends: it is disabled while the window is open.
struct OwnerEnableTraits {
  using Type = HWND;
  static Type Invalid() { return nullptr; }
  static void Close(Type owner) { EnableWindow(owner, TRUE); }
};
using OwnerDisabled = os::UniqueHandle<OwnerEnableTraits>;

// Disables the owner; it gets back its state (and with it the activation) when the result ends.
OwnerDisabled DisableOwner(HWND owner);

// Shows the window over its disabled owner, the focus on first, and runs its messages (Tab and the buttons'
// keys as in a dialog) until done is set or the program ends (the quit request is handed on). The window's
// extra pointer is cleared after, and the owner is enabled again before the caller destroys the window, so
// that the activation goes back to it.
void RunSmallWindow(HWND box, HWND owner, HWND first, const bool& done);

}  // namespace platform
