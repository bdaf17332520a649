// The subclass procedure that dresses a window, and the drawing of each part. Positions, sizes, texts,
// states and behaviour are never changed: every message goes on to the window's own procedure, and the
// skin only paints over what the system would have painted.
#include "skin/Dress.h"

#include <commctrl.h>

#include <algorithm>

#include "os/Handle.h"

namespace skin {

namespace {

using os::ScopedSelect;
using os::UniqueBrush;
using os::UniqueGdi;
using os::UniqueMemoryDc;
using os::UniqueRegion;
using os::WindowDc;

HWND g_hotButton = nullptr;

COLORREF ToColorRef(const Rgba& c) { return RGB(c.r, c.g, c.b); }

COLORREF Mix(COLORREF a, COLORREF b, int num, int den) {
  auto ch = [&](int x, int y) { return x + (y - x) * num / den; };
  return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
}

bool IsExecutableClass(HWND hwnd) {
  return reinterpret_cast<HMODULE>(GetClassLongPtrW(hwnd, GCLP_HMODULE)) == GetModuleHandleW(nullptr);
}

// A window's caption, cut at 255 characters (captions of buttons and group boxes are short).
struct Caption {
  wchar_t text[256] = {};
  int length = 0;
  explicit Caption(HWND hwnd) {
    length = GetWindowTextW(hwnd, text, 256);
    if (length < 0) length = 0;
  }
  bool Empty() const { return length == 0; }
};

// The DrawText format of a caption as the system draws buttons and group boxes: '&' marks the access key,
// underlined, and "&&" is an ampersand. While the window hides its keyboard cues (WM_QUERYUISTATE,
// UISF_HIDEACCEL) the line goes, as DT_HIDEPREFIX has it; Wine's DrawText ignores that flag and underlines
// anyway, so the marks are taken out of the caption here and it is drawn as it then is.
UINT CaptionFormat(HWND hwnd, Caption* caption) {
  if (!(SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL)) return 0;
  int out = 0;
  for (int i = 0; i < caption->length; ++i) {
    if (caption->text[i] == L'&' && i + 1 < caption->length) ++i;  // a last lone '&' stays, as DrawText keeps it
    caption->text[out++] = caption->text[i];
  }
  caption->length = out;
  caption->text[out] = L'\0';
  return DT_NOPREFIX;
}

HFONT WindowFont(HWND hwnd) {
  HFONT f = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  return f ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Pens one pixel wide; brushes of one colour.
UniqueGdi MakePen(COLORREF c, int style = PS_SOLID) { return UniqueGdi(CreatePen(style, 1, c)); }
UniqueBrush MakeBrush(COLORREF c) { return UniqueBrush(CreateSolidBrush(c)); }

void FillSolid(HDC dc, const RECT& r, COLORREF c) {
  const COLORREF old = SetBkColor(dc, c);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

// An outlined rounded rectangle, or a plain one when the radius is 0.
void Outline(HDC dc, const RECT& r, int radius, COLORREF c) {
  const UniqueGdi pen = MakePen(c);
  const ScopedSelect sp(dc, pen.Get());
  const ScopedSelect sb(dc, GetStockObject(NULL_BRUSH));
  if (radius > 0)
    RoundRect(dc, r.left, r.top, r.right, r.bottom, radius * 2, radius * 2);
  else
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

// The brush a window gives its children replaced by the skin's where it is the system's face or white:
// text colours, and any other colour the program chose, stay as they are.
LRESULT DressColourAnswer(HDC dc, LRESULT answer) {
  const Look* look = CurrentLook();
  if (!look || !answer) return answer;
  // Already the skin's answer (a group box passes its children's question on to the window).
  const HBRUSH given = reinterpret_cast<HBRUSH>(answer);
  if (given == look->backgroundBrush.Get() || given == look->editBrush.Get()) return answer;
  LOGBRUSH lb = {};
  if (GetObjectW(reinterpret_cast<HBRUSH>(answer), sizeof lb, &lb) != sizeof lb || lb.lbStyle != BS_SOLID)
    return answer;
  if (lb.lbColor == GetSysColor(COLOR_BTNFACE)) {
    SetBkColor(dc, look->background);
    return reinterpret_cast<LRESULT>(look->backgroundBrush.Get());
  }
  if (lb.lbColor == RGB(255, 255, 255) || lb.lbColor == GetSysColor(COLOR_WINDOW)) {
    SetBkColor(dc, look->editBackground);
    return reinterpret_cast<LRESULT>(look->editBrush.Get());
  }
  return answer;
}

// ---- Borders of labels and edit boxes (non-client area) ----

void DrawBorders(HWND hwnd, Part part) {
  const Look* look = CurrentLook();
  if (!look) return;
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
  const bool plain = (style & WS_BORDER) != 0;
  const bool clientEdge = (exStyle & WS_EX_CLIENTEDGE) != 0;
  const bool staticEdge = (exStyle & WS_EX_STATICEDGE) != 0;
  if (!plain && !clientEdge && !staticEdge) return;

  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  POINT origin = {0, 0};
  ClientToScreen(hwnd, &origin);
  const int thickness = origin.x - wr.left;  // left border width: scroll bars never sit on the left
  const int expected = (plain ? 1 : 0) + (clientEdge ? 2 : 0) + (staticEdge ? 1 : 0);
  if (thickness != expected) return;  // a border of some other making: leave it as the system drew it

  const WindowDc whole(hwnd, WindowDc::Area::Whole);
  if (!whole) return;
  const HDC dc = whole.Get();
  RECT r = {0, 0, wr.right - wr.left, wr.bottom - wr.top};
  auto ring = [&](COLORREF topLeft, COLORREF bottomRight) {
    const UniqueGdi tl = MakePen(topLeft), br = MakePen(bottomRight);
    {
      const ScopedSelect s(dc, tl.Get());
      MoveToEx(dc, r.left, r.bottom - 1, nullptr);
      LineTo(dc, r.left, r.top);
      LineTo(dc, r.right, r.top);
    }
    {
      const ScopedSelect s(dc, br.Get());
      MoveToEx(dc, r.right - 1, r.top + 1, nullptr);
      LineTo(dc, r.right - 1, r.bottom - 1);
      LineTo(dc, r.left, r.bottom - 1);
    }
    InflateRect(&r, -1, -1);
  };
  const COLORREF dark = look->Colour(Colour::EdgeDark);
  const COLORREF light = look->Colour(Colour::EdgeLight);
  const COLORREF line = look->Colour(Colour::PlainBorder);
  const COLORREF inner = part == Part::Edit ? look->editBackground : look->background;
  if (plain) ring(line, line);
  if (clientEdge) {
    switch (look->skin.Get(Metric::EdgeStyle)) {
      case 0: ring(dark, dark); ring(inner, inner); break;
      case 1: ring(dark, light); ring(Mix(dark, RGB(0, 0, 0), 1, 3), Mix(light, inner, 1, 2)); break;
      default: ring(line, line); ring(Mix(dark, light, 1, 2), light); break;
    }
  }
  if (staticEdge) ring(dark, light);
}

// ---- Group boxes ----

void PaintGroupBox(HWND hwnd, HDC dc) {
  const Look* look = CurrentLook();
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, look->backgroundBrush.Get());

  // The text colour is the window's own answer for this control, as the system would draw it.
  HWND parent = GetParent(hwnd);
  COLORREF textColour = look->Colour(Colour::GroupCaptionText);
  if (parent) {
    const int saved = SaveDC(dc);
    if (SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)))
      textColour = GetTextColor(dc);
    RestoreDC(dc, saved);
  }

  const ScopedSelect sf(dc, WindowFont(hwnd));
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  Caption caption(hwnd);
  const UINT prefix = CaptionFormat(hwnd, &caption);
  const int top = caption.Empty() ? 0 : tm.tmHeight / 2;
  RECT frame = {rc.left, rc.top + top, rc.right, rc.bottom};
  const int radius = look->skin.Get(Metric::GroupCornerRadius);
  const COLORREF dark = look->Colour(Colour::GroupFrameDark);
  const COLORREF light = look->Colour(Colour::GroupFrameLight);
  switch (look->skin.Get(Metric::GroupFrameStyle)) {
    case 0: Outline(dc, frame, radius, dark); break;
    case 1: {
      RECT lightRect = {frame.left + 1, frame.top + 1, frame.right, frame.bottom};
      RECT darkRect = {frame.left, frame.top, frame.right - 1, frame.bottom - 1};
      Outline(dc, lightRect, radius, light);
      Outline(dc, darkRect, radius, dark);
      break;
    }
    default: {
      Outline(dc, frame, radius, dark);
      RECT innerRect = frame;
      InflateRect(&innerRect, -2, -2);
      Outline(dc, innerRect, std::max(0, radius - 2), dark);
      break;
    }
  }
  if (caption.Empty()) return;
  RECT tr = {0, 0, 0, 0};
  DrawTextW(dc, caption.text, caption.length, &tr, DT_SINGLELINE | DT_CALCRECT | prefix);
  const int x = rc.left + 8;
  RECT tab = {x - 3, rc.top, std::min<LONG>(x + tr.right + 3, rc.right - 2), rc.top + tm.tmHeight};
  {
    const UniqueBrush back = MakeBrush(look->Colour(Colour::GroupCaptionBack));
    const UniqueGdi edge = MakePen(dark);
    const ScopedSelect sb(dc, back.Get());
    const ScopedSelect sp(dc, edge.Get());
    RoundRect(dc, tab.left, tab.top, tab.right, tab.bottom, 6, 6);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, textColour);
  RECT text = {x, rc.top, tab.right - 3, rc.top + tm.tmHeight};
  DrawTextW(dc, caption.text, caption.length, &text, DT_SINGLELINE | DT_VCENTER | prefix);
}

// ---- Push buttons ----

void FillVertical(HDC dc, const RECT& r, COLORREF top, COLORREF bottom, int faceStyle) {
  const int h = r.bottom - r.top;
  if (h <= 0) return;
  for (int y = 0; y < h; ++y) {
    COLORREF c;
    if (faceStyle == 1) {
      c = top;
    } else if (faceStyle == 2) {  // glass: a light upper half over a deeper lower half
      c = y < h / 2 ? Mix(Mix(top, RGB(255, 255, 255), 1, 3), top, y, std::max(1, h / 2))
                    : Mix(bottom, top, y - h / 2, std::max(1, h - h / 2));
    } else {
      c = Mix(top, bottom, y, std::max(1, h - 1));
    }
    RECT line = {r.left, r.top + y, r.right, r.top + y + 1};
    FillSolid(dc, line, c);
  }
}

void DrawButton(HWND hwnd, HDC dc) {
  const Look* look = CurrentLook();
  const Skin& s = look->skin;
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, look->backgroundBrush.Get());

  const LRESULT state = SendMessageW(hwnd, BM_GETSTATE, 0, 0);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  const bool pushed = enabled && (state & BST_PUSHED);
  const bool hot = enabled && g_hotButton == hwnd;
  const bool focused = (state & BST_FOCUS) && !(SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);

  const int radius = s.Get(Metric::ButtonCornerRadius);
  const int borderWidth = s.Get(Metric::ButtonBorderWidth);
  RECT face = rc;
  InflateRect(&face, -1, -1);
  COLORREF top = look->Colour(Colour::ButtonFaceTop), bottom = look->Colour(Colour::ButtonFaceBottom);
  if (!enabled) {
    top = bottom = look->Colour(Colour::ButtonDisabledFace);
  } else if (pushed) {
    top = look->Colour(Colour::ButtonPressedTop);
    bottom = look->Colour(Colour::ButtonPressedBottom);
  } else if (hot) {
    top = look->Colour(Colour::ButtonHotTop);
    bottom = look->Colour(Colour::ButtonHotBottom);
  }

  const UniqueRegion region(radius > 0 ? CreateRoundRectRgn(face.left, face.top, face.right + 1, face.bottom + 1,
                                                             radius * 2, radius * 2)
                                        : CreateRectRgn(face.left, face.top, face.right, face.bottom));
  SelectClipRgn(dc, region.Get());
  FillVertical(dc, face, top, bottom, s.Get(Metric::FaceStyle));
  if (enabled && !pushed) {
    RECT shine = {face.left + borderWidth, face.top + borderWidth, face.right - borderWidth,
                  face.top + borderWidth + 1};
    FillSolid(dc, shine, look->Colour(Colour::ButtonHighlight));
  }
  // The aero glow: rings of the glow colour fading inwards from the border of the hot button.
  if (look->aero && hot && !pushed) {
    const Rgba& g = s.Get(Colour::Glow);
    const COLORREF glow = RGB(g.r, g.g, g.b);
    const int size = s.Get(Metric::GlowSize);
    for (int i = size; i >= 1; --i) {
      const int strength = g.a * (size - i + 1) / (size + 1);
      const UniqueRegion ring(CreateRectRgn(0, 0, 0, 0));
      const UniqueRegion outer(radius > 0 ? CreateRoundRectRgn(face.left + i - 1, face.top + i - 1, face.right - i + 2,
                                                               face.bottom - i + 2, radius * 2, radius * 2)
                                          : CreateRectRgn(face.left + i - 1, face.top + i - 1, face.right - i + 1,
                                                          face.bottom - i + 1));
      const UniqueRegion inner(radius > 0 ? CreateRoundRectRgn(face.left + i, face.top + i, face.right - i + 1,
                                                               face.bottom - i + 1, radius * 2, radius * 2)
                                          : CreateRectRgn(face.left + i, face.top + i, face.right - i,
                                                          face.bottom - i));
      CombineRgn(ring.Get(), outer.Get(), inner.Get(), RGN_DIFF);
      const UniqueBrush b = MakeBrush(Mix(Mix(top, bottom, 1, 2), glow, strength, 255));
      FillRgn(dc, ring.Get(), b.Get());
    }
  }
  SelectClipRgn(dc, nullptr);
  {
    const UniqueBrush border = MakeBrush(look->Colour(Colour::ButtonBorder));
    FrameRgn(dc, region.Get(), border.Get(), borderWidth, borderWidth);
  }

  // Icon and caption side by side, centred together; stacked when the caption does not fit beside.
  HICON icon = reinterpret_cast<HICON>(SendMessageW(hwnd, BM_GETIMAGE, IMAGE_ICON, 0));
  Caption caption(hwnd);
  const UINT prefix = CaptionFormat(hwnd, &caption);
  const ScopedSelect sf(dc, WindowFont(hwnd));
  RECT tr = {0, 0, 0, 0};
  if (!caption.Empty()) DrawTextW(dc, caption.text, caption.length, &tr, DT_SINGLELINE | DT_CALCRECT | prefix);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  const int iconSize = icon ? 32 : 0;
  const int gap = (icon && !caption.Empty()) ? s.Get(Metric::IconTextGap) : 0;
  const int shift = pushed ? 1 : 0;
  int iconX, iconY, textX, textY;
  if (iconSize + gap + tr.right <= w - 6 || h < iconSize + gap + tr.bottom + 4) {
    const int total = iconSize + gap + tr.right;
    iconX = (w - total) / 2;
    iconY = (h - iconSize) / 2;
    textX = iconX + iconSize + gap;
    textY = (h - tr.bottom) / 2;
  } else {
    const int total = iconSize + gap + tr.bottom;
    iconX = (w - iconSize) / 2;
    iconY = (h - total) / 2;
    textX = (w - tr.right) / 2;
    textY = iconY + iconSize + gap;
  }
  if (icon) {
    if (enabled)
      DrawIconEx(dc, iconX + shift, iconY + shift, icon, 32, 32, 0, nullptr, DI_NORMAL);
    else
      DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, iconX, iconY, 32, 32,
                 DST_ICON | DSS_DISABLED);
  }
  if (!caption.Empty()) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, look->Colour(enabled ? Colour::ButtonText : Colour::ButtonDisabledText));
    RECT text = {textX + shift, textY + shift, textX + shift + tr.right, textY + shift + tr.bottom};
    DrawTextW(dc, caption.text, caption.length, &text, DT_SINGLELINE | prefix);
  }
  if (focused) {
    RECT f = face;
    InflateRect(&f, -(borderWidth + 2), -(borderWidth + 2));
    const UniqueGdi dots = MakePen(look->Colour(Colour::FocusMark), PS_DOT);
    const ScopedSelect sp(dc, dots.Get());
    const ScopedSelect sb(dc, GetStockObject(NULL_BRUSH));
    SetBkMode(dc, TRANSPARENT);
    Rectangle(dc, f.left, f.top, f.right, f.bottom);
  }
}

// Draws the button through an off-screen bitmap, so the system's drawing never shows through.
void PaintButton(HWND hwnd, HDC target) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return;
  const UniqueMemoryDc mem(CreateCompatibleDC(target));
  const UniqueGdi bitmap(CreateCompatibleBitmap(target, w, h));
  if (!mem || !bitmap) {
    DrawButton(hwnd, target);
    return;
  }
  const ScopedSelect sb(mem.Get(), bitmap.Get());
  DrawButton(hwnd, mem.Get());
  BitBlt(target, 0, 0, w, h, mem.Get(), 0, 0, SRCCOPY);
}

void PaintButtonNow(HWND hwnd) {
  if (!IsWindowVisible(hwnd)) return;
  const WindowDc dc(hwnd);
  if (dc) PaintButton(hwnd, dc.Get());
}

// Messages after which the system's button procedure may have drawn the button itself.
bool ButtonMayHaveDrawn(UINT msg) {
  switch (msg) {
    case BM_SETSTATE: case BM_SETCHECK: case BM_SETSTYLE: case BM_SETIMAGE: case BM_CLICK:
    case WM_SETTEXT: case WM_ENABLE: case WM_SETFOCUS: case WM_KILLFOCUS: case WM_SETFONT:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_CAPTURECHANGED:
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSCOLORCHANGE: case WM_UPDATEUISTATE: case WM_MOUSELEAVE:
    case WM_THEMECHANGED: case WM_TIMER:  // themed buttons animate their state changes on a timer
      return true;
    default:
      return false;
  }
}

}  // namespace

COLORREF Look::Colour(skin::Colour c) const { return ToColorRef(skin.Get(c)); }

Part Classify(HWND hwnd) {
  if (!IsWindow(hwnd)) return Part::None;
  HWND root = GetAncestor(hwnd, GA_ROOT);
  if (!root || !IsExecutableClass(root)) return Part::None;
  if (hwnd == root) return Part::Frame;
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (_wcsicmp(cls, L"Button") == 0) {
    const LONG type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) return Part::PushButton;
    if (type == BS_GROUPBOX) return Part::GroupBox;
    return Part::None;
  }
  if (_wcsicmp(cls, L"Static") == 0) return Part::Label;
  if (_wcsicmp(cls, L"Edit") == 0) return Part::Edit;
  if (IsExecutableClass(hwnd)) return Part::Panel;
  return Part::None;
}

void Redraw(HWND hwnd) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

LRESULT CALLBACK DressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data) {
  const Part part = static_cast<Part>(data);
  if (msg == WM_NCDESTROY) {
    if (g_hotButton == hwnd) g_hotButton = nullptr;
    ForgetWindow(hwnd);
    RemoveWindowSubclass(hwnd, DressProc, id);
    return DefSubclassProc(hwnd, msg, wp, lp);
  }
  const Look* look = CurrentLook();
  if (!look) return DefSubclassProc(hwnd, msg, wp, lp);

  switch (msg) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      if (part == Part::Frame || part == Part::Panel || part == Part::GroupBox)
        return DressColourAnswer(reinterpret_cast<HDC>(wp), DefSubclassProc(hwnd, msg, wp, lp));
      break;
    case WM_ERASEBKGND:
      // A panel whose class has no background brush paints all of itself (a picture box): an erase in the
      // skin's colour would show before that paint, every time.
      if (part == Part::Panel && !GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND)) break;
      if (part == Part::Frame || part == Part::Panel || part == Part::GroupBox) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wp), &rc, look->backgroundBrush.Get());
        return 1;
      }
      if (part == Part::PushButton) return 1;
      break;
    case WM_NCPAINT:
      if (part == Part::Label || part == Part::Edit) {
        const LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
        DrawBorders(hwnd, part);
        return r;
      }
      break;
    case WM_PAINT:
      if (part == Part::PushButton || part == Part::GroupBox) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc) {
          if (part == Part::PushButton)
            PaintButton(hwnd, dc);
          else
            PaintGroupBox(hwnd, dc);
        }
        EndPaint(hwnd, &ps);
        return 0;
      }
      break;
    case WM_PRINTCLIENT:  // a copy of the window asked for (PrintWindow, AnimateWindow): the dressed look
      if (part == Part::PushButton) {
        PaintButton(hwnd, reinterpret_cast<HDC>(wp));
        return 0;
      }
      if (part == Part::GroupBox) {
        PaintGroupBox(hwnd, reinterpret_cast<HDC>(wp));
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      if (part == Part::PushButton && g_hotButton != hwnd) {
        HWND previous = g_hotButton;
        g_hotButton = hwnd;
        TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&tme);
        const LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
        if (previous && IsWindow(previous)) PaintButtonNow(previous);
        PaintButtonNow(hwnd);
        return r;
      }
      break;
    case WM_MOUSELEAVE:
      if (part == Part::PushButton && g_hotButton == hwnd) g_hotButton = nullptr;
      break;
    default:
      break;
  }
  if (part == Part::PushButton && ButtonMayHaveDrawn(msg)) {
    const LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
    if (IsWindow(hwnd)) PaintButtonNow(hwnd);
    return r;
  }
  if (part == Part::GroupBox && (msg == WM_SETTEXT || msg == WM_ENABLE || msg == WM_SETFONT || msg == BM_SETSTATE ||
                                 msg == WM_UPDATEUISTATE)) {
    const LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
    if (IsWindow(hwnd)) Redraw(hwnd);
    return r;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace skin
