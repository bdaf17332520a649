// The button-face colour follows the system's: after SetSysColors the labels, the disabled edit boxes and
// the picture box (behind a picture's transparent part too) show the new colour; explicit colours stay.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/Window.h"

namespace {

using platform::Border;
using platform::ControlDef;
using platform::Kind;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kSky = RGB(0, 128, 255);

void Put16(base::Bytes& b, uint32_t v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(base::Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A 4x4 icon, 24 bits: the left two columns opaque red, the right two transparent (AND mask set).
base::Bytes HalfTransparentIcon() {
  base::Bytes dib;
  Put32(dib, 40);
  Put32(dib, 4);
  Put32(dib, 8);  // colour rows and mask rows
  Put16(dib, 1);
  Put16(dib, 24);
  for (int i = 0; i < 6; ++i) Put32(dib, 0);
  for (int row = 0; row < 4; ++row) {
    for (int x = 0; x < 4; ++x) {
      dib.push_back(0);     // blue
      dib.push_back(0);     // green
      dib.push_back(0xFF);  // red
    }
  }
  for (int row = 0; row < 4; ++row) Put32(dib, 0x30);  // bits of columns 2 and 3: transparent
  base::Bytes ico;
  Put16(ico, 0);
  Put16(ico, 1);
  Put16(ico, 1);
  ico.insert(ico.end(), {4, 4, 0, 0});
  Put16(ico, 1);
  Put16(ico, 24);
  Put32(ico, static_cast<uint32_t>(dib.size()));
  Put32(ico, 22);
  ico.insert(ico.end(), dib.begin(), dib.end());
  return ico;
}

std::map<std::string, HWND> controls;
void NoteControls(platform::Window& w) {
  for (const char* name : {"标签1", "标签2", "标签3", "编辑框1", "图片框1", "分组框1"}) controls[name] = w.Control(name);
  w.SetPicture("图片框1", HalfTransparentIcon());
}

const ControlDef kColourControls[] = {
    {"标签1", Kind::Label, nullptr, 8, 8, 60, 30, nullptr, {.border = Border::None}},
    {"标签2", Kind::Label, nullptr, 8, 46, 60, 30, nullptr, {.border = Border::None, .backColor = kSky}},
    {"编辑框1", Kind::EditBox, nullptr, 8, 84, 60, 30, "",
     {.disabled = true, .border = Border::None, .textColor = kRed, .backColor = platform::kButtonFace}},
    {"图片框1", Kind::PicBox, nullptr, 80, 8, 40, 30, nullptr, {}},
    {"标签3", Kind::Label, "分组框1", 8, 24, 40, 24, nullptr, {.border = Border::None}},
    {"分组框1", Kind::GroupBox, nullptr, 130, 8, 60, 70, nullptr, {}},
};
const platform::WindowDef kColours{"颜色窗口", 220, 170, nullptr, NoteControls, nullptr, kColourControls};

COLORREF ScreenPixel(HWND control, int x, int y) {
  POINT p{x, y};
  ClientToScreen(control, &p);
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  return c;
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Puts the button-face colour back however the test ends: the change holds for this process only.
class FaceColour {
 public:
  FaceColour() : saved_(GetSysColor(COLOR_BTNFACE)) {}
  ~FaceColour() { Set(saved_); }
  FaceColour(const FaceColour&) = delete;
  FaceColour& operator=(const FaceColour&) = delete;
  void Set(COLORREF c) {
    const INT element = COLOR_BTNFACE;
    SetSysColors(1, &element, &c);
  }

 private:
  COLORREF saved_;
};

LRESULT CALLBACK CountColourChanges(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  if (msg == WM_SYSCOLORCHANGE) ++*reinterpret_cast<int*>(data);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

struct Spot {
  const char* control;
  int x, y;
  COLORREF fixed;  // CLR_INVALID: the button-face colour of the moment
};
const Spot kSpots[] = {
    {"标签1", 30, 15, CLR_INVALID},
    {"标签2", 30, 15, kSky},
    {"编辑框1", 30, 15, CLR_INVALID},  // disabled: painted by the window in its own colours
    {"图片框1", 0, 0, kRed},           // the picture's opaque part
    {"图片框1", 3, 2, CLR_INVALID},    // its transparent part
    {"图片框1", 20, 20, CLR_INVALID},  // beyond the picture
    {"标签3", 20, 12, CLR_INVALID},    // inside a group box
};

// Waits for the painting to reach the screen; returns the spots that show something else.
std::string WrongSpots(COLORREF face) {
  std::string wrong;
  for (int attempt = 0; attempt < 100; ++attempt) {
    Pump();
    wrong.clear();
    for (const Spot& s : kSpots) {
      const COLORREF want = s.fixed == CLR_INVALID ? face : s.fixed;
      const COLORREF got = ScreenPixel(controls[s.control], s.x, s.y);
      if (got != want) {
        char line[96];
        wsprintfA(line, "%s(%d,%d): %06lX want %06lX; ", s.control, s.x, s.y, static_cast<unsigned long>(got),
                  static_cast<unsigned long>(want));
        wrong += line;
      }
    }
    if (wrong.empty()) break;
    Sleep(20);
  }
  return wrong;
}

TEST(WindowColours, ButtonFaceFollowsTheSystemColourAndExplicitColoursStay) {
  FaceColour face;
  const COLORREF before = GetSysColor(COLOR_BTNFACE);
  const COLORREF after = before == RGB(40, 120, 80) ? RGB(200, 60, 90) : RGB(40, 120, 80);

  controls.clear();
  ASSERT_TRUE(platform::LoadWindow(kColours, nullptr, false));
  HWND window = GetAncestor(controls["标签1"], GA_ROOT);
  ASSERT_NE(window, nullptr);
  // Above the windows of tests running beside this one, so that the screen shows this window.
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WrongSpots(before), "");

  // The system tells top-level windows only; each control hears of the change once.
  std::map<std::string, int> heard;
  for (auto& [name, hwnd] : controls) {
    SetWindowSubclass(hwnd, CountColourChanges, 1, reinterpret_cast<DWORD_PTR>(&heard[name]));
  }
  face.Set(after);  // the system repaints every window then
  EXPECT_EQ(WrongSpots(after), "");
  for (auto& [name, count] : heard) EXPECT_EQ(count, 1) << name;

  for (auto& [name, hwnd] : controls) RemoveWindowSubclass(hwnd, CountColourChanges, 1);
  DestroyWindow(window);
}

}  // namespace
