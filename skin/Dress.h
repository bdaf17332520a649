// Dressing a thread's windows with a skin: which windows, the subclass procedure, and the drawing.
#pragma once

#include <windows.h>

#include "os/Handle.h"
#include "skin/SkinFormat.h"

namespace skin {

// What a dressed window is to the skin.
enum class Part : UINT_PTR {
  None,
  Frame,       // a top-level window of the program's own class
  Panel,       // a child window of the program's own class (a picture box and the like)
  GroupBox,
  PushButton,
  Label,       // STATIC
  Edit,
};

// Which part hwnd is, or None when the skin leaves it alone: only windows under a top-level window
// of a class that the executable itself registered, and of those only the program's own classes,
// push buttons, group boxes, STATIC and EDIT controls. Message boxes and common dialogs are left alone.
Part Classify(HWND hwnd);

// The colours and metrics in force, turned into GDI objects once per attach. It owns its brushes: it moves,
// and a copy, which would delete them twice, does not compile.
struct Look {
  Skin skin;
  COLORREF background = 0, editBackground = 0;
  os::UniqueBrush backgroundBrush, editBrush;
  bool aero = false;
  COLORREF Colour(Colour c) const;
};

// The look in force while attached; null when the windows are drawn by the system.
const Look* CurrentLook();

LRESULT CALLBACK DressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR part);
constexpr UINT_PTR kSubclassId = 0x5348453Fu;

// Called as a dressed window is destroyed: it leaves the library's lists.
void ForgetWindow(HWND hwnd);

// Draws a window again completely, frame and children included.
void Redraw(HWND hwnd);

}  // namespace skin
