// Both windows as the user meets them: layout, styles, fonts, limits, states, modality, Esc and the close box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Layouts.h"

namespace e2e {
namespace {

// The result is compared with an upper-case literal, so the check doesn't depend on the case in
// which a class name is reported. The cast matters because toupper is undefined for a negative
// char, which any byte above 0x7F would be where char is signed.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

// Width and height are those of the whole window with its caption, not of the client area. The
// position must be the centre of the primary screen with the half pixel dropped: 867 wide on a
// 1024 screen gives (1024 - 867) / 2 = 78.
void CheckWindowFrame(HWND w, int width, int height) {
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, width);
  EXPECT_EQ(r.bottom - r.top, height);
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  const LONG style = GetWindowLongW(w, GWL_STYLE);
  const LONG ex = GetWindowLongW(w, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_THICKFRAME) << "resizable";
  EXPECT_FALSE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_TRUE(ex & WS_EX_APPWINDOW) << "own taskbar button";
  EXPECT_FALSE(ex & WS_EX_TOPMOST);
  EXPECT_EQ(GetWindow(w, GW_OWNER), nullptr);
}

int ClientBottom(HWND window) {
  RECT c;
  GetClientRect(window, &c);
  return c.bottom;
}

// An extent in pixels without a position, so texts drawn at different places can be compared. Both
// zero means that nothing stood out from the background.
struct Ink {
  int width = 0;
  int height = 0;
};

// The bounding box of the pixels that differ from the most common colour of a 32-bit top-down image.
Ink InkOf(const uint32_t* px, int w, int h) {
  // The top byte of a 32-bit GDI pixel carries no colour, so it is masked off here and in the scan
  // below; otherwise equal colours could count as different.
  std::map<uint32_t, int> counts;
  for (int i = 0; i < w * h; ++i) ++counts[px[i] & 0xFFFFFF];
  uint32_t background = 0;
  int best = -1;
  for (auto& [c, n] : counts) {
    // On a tie the lowest colour value wins, since the map runs in ascending order and only a
    // higher count replaces the best.
    if (n > best) best = n, background = c;
  }
  // The edges start inside out, so the first ink pixel sets all four. If there is none, right
  // stays -1, which is the test for an empty result.
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if ((px[y * w + x] & 0xFFFFFF) == background) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  // Both edges are inclusive: ink in columns 10 to 14 is 14 - 10 + 1 = 5 wide.
  return {right - left + 1, bottom - top + 1};
}

// The pixels lie row by row with the top row first, so (x, y) is px[y * w + x], the order InkOf
// expects.
struct Capture {
  int w, h;
  std::vector<uint32_t> px;
};

Capture Grab(HDC source, int x, int y, int w, int h) {
  Capture c{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
  HDC mem = CreateCompatibleDC(source);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  // A negative height makes the bitmap top-down; with a positive one the rows would arrive bottom
  // first.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(source, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, w, h, source, x, y, SRCCOPY);
  // GDI may still hold the BitBlt in its batch, so it has to be flushed before the bitmap's memory
  // is read directly.
  GdiFlush();
  // Rows of 32-bit pixels need no padding, so one copy takes the whole image.
  std::memcpy(c.px.data(), bits, c.px.size() * 4);
  // The bitmap must leave the device context before it can be deleted.
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  return c;
}

// The ink inside the control's client area (an edit box draws its plain frame inside it: skip one pixel).
// A blinking caret is left out by keeping only the pixels that are ink in two captures half a blink apart.
Ink InkOnScreen(HWND h) {
  RECT c;
  GetClientRect(h, &c);
  // Two points are mapped, the rectangle's corners, which turns client coordinates into the screen
  // coordinates Grab needs here.
  MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&c), 2);
  InflateRect(&c, -1, -1);
  GUITHREADINFO gui{sizeof(gui)};
  const bool focused = GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &gui) && gui.hwndFocus == h;
  HDC screen = GetDC(nullptr);
  Capture cap = Grab(screen, c.left, c.top, c.right - c.left, c.bottom - c.top);
  if (focused) {
    // The blink time is the span between two inversions of the caret, so waiting slightly longer
    // puts the second capture in the opposite phase.
    Sleep(GetCaretBlinkTime() + 60);
    const Capture again = Grab(screen, c.left, c.top, c.right - c.left, c.bottom - c.top);
    // Pixels that changed between the captures take the colour of the top left pixel. This removes
    // the caret only as long as that corner shows the background.
    const uint32_t corner = cap.px[0];
    for (size_t i = 0; i < cap.px.size(); ++i) {
      if (cap.px[i] != again.px[i]) cap.px[i] = corner;
    }
  }
  ReleaseDC(nullptr, screen);
  return InkOf(cap.px.data(), cap.w, cap.h);
}

// Draws the text black on white off screen and measures it with InkOf, the same way as the screen
// capture. The offset of 10 pixels doesn't affect the result. A Font without a face stands for the
// default GUI font.
Ink InkOfText(const Font& f, const std::string& text) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 600, 100);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  RECT all{0, 0, 600, 100};
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HFONT font = nullptr;
  if (f.face) {
    LOGFONTW lf{};
    // Negative means the height of the characters; a positive value would be taken as the cell
    // height, which includes the internal leading, and give smaller letters.
    lf.lfHeight = -f.height;
    lf.lfWeight = f.weight;
    lf.lfCharSet = GB2312_CHARSET;
    wcscpy(lf.lfFaceName, L"\x5B8B\x4F53");  // 宋体
    font = CreateFontIndirectW(&lf);
  }
  HGDIOBJ oldFont = SelectObject(mem, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(mem, RGB(0, 0, 0));
  SetBkMode(mem, TRANSPARENT);
  RECT r{10, 10, 590, 90};
  DrawTextA(mem, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(mem, oldFont);
  if (font) DeleteObject(font);
  // A bitmap can be selected into only one device context at a time, so it has to leave mem before
  // m2 takes it below.
  SelectObject(mem, oldBmp);
  Capture cap{600, 100, {}};
  {
    HDC m2 = CreateCompatibleDC(screen);
    HGDIOBJ o = SelectObject(m2, bmp);
    cap = Grab(m2, 0, 0, 600, 100);
    SelectObject(m2, o);
    DeleteDC(m2);
  }
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return InkOf(cap.px.data(), cap.w, cap.h);
}

// Compares each row of the table with the live control that Name assigns to it. A missing control
// ends the whole check, while other mismatches are reported and the loop goes on. Measuring the
// font types into edit boxes and leaves them empty.
template <size_t N>
void CheckControls(HWND window, const Row (&rows)[N]) {
  const auto named = Name(window, rows);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto it = named.find(r.name);
    ASSERT_NE(it, named.end()) << "no control in that place of the stacking order";
    HWND h = it->second;
    // Parent and stacking order: the named child really is the expected one.
    HWND parent = GetAncestor(h, GA_PARENT);
    // An empty parent name means that the control sits directly on the window.
    if (*r.parent) {
      EXPECT_EQ(parent, named.at(r.parent));
    } else {
      EXPECT_EQ(parent, window);
    }
    RECT rc;
    GetWindowRect(h, &rc);
    // Positions in the table are relative to the client area of the top-level window, even for a
    // control nested in another one.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(rc.left, r.x);
    EXPECT_EQ(rc.top, r.y);
    EXPECT_EQ(rc.right - rc.left, r.w);
    EXPECT_EQ(rc.bottom - rc.top, r.h);

    const LONG style = GetWindowLongW(h, GWL_STYLE);
    const LONG ex = GetWindowLongW(h, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_EQ(IsWindowEnabled(h) == FALSE, (r.flags & kDisabled) != 0);
    // This has to come before the font check, which replaces the text of an edit box.
    EXPECT_EQ(TextOf(h), r.caption);
    const std::string cls = Upper(ClassOf(h));
    const bool tabStop = (style & WS_TABSTOP) != 0;
    const bool sunken = (ex & WS_EX_CLIENTEDGE) != 0;
    // An edit box takes WS_BORDER off its style and draws the one-pixel frame itself: measure the frame.
    RECT client;
    GetClientRect(h, &client);
    // Half of what the client area lacks in width: a control 100 wide with a client width of 96
    // has a frame of 2 on each side.
    const int frame = (r.w - (client.right - client.left)) / 2;
    // The edit box draws a plain frame inside its client area: look at its outermost pixel.
    GetWindowRect(h, &rc);
    const COLORREF edge = ScreenPixel(rc.left, (rc.top + rc.bottom) / 2);
    // Either the frame takes one pixel outside the client area, or the client area fills the
    // control and its edge pixel is neither the button face nor the window colour.
    const bool plain = !sunken && (frame == 1 || (frame == 0 && edge != GetSysColor(COLOR_BTNFACE) &&
                                                  edge != GetSysColor(COLOR_WINDOW)));
    if (r.kind == K::Label || (r.kind == K::Edit && rc.bottom <= ClientBottom(window))) {
      // The font as the user sees it: the ink of a sample text on screen against the same text drawn
      // here with the expected font (the font handle itself does not cross processes under Wine).
      const std::string sample = r.kind == K::Label ? r.caption : "雁书Ag";
      if (r.kind == K::Edit) SetTextOf(h, sample);
      Sync(h);
      RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
      Sync(h);
      // The painted text reaches the screen when the program's window surface is flushed: look again
      // until it matches or the time is up.
      const Ink expected = InkOfText(r.font, sample);
      Ink seen{};
      // Each try stores its measurement in seen, so after a timeout the two checks below report
      // the last size measured. They allow the same one pixel of difference.
      Eventually([&] {
        seen = InkOnScreen(h);
        return std::abs(seen.width - expected.width) <= 1 && std::abs(seen.height - expected.height) <= 1;
      }, 3000);
      EXPECT_NEAR(seen.width, expected.width, 1) << "font";
      EXPECT_NEAR(seen.height, expected.height, 1) << "font";
      if (r.kind == K::Edit) SetTextOf(h, "");
    }
    switch (r.kind) {
      case K::Edit: {
        EXPECT_EQ(cls, "EDIT");
        EXPECT_TRUE(tabStop);
        EXPECT_EQ(sunken, !(r.flags & kPlainBorder));
        EXPECT_EQ(plain, (r.flags & kPlainBorder) != 0);
        const bool multi = (style & ES_MULTILINE) != 0;
        EXPECT_EQ(multi, (r.flags & kMultiline) != 0);
        if (multi) {
          EXPECT_FALSE(style & ES_AUTOHSCROLL) << "long lines wrap";
          EXPECT_FALSE(style & WS_HSCROLL);
        } else {
          EXPECT_TRUE(style & ES_AUTOHSCROLL);
        }
        EXPECT_EQ((style & ES_WANTRETURN) != 0, (r.flags & kWantReturn) != 0);
        EXPECT_EQ((style & WS_VSCROLL) != 0, (r.flags & kVScroll) != 0);
        EXPECT_FALSE(style & (ES_PASSWORD | ES_UPPERCASE | ES_LOWERCASE | ES_NUMBER | ES_CENTER | ES_RIGHT));
        EXPECT_FALSE(style & ES_NOHIDESEL);
        DWORD_PTR limit = 0;
        SendMessageTimeoutW(h, EM_GETLIMITTEXT, 0, 0, SMTO_ABORTIFHUNG, 2000, &limit);
        // A limit of 0 in the table means none was set. The edit control then reports 0x7FFFFFFE
        // for a single line or 0xFFFFFFFF for multiple lines, and the lower bound accepts both.
        if (r.limit) {
          EXPECT_EQ(limit, static_cast<DWORD_PTR>(r.limit));
        } else {
          EXPECT_GE(limit, 0x7FFFFFFEu) << "the system's maximum";
        }
        break;
      }
      case K::Label:
        EXPECT_EQ(cls, "STATIC");
        EXPECT_FALSE(tabStop);
        // The type bits hold a number rather than separate flags, and SS_LEFT is 0, so they are
        // masked and compared; a plain bit test could not detect it.
        EXPECT_EQ(style & SS_TYPEMASK, static_cast<LONG>(SS_LEFT));
        EXPECT_TRUE(style & SS_CENTERIMAGE) << "centred vertically";
        EXPECT_EQ(sunken, !(r.flags & kNoBorder));
        EXPECT_EQ(frame, sunken ? 2 : 0);
        break;
      case K::Button: {
        EXPECT_EQ(cls, "BUTTON");
        EXPECT_TRUE(tabStop);
        EXPECT_EQ(style & BS_TYPEMASK, static_cast<LONG>(BS_PUSHBUTTON)) << "not a default button";
        DWORD_PTR icon = 0;
        SendMessageTimeoutW(h, BM_GETIMAGE, IMAGE_ICON, 0, SMTO_ABORTIFHUNG, 2000, &icon);
        EXPECT_NE(icon, 0u) << "icon";
        break;
      }
      // A group box is also a window of the BUTTON class; only its type bits tell it from a push
      // button.
      case K::Group:
        EXPECT_EQ(cls, "BUTTON");
        EXPECT_FALSE(tabStop);
        EXPECT_EQ(style & BS_TYPEMASK, static_cast<LONG>(BS_GROUPBOX));
        break;
      case K::Picture:
        EXPECT_FALSE(tabStop);
        EXPECT_EQ(frame, 0) << "no border";
        break;
    }
  }
}

// A fatal failure inside CheckControls returns only from that function, so the screenshot is still
// taken.
TEST(QueryWindow, ShowsEveryControlAsDesigned) {
  Install install;
  App app(install);
  HWND w = app.WaitWindow(kQueryCaption);
  ASSERT_TRUE(w);
  ASSERT_TRUE(Sync(w));
  CheckWindowFrame(w, 867, 674);
  CheckControls(w, kQueryRows);
  SaveScreenshot("QueryWindow");
}

// CheckWindowFrame requires the add window to have no owner, so the modality shows in the query
// window being disabled.
TEST(AddWindow, OpensModallyWithEveryControlAsDesigned) {
  Install install;
  App app(install);
  HWND q = app.WaitWindow(kQueryCaption);
  ASSERT_TRUE(q);
  const auto query = Name(q, kQueryRows);
  PostClick(query.at("按钮4"));
  HWND a = app.WaitWindow(kAddCaption);
  ASSERT_TRUE(a);
  ASSERT_TRUE(Sync(a));
  EXPECT_TRUE(WaitEnabled(q, false)) << "the query window takes no input while the add window is open";
  CheckWindowFrame(a, 867, 615);
  CheckControls(a, kAddRows);
  SaveScreenshot("AddWindow");
}

}  // namespace
}  // namespace e2e
