// The control subclasses: disabled edit boxes painted in their own colours, group boxes that pass their
// children's notifications on to the window. Both go through comctl32's subclass chain, as the skin library's
// do: a subclass installed later (the skin dresses a control once its creation is over) runs first.
#include "platform/WindowState.h"

#include <commctrl.h>

#include <new>

namespace platform {

namespace {

constexpr UINT_PTR kEditSubclassId = 1;
constexpr UINT_PTR kGroupBoxSubclassId = 1;

// A disabled edit box takes no input at all, yet shows its text in its own colours: the system would
// grey it out, so it is painted here (the text where the edit box itself would put it).
void PaintDisabledEdit(HWND edit, const ControlState& c) {
  std::wstring text;
  try {
    text = WideText(edit);
  } catch (const std::bad_alloc&) {
    // The box is painted all the same, without its text.
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(edit, &ps);
  RECT client;
  GetClientRect(edit, &client);
  // The colours come from the parent, as for any static control, so that a skin can dress the box too.
  SetTextColor(dc, Resolve(c.text));
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(GetParent(edit), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
  FillRect(dc, &client, brush ? brush : BackBrush(c));
  RECT window;
  GetWindowRect(edit, &window);
  const bool frameInside = c.def->spec.border == Border::Plain && client.right == window.right - window.left;
  if (frameInside) FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
  RECT format = client;
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(edit, WM_GETFONT, 0, 0));
  {
    os::ScopedSelect select(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const UINT flags =
        DT_NOPREFIX | DT_EDITCONTROL | DT_EXPANDTABS | (c.def->spec.multiline ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &format, flags);
  }
  EndPaint(edit, &ps);
}

LRESULT CALLBACK EditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data) {
  const auto& c = *reinterpret_cast<const ControlState*>(data);
  if (c.suggest && c.suggest->EditMessage(msg, wp)) return 0;
  switch (msg) {
    case WM_PAINT:
      if (!IsWindowEnabled(edit)) {
        PaintDisabledEdit(edit, c);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      if (!IsWindowEnabled(edit)) return 1;
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(edit, EditProc, id);
      break;
  }
  return DefSubclassProc(edit, msg, wp, lp);
}

LRESULT CALLBACK GroupBoxProc(HWND box, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
  switch (msg) {
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_DRAWITEM:
      if (HWND root = GetAncestor(box, GA_ROOT)) return SendMessageW(root, msg, wp, lp);
      break;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(box, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(box, GroupBoxProc, id);
      break;
  }
  return DefSubclassProc(box, msg, wp, lp);
}

}  // namespace

// The state outlives the edit box: the window frees its controls' states after its children are gone.
void SubclassEdit(ControlState& c) {
  SetWindowSubclass(c.hwnd, EditProc, kEditSubclassId, reinterpret_cast<DWORD_PTR>(&c));
}

void SubclassGroupBox(HWND box) { SetWindowSubclass(box, GroupBoxProc, kGroupBoxSubclassId, 0); }

}  // namespace platform
