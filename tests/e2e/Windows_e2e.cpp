// Both windows as the user meets them: layout, styles, fonts, limits, states, modality, Esc and the close box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "tests/e2e/Driver.h"

namespace e2e {
namespace {

const char kQueryCaption[] = "雁书录 V1.0";
const char kAddCaption[] = "雁书笺 V1.0";

enum class K { Edit, Label, Button, Group, Picture };

struct Font {
  const char* face;  // nullptr: the default GUI font
  int height;
  int weight;
};
const Font kBold16{"宋体", 16, 700};
const Font kSong16{"宋体", 16, 400};
const Font kSong21{"宋体", 21, 400};
const Font kGui{nullptr, 0, 0};

enum Flags : unsigned {
  kDisabled = 1,
  kMultiline = 2,       // several lines, wrapped
  kWantReturn = 4,
  kVScroll = 8,
  kPlainBorder = 16,
  kNoBorder = 32,
};

// One control as the window's table describes it: client position (not relative to the group box).
struct Row {
  const char* name;
  K kind;
  const char* parent;  // "" = the window
  int x, y, w, h;
  const char* caption;
  unsigned flags;
  int limit;  // 0: the system's maximum
  Font font;
};

// Written from the window's description, independently of the program's own table.
const Row kQueryRows[] = {
    {"按钮6", K::Button, "", 768, 8, 80, 40, "关于", 0, 0, kGui},
    {"按钮5", K::Button, "", 632, 8, 112, 40, "作者网站", 0, 0, kGui},
    {"按钮4", K::Button, "", 496, 8, 112, 40, "添加联系人", 0, 0, kGui},
    {"按钮2", K::Button, "", 712, 544, 120, 64, "删除联系人", 0, 0, kGui},
    {"编辑框12", K::Edit, "", 88, 672, 360, 80, "", kMultiline | kWantReturn | kVScroll, 0, kGui},
    {"按钮3", K::Button, "", 360, 8, 112, 40, "搜索", 0, 0, kGui},
    {"编辑框11", K::Edit, "", 216, 8, 128, 40, "", 0, 0, kSong21},
    {"标签10", K::Label, "", 8, 8, 208, 40, "请输入被搜索人名字：", kNoBorder, 0, kSong21},
    {"编辑框10", K::Edit, "", 112, 448, 344, 40, "", kDisabled, 0, kBold16},
    {"编辑框9", K::Edit, "", 112, 400, 152, 40, "", kDisabled, 12, kBold16},
    {"编辑框8", K::Edit, "", 112, 352, 136, 40, "", kDisabled, 6, kBold16},
    {"编辑框7", K::Edit, "", 96, 304, 152, 40, "", kDisabled, 10, kBold16},
    {"编辑框6", K::Edit, "", 96, 256, 152, 40, "", kDisabled, 0, kBold16},
    {"编辑框5", K::Edit, "", 88, 208, 128, 40, "", kDisabled, 0, kBold16},
    {"编辑框4", K::Edit, "", 88, 160, 80, 40, "", kDisabled, 1, kBold16},
    {"编辑框3", K::Edit, "", 88, 112, 80, 40, "", kDisabled, 100, kBold16},
    {"编辑框2", K::Edit, "分组框1", 88, 64, 136, 40, "", kDisabled, 4, kBold16},
    {"编辑框1", K::Edit, "分组框4", 24, 512, 512, 112, "", kDisabled | kMultiline | kPlainBorder, 0, kSong16},
    {"分组框4", K::Group, "分组框1", 16, 496, 528, 136, "其他", 0, 0, kGui},
    {"按钮1", K::Button, "分组框3", 584, 544, 120, 64, "保存信息", 0, 0, kGui},
    {"分组框3", K::Group, "分组框1", 560, 520, 280, 104, "", 0, 0, kGui},
    {"标签9", K::Label, "分组框1", 16, 256, 72, 40, "备注：", 0, 0, kBold16},
    {"标签8", K::Label, "", 16, 352, 88, 40, "邮政编码：", 0, 0, kBold16},
    {"标签7", K::Label, "", 16, 304, 72, 40, "腾讯QQ：", 0, 0, kBold16},
    {"标签6", K::Label, "", 16, 448, 88, 40, "家庭地址：", 0, 0, kBold16},
    {"标签5", K::Label, "", 16, 400, 88, 40, "联系电话：", 0, 0, kBold16},
    {"标签4", K::Label, "分组框1", 16, 208, 64, 40, "关系：", 0, 0, kBold16},
    {"标签3", K::Label, "", 16, 160, 64, 40, "性别：", 0, 0, kBold16},
    {"标签2", K::Label, "", 16, 112, 64, 40, "年龄：", 0, 0, kBold16},
    {"标签1", K::Label, "分组框1", 16, 64, 64, 40, "姓名：", 0, 0, kBold16},
    {"图片框1", K::Picture, "分组框2", 576, 80, 264, 416, "", kNoBorder, 0, kGui},
    {"分组框2", K::Group, "分组框1", 568, 64, 280, 440, "照片", 0, 0, kGui},
    {"分组框1", K::Group, "", 8, 48, 848, 592, "", 0, 0, kGui},
};

const Row kAddRows[] = {
    {"按钮4", K::Button, "", 304, 104, 144, 48, "清除照片", 0, 0, kGui},
    {"按钮3", K::Button, "分组框5", 304, 48, 144, 48, "重新输入", 0, 0, kGui},
    {"分组框5", K::Group, "分组框1", 288, 32, 176, 128, "", 0, 0, kGui},
    {"图片框1", K::Picture, "分组框2", 488, 32, 352, 400, "", kNoBorder, 0, kGui},
    {"按钮2", K::Button, "", 712, 480, 120, 64, "选择相片", 0, 0, kGui},
    {"编辑框10", K::Edit, "", 112, 400, 344, 40, "", 0, 0, kBold16},
    {"编辑框9", K::Edit, "", 112, 352, 152, 40, "", 0, 12, kBold16},
    {"编辑框8", K::Edit, "", 112, 304, 136, 40, "", 0, 6, kBold16},
    {"编辑框7", K::Edit, "", 96, 256, 152, 40, "", 0, 10, kBold16},
    {"编辑框6", K::Edit, "", 96, 208, 152, 40, "", 0, 0, kBold16},
    {"编辑框5", K::Edit, "", 88, 160, 128, 40, "", 0, 0, kBold16},
    {"编辑框4", K::Edit, "", 88, 112, 80, 40, "", 0, 0, kBold16},
    {"编辑框3", K::Edit, "", 88, 64, 80, 40, "", 0, 100, kBold16},
    {"编辑框2", K::Edit, "分组框1", 88, 16, 136, 40, "", 0, 0, kBold16},
    {"编辑框1", K::Edit, "分组框4", 24, 464, 512, 96, "", kMultiline | kWantReturn | kPlainBorder, 0, kSong16},
    {"分组框4", K::Group, "分组框1", 16, 448, 528, 120, "其他", 0, 0, kGui},
    {"按钮1", K::Button, "分组框3", 576, 480, 120, 64, "添加联系人", 0, 0, kGui},
    {"分组框3", K::Group, "分组框1", 568, 456, 280, 104, "", 0, 0, kGui},
    {"标签9", K::Label, "分组框1", 16, 208, 72, 40, "备注：", 0, 0, kBold16},
    {"标签8", K::Label, "", 16, 304, 88, 40, "邮政编码：", 0, 0, kBold16},
    {"标签7", K::Label, "", 16, 256, 72, 40, "腾讯QQ：", 0, 0, kBold16},
    {"标签6", K::Label, "", 16, 400, 88, 40, "家庭地址：", 0, 0, kBold16},
    {"标签5", K::Label, "", 16, 352, 88, 40, "联系电话：", 0, 0, kBold16},
    {"标签4", K::Label, "分组框1", 16, 160, 64, 40, "关系：", 0, 0, kBold16},
    {"标签3", K::Label, "", 16, 112, 64, 40, "性别：", 0, 0, kBold16},
    {"标签2", K::Label, "", 16, 64, 64, 40, "年龄：", 0, 0, kBold16},
    {"标签1", K::Label, "分组框1", 16, 16, 64, 40, "姓名：", 0, 0, kBold16},
    {"分组框2", K::Group, "分组框1", 480, 16, 368, 424, "照片", 0, 0, kGui},
    {"分组框1", K::Group, "", 8, 0, 848, 584, "", 0, 0, kGui},
};

template <size_t N>
std::map<std::string, HWND> Name(HWND window, const Row (&rows)[N]) {
  std::vector<Expected> layout;
  for (const Row& r : rows) layout.push_back({r.name, r.parent});
  return NameControls(window, layout);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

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

struct Ink {
  int width = 0;
  int height = 0;
};

// The bounding box of the pixels that differ from the most common colour of a 32-bit top-down image.
Ink InkOf(const uint32_t* px, int w, int h) {
  std::map<uint32_t, int> counts;
  for (int i = 0; i < w * h; ++i) ++counts[px[i] & 0xFFFFFF];
  uint32_t background = 0;
  int best = -1;
  for (auto& [c, n] : counts) {
    if (n > best) best = n, background = c;
  }
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if ((px[y * w + x] & 0xFFFFFF) == background) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return {right - left + 1, bottom - top + 1};
}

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
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(source, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, w, h, source, x, y, SRCCOPY);
  GdiFlush();
  std::memcpy(c.px.data(), bits, c.px.size() * 4);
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
  MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&c), 2);
  InflateRect(&c, -1, -1);
  GUITHREADINFO gui{sizeof(gui)};
  const bool focused = GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &gui) && gui.hwndFocus == h;
  HDC screen = GetDC(nullptr);
  Capture cap = Grab(screen, c.left, c.top, c.right - c.left, c.bottom - c.top);
  if (focused) {
    Sleep(GetCaretBlinkTime() + 60);
    const Capture again = Grab(screen, c.left, c.top, c.right - c.left, c.bottom - c.top);
    const uint32_t corner = cap.px[0];
    for (size_t i = 0; i < cap.px.size(); ++i) {
      if (cap.px[i] != again.px[i]) cap.px[i] = corner;
    }
  }
  ReleaseDC(nullptr, screen);
  return InkOf(cap.px.data(), cap.w, cap.h);
}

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
    if (*r.parent) {
      EXPECT_EQ(parent, named.at(r.parent));
    } else {
      EXPECT_EQ(parent, window);
    }
    RECT rc;
    GetWindowRect(h, &rc);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(rc.left, r.x);
    EXPECT_EQ(rc.top, r.y);
    EXPECT_EQ(rc.right - rc.left, r.w);
    EXPECT_EQ(rc.bottom - rc.top, r.h);

    const LONG style = GetWindowLongW(h, GWL_STYLE);
    const LONG ex = GetWindowLongW(h, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_EQ(IsWindowEnabled(h) == FALSE, (r.flags & kDisabled) != 0);
    EXPECT_EQ(TextOf(h), r.caption);
    const std::string cls = Upper(ClassOf(h));
    const bool tabStop = (style & WS_TABSTOP) != 0;
    const bool sunken = (ex & WS_EX_CLIENTEDGE) != 0;
    // An edit box takes WS_BORDER off its style and draws the one-pixel frame itself: measure the frame.
    RECT client;
    GetClientRect(h, &client);
    const int frame = (r.w - (client.right - client.left)) / 2;
    // The edit box draws a plain frame inside its client area: look at its outermost pixel.
    GetWindowRect(h, &rc);
    const COLORREF edge = ScreenPixel(rc.left, (rc.top + rc.bottom) / 2);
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
      const Ink seen = InkOnScreen(h);
      const Ink expected = InkOfText(r.font, sample);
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
  EXPECT_FALSE(IsWindowEnabled(q)) << "the query window takes no input while the add window is open";
  CheckWindowFrame(a, 867, 615);
  CheckControls(a, kAddRows);
  SaveScreenshot("AddWindow");
}

}  // namespace
}  // namespace e2e
