// The newer picture forms in the real picture box (PNG with alpha, WebP, icons of PNG entries, an upright
// phone photo), and the photo window a double-click opens: the whole picture fitted, resized, zoomed, closed,
// dressed as the program's other windows, its title telling the zoom, its keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/Pictures.h"
#include "tests/e2e/Session.h"

namespace e2e {
namespace {

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

COLORREF Over(Rgba c, COLORREF back) {
  auto mix = [&](unsigned v, unsigned b) { return (v * c.a + b * (255 - c.a) + 127) / 255; };
  return RGB(mix(c.r, GetRValue(back)), mix(c.g, GetGValue(back)), mix(c.b, GetBValue(back)));
}

COLORREF At(const Pixels& p, int x, int y) {
  const unsigned v = p.rgb[static_cast<size_t>(y) * p.width + x];
  return RGB(v >> 16, (v >> 8) & 0xFF, v & 0xFF);
}

// The background colour of skin 11, the one the program starts with: colour 0 of the skin file, after its
// 16-byte header, its name and its colour count.
COLORREF Skin11Background() {
  const Bytes b = FileBytes(UnixToWindows(YSL_SKIN_DIR) + "\\skin11.she");
  if (b.size() < 18 || b.size() < static_cast<size_t>(18 + b[16] + 3)) return CLR_INVALID;
  const size_t at = 18 + b[16];
  return RGB(b[at], b[at + 1], b[at + 2]);
}

std::wstring Percent(double zoom) { return std::to_wstring(std::lround(zoom * 100)) + L"%"; }

TEST(Photo, NewerFormsShowInTheBox) {
  Session s;
  ASSERT_TRUE(s.query);
  AddForm add(s);
  ASSERT_TRUE(add.window);
  HWND box = add.c.at("图片框1");
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const Rgba halfBlue{0, 0, 255, 128};
  // 20 x 12: left half red, right half blue at half alpha over the box's background.
  const Bytes png = MakePng(20, 12, [&](int x, int) { return x < 10 ? kRed : halfBlue; });
  const Bytes webp = MakeLosslessWebp(20, 12, [&](int x, int) { return x < 10 ? kRed : halfBlue; });
  // The 32 x 32 PNG entry fills the box best; the 16 x 16 one is green.
  const Bytes icon = MakePngIcon({MakePng(16, 16, [](int, int) { return kGreen; }),
                                  MakePng(32, 32, [](int x, int) { return x < 10 ? kRed : kBlue; })});
  const struct {
    const char* form;
    Bytes bytes;
    int width, height;
    COLORREF right;
  } cases[] = {
      {"PNG with alpha", png, 20, 12, Over(halfBlue, face)},
      {"WebP with alpha", webp, 20, 12, Over(halfBlue, face)},
      {"icon of PNG entries", icon, 32, 32, RGB(0, 0, 255)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const std::string path = s.install.Path("p.bin");
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    PostClick(add.c.at("按钮4"));
    PixelIn(box, 2, 2, face);
    add.ChoosePhoto(path);
    PixelIn(box, 2, 2, RGB(255, 0, 0));
    const Pixels shown = CaptureClientSettled(box);
    EXPECT_EQ(At(shown, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(At(shown, 9, c.height - 1), RGB(255, 0, 0));
    EXPECT_EQ(At(shown, 10, 0), c.right);
    EXPECT_EQ(At(shown, c.width - 1, c.height - 1), c.right);
    EXPECT_EQ(At(shown, c.width, 0), face) << "right of the picture";
    EXPECT_EQ(At(shown, 0, c.height), face) << "below the picture";
  }

  // A portrait phone photo: stored 60 x 40 lying on its side, tag 6 (turn a quarter clockwise). Stored:
  // the left half red above, green below, the right half blue. Upright (40 x 60): green top-left quarter,
  // red top-right, blue bottom half.
  const Bytes phone = MakeJpeg(60, 40, [](int x, int y) { return x >= 30 ? kBlue : y < 20 ? kRed : kGreen; }, 6);
  const std::string path = s.install.Path("IMG_0001.JPG");
  ASSERT_TRUE(WriteFileBytes(path, phone));
  add.ChoosePhoto(path);
  PixelIn(box, 5, 5, RGB(0, 255, 0), 12);
  const Pixels upright = CaptureClientSettled(box);
  EXPECT_TRUE(Near(At(upright, 5, 5), RGB(0, 255, 0), 12));
  EXPECT_TRUE(Near(At(upright, 34, 5), RGB(255, 0, 0), 12));
  EXPECT_TRUE(Near(At(upright, 5, 54), RGB(0, 0, 255), 12));
  EXPECT_TRUE(Near(At(upright, 34, 54), RGB(0, 0, 255), 12));
  EXPECT_EQ(At(upright, 41, 5), face) << "upright it is 40 wide";
  EXPECT_EQ(At(upright, 5, 61), face) << "and 60 high";
  // Stored exactly as chosen: nothing is turned or re-encoded.
  add.Fill(Fields{"竖照", "", "", "", "", "", "", "", "", ""});
  EXPECT_EQ(add.Create().text, "联系人添加成功，请在雁书录查询，谢谢！");
  Bytes stored;
  ASSERT_TRUE(ReadFileBytes(s.install.PhotoPath("竖照"), stored));
  EXPECT_EQ(stored, phone);
}

HWND WaitPhotoWindow(int timeoutMs = 8000) {
  HWND found = nullptr;
  Eventually([&] { return (found = FindWindowW(L"YslPhotoWindow", nullptr)) != nullptr && IsWindowVisible(found); },
             timeoutMs);
  return found;
}

void DoubleClick(HWND box) {
  RECT r;
  GetWindowRect(box, &r);
  XDoubleClick(r.left + 20, r.top + 20);
}

// After a double-click: once the window has handled it (and what it posted), no photo window came.
void ExpectNoPhotoWindow(HWND window, HWND edit, const char* what) {
  EXPECT_TRUE(FlushRealInput(edit)) << what;
  Settle(window);
  EXPECT_EQ(FindWindowW(L"YslPhotoWindow", nullptr), nullptr) << what;
}

// The whole picture, fitted and centred: checks its corners and its centre against the picture's
// quarters, at the scale the client area gives.
void ExpectWholePictureFitted(HWND photo, int w, int h, COLORREF back) {
  RECT c;
  GetClientRect(photo, &c);
  const double k = std::min({static_cast<double>(c.right) / w, static_cast<double>(c.bottom) / h, 1.0});
  const int sw = static_cast<int>(std::lround(w * k)), sh = static_cast<int>(std::lround(h * k));
  const int x0 = (c.right - sw) / 2, y0 = (c.bottom - sh) / 2;
  SCOPED_TRACE("client " + std::to_string(c.right) + " x " + std::to_string(c.bottom));
  // Waits for the whole fit: after a resize the picture drawn for the old size may still be on screen, and
  // one of its pixels can already look right.
  const auto fitted = [&](const Pixels& p) {
    return Near(At(p, x0 + 3, y0 + 3), RGB(255, 0, 0), 16) && Near(At(p, x0 + sw - 4, y0 + 3), RGB(0, 0, 255), 16) &&
           Near(At(p, x0 + 3, y0 + sh - 4), RGB(255, 0, 0), 16) &&
           Near(At(p, x0 + sw - 4, y0 + sh - 4), RGB(0, 0, 255), 16) &&
           Near(At(p, c.right / 2, c.bottom / 2), RGB(0, 255, 0), 16);
  };
  Pixels p = CaptureClient(photo);
  for (const DWORD start = GetTickCount(); !fitted(p) && GetTickCount() - start < 10000;) {
    Sleep(100);
    p = CaptureClient(photo);
  }
  EXPECT_TRUE(Near(At(p, x0 + 3, y0 + 3), RGB(255, 0, 0), 16)) << "top-left corner";
  EXPECT_TRUE(Near(At(p, x0 + sw - 4, y0 + 3), RGB(0, 0, 255), 16)) << "top-right corner";
  EXPECT_TRUE(Near(At(p, x0 + 3, y0 + sh - 4), RGB(255, 0, 0), 16)) << "bottom-left corner";
  EXPECT_TRUE(Near(At(p, x0 + sw - 4, y0 + sh - 4), RGB(0, 0, 255), 16)) << "bottom-right corner";
  EXPECT_TRUE(Near(At(p, c.right / 2, c.bottom / 2), RGB(0, 255, 0), 16)) << "centre";
  if (x0 >= 2) {
    EXPECT_EQ(At(p, x0 - 2, c.bottom / 2), back) << "beside the picture";
  }
  if (y0 >= 2) {
    EXPECT_EQ(At(p, c.right / 2, y0 - 2), back) << "above the picture";
  }
}

TEST(Photo, ADoubleClickOpensTheWholePicture) {
  Session s;
  ASSERT_TRUE(s.query);
  AddForm add(s);
  ASSERT_TRUE(add.window);
  HWND box = add.c.at("图片框1");

  // An empty box opens nothing, nor one whose bytes are no picture.
  DoubleClick(box);
  ExpectNoPhotoWindow(add.window, add.c.at("编辑框2"), "empty box");
  const std::string text = s.install.Path("说明.txt");
  ASSERT_TRUE(WriteFileBytes(text, ToBytes("not a picture at all")));
  add.ChoosePhoto(text);
  DoubleClick(box);
  ExpectNoPhotoWindow(add.window, add.c.at("编辑框2"), "bytes that are no picture");

  // 1600 x 1200: left half red, right half blue, a green square of 400 in the middle.
  const int w = 1600, h = 1200;
  const Bytes photo = MakeJpeg(w, h, [](int x, int y) {
    if (std::abs(x - 800) < 200 && std::abs(y - 600) < 200) return kGreen;
    return x < 800 ? kRed : kBlue;
  });
  const std::string path = s.install.Path("大照片.jpg");
  ASSERT_TRUE(WriteFileBytes(path, photo));
  add.ChoosePhoto(path);
  add.Fill(Fields{"照片", "", "", "", "", "", "", "", "", ""});
  PixelIn(box, 2, 2, RGB(255, 0, 0), 8);

  DoubleClick(box);
  HWND window = WaitPhotoWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(GetWindow(window, GW_OWNER), add.window);
  RECT c;
  GetClientRect(window, &c);
  const auto fit = [&] { return std::min({c.right / 1600.0, c.bottom / 1200.0, 1.0}); };
  EXPECT_EQ(WideTextOf(window), L"照片 - 1600 \u00D7 1200 - " + Percent(fit()));
  EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME) << "resizable";
  EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_MAXIMIZEBOX) << "can be maximised";
  const COLORREF back = Skin11Background();
  ASSERT_NE(back, GetSysColor(COLOR_BTNFACE));
  ExpectWholePictureFitted(window, w, h, back);
  SaveScreenshot("photo-window");

  // Resized: fitted again to the new client area, in the skin's colour around it; the title follows.
  SetWindowPos(window, nullptr, 0, 0, 420, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Sync(window);
  ExpectWholePictureFitted(window, w, h, back);
  GetClientRect(window, &c);
  EXPECT_EQ(WideTextOf(window), L"照片 - 1600 \u00D7 1200 - " + Percent(fit()));
  SaveScreenshot("photo-window-resized");

  // Zoomed in (+): the middle fills the client area, the background is gone.
  ASSERT_TRUE(WaitForeground(window));
  XKey("plus plus plus plus plus plus plus plus plus");  // 1.25 ^ 9: the square outgrows the client area
  PixelIn(window, 2, 2, RGB(0, 255, 0), 16);
  const Pixels zoomed = CaptureClientSettled(window);
  SaveScreenshot("photo-window-zoomed");
  EXPECT_TRUE(Near(At(zoomed, 2, 2), RGB(0, 255, 0), 16)) << "the centre square, enlarged";
  EXPECT_TRUE(Near(At(zoomed, c.right - 3, c.bottom - 3), RGB(0, 255, 0), 16));
  // Dragged to the right: the red left of the square comes into view at the left edge.
  POINT from{c.right / 2, c.bottom / 2};
  ClientToScreen(window, &from);
  XDrag(from.x, from.y, 300, 0);
  EXPECT_TRUE(Near(PixelIn(window, 10, c.bottom / 2, RGB(255, 0, 0), 16), RGB(255, 0, 0), 16)) << "dragged";
  EXPECT_TRUE(Near(At(CaptureClientSettled(window), c.right - 10, c.bottom / 2), RGB(0, 255, 0), 16));

  // Esc closes it; the add window stays.
  XKey("Escape");
  EXPECT_TRUE(WaitDestroyed(window));
  EXPECT_TRUE(IsWindow(add.window));

  // The query window's box opens one too, owned by that window.
  EXPECT_EQ(add.Create().text, "联系人添加成功，请在雁书录查询，谢谢！");
  add.Close();
  s.Search("照片");
  PixelIn(s.q.at("图片框1"), 2, 2, RGB(255, 0, 0), 8);
  DoubleClick(s.q.at("图片框1"));
  window = WaitPhotoWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(GetWindow(window, GW_OWNER), s.query);
  ExpectWholePictureFitted(window, w, h, back);
  ASSERT_TRUE(WaitForeground(window));
  XKey("Escape");
  EXPECT_TRUE(WaitDestroyed(window));
}

// 1600 x 1200 in quarters, red, blue above, green, yellow below, with a white square of 100 at 1000, 400 in
// the blue quarter: every place of it can be told from the others.
constexpr Rgba kYellow{255, 255, 0, 255}, kWhite{255, 255, 255, 255};
Rgba Quartered(int x, int y) {
  if (x >= 1000 && x < 1100 && y >= 400 && y < 500) return kWhite;
  if (y < 600) return x < 800 ? kRed : kBlue;
  return x < 800 ? kGreen : kYellow;
}

// What the window shows: the picture at `zoom` times its natural size, the image point (centreX, centreY)
// at the middle of the client area.
struct View {
  double zoom;
  double centreX, centreY;
};

// Checks a 9 x 7 grid of the client area against the picture under the view, the background beside it;
// points within a few pixels of an edge of the pattern are left out (scaling and JPEG blur them).
void ExpectShown(HWND photo, const View& v, COLORREF back) {
  RECT c;
  GetClientRect(photo, &c);
  struct Point {
    int x, y;
    COLORREF expected;
  };
  std::vector<Point> points;
  for (int i = 1; i <= 9; ++i) {
    for (int j = 1; j <= 7; ++j) {
      const int x = c.right * i / 10, y = c.bottom * j / 8;
      const double ix = v.centreX + (x - c.right / 2.0) / v.zoom, iy = v.centreY + (y - c.bottom / 2.0) / v.zoom;
      const double margin = std::max(10.0, 8 / v.zoom);  // image pixels
      bool nearEdge = false;
      for (double e : {0.0, 800.0, 1000.0, 1100.0, 1600.0}) nearEdge |= std::abs(ix - e) < margin;
      for (double e : {0.0, 400.0, 500.0, 600.0, 1200.0}) nearEdge |= std::abs(iy - e) < margin;
      if (nearEdge) continue;
      const bool inside = ix > 0 && ix < 1600 && iy > 0 && iy < 1200;
      const Rgba p = inside ? Quartered(static_cast<int>(ix), static_cast<int>(iy)) : Rgba{};
      points.push_back({x, y, inside ? RGB(p.r, p.g, p.b) : back});
    }
  }
  const auto shown = [&](const Pixels& p) {
    for (const Point& q : points) {
      if (!Near(At(p, q.x, q.y), q.expected, 24)) return false;
    }
    return true;
  };
  Pixels p = CaptureClient(photo);
  for (const DWORD start = GetTickCount(); !shown(p) && GetTickCount() - start < 10000;) {
    Sleep(100);
    p = CaptureClient(photo);
  }
  ASSERT_GE(points.size(), 20u);
  for (const Point& q : points) {
    EXPECT_TRUE(Near(At(p, q.x, q.y), q.expected, 24))
        << "at " << q.x << ", " << q.y << ": " << std::hex << At(p, q.x, q.y) << " for " << q.expected;
  }
}

// The small caption icon's corner of the title bar, as the screen shows it.
Pixels CaptionIcon(HWND window) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const int size = GetSystemMetrics(SM_CXSMICON) + 4, caption = GetSystemMetrics(SM_CYCAPTION);
  Pixels p;
  p.width = size;
  p.height = caption;
  for (int y = 0; y < caption; ++y) {
    for (int x = 0; x < size; ++x) {
      const COLORREF c = ScreenPixel(origin.x + x, origin.y - caption + y);
      p.rgb.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    }
  }
  return p;
}

int Differing(const Pixels& a, const Pixels& b) {
  int n = 0;
  for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) n += a.rgb[i] != b.rgb[i];
  return n;
}

TEST(Photo, KeysZoomMoveAndClose) {
  Session s;
  ASSERT_TRUE(s.query);
  AddForm add(s);
  ASSERT_TRUE(add.window);
  HWND box = add.c.at("图片框1");
  const std::string path = s.install.Path("周杰.jpg");
  ASSERT_TRUE(WriteFileBytes(path, MakeJpeg(1600, 1200, Quartered)));
  add.ChoosePhoto(path);
  const std::wstring name = L"周\U0002000B杰";  // 𠀋: not in GBK
  SetWideTextOf(add.c.at("编辑框2"), name);
  PixelIn(box, 2, 2, RGB(255, 0, 0), 8);
  ASSERT_TRUE(WaitForeground(add.window));
  ASSERT_TRUE(Settle(add.window));
  const Pixels ownerIcon = CaptionIcon(add.window);

  DoubleClick(box);
  HWND window = WaitPhotoWindow();
  ASSERT_TRUE(window);
  ASSERT_TRUE(WaitForeground(window));
  RECT c;
  GetClientRect(window, &c);
  const double fit = std::min({c.right / 1600.0, c.bottom / 1200.0, 1.0});
  const COLORREF back = Skin11Background();
  const auto title = [&](double zoom) { return name + L" - 1600 \u00D7 1200 - " + Percent(zoom); };
  EXPECT_EQ(WideTextOf(window), title(fit));
  ExpectShown(window, View{fit, 800, 600}, back);
  // The program's icon in the title bar, as the owner shows it (both active).
  Eventually([&] { return Differing(CaptionIcon(window), ownerIcon) == 0; });
  EXPECT_EQ(Differing(CaptionIcon(window), ownerIcon), 0);
  SaveScreenshot("photo-keys-fit");

  // Each key, and what it leaves shown: + and - zoom by 1.25 about the middle (never below the fit), 1 shows
  // the natural size, the arrows move the view a tenth of the client area (no further than the picture's
  // edge), 0 fits the whole picture again.
  const double stepX = c.right / 10, stepY = c.bottom / 10;
  const double left = c.right / 2.0;  // the centre with the picture's left edge at the window's
  const struct {
    const char* keys;
    View view;
    const char* shot;
  } steps[] = {
      {"plus", {fit * 1.25, 800, 600}, nullptr},
      {"KP_Add", {fit * 1.25 * 1.25, 800, 600}, "photo-keys-zoomed"},
      {"minus", {fit * 1.25 * 1.25 * (1 / 1.25), 800, 600}, nullptr},
      {"KP_Subtract", {fit, 800, 600}, nullptr},
      {"minus", {fit, 800, 600}, nullptr},
      {"1", {1.0, 800, 600}, "photo-keys-100"},
      {"Right", {1.0, 800 + stepX, 600}, nullptr},
      {"Down", {1.0, 800 + stepX, 600 + stepY}, "photo-keys-moved"},
      {"Left Left", {1.0, 800 - stepX, 600 + stepY}, nullptr},
      {"Up", {1.0, 800 - stepX, 600}, nullptr},
      {"Left Left Left Left Left Left Left Left Left Left", {1.0, left, 600}, nullptr},
      {"0", {fit, 800, 600}, nullptr},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.keys);
    XKey(step.keys);
    Eventually([&] { return WideTextOf(window) == title(step.view.zoom); });
    EXPECT_EQ(WideTextOf(window), title(step.view.zoom));
    ExpectShown(window, step.view, back);
    if (step.shot) SaveScreenshot(step.shot);
  }
  // The wheel zooms as + and - do, and the title follows it too.
  POINT middle{c.right / 2, c.bottom / 2};
  ClientToScreen(window, &middle);
  for (const auto& [delta, zoom] : {std::pair{WHEEL_DELTA, fit * 1.25}, std::pair{-WHEEL_DELTA, fit}}) {
    SCOPED_TRACE(delta);
    PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(middle.x, middle.y));
    Eventually([&] { return WideTextOf(window) == title(zoom); });
    EXPECT_EQ(WideTextOf(window), title(zoom));
    ExpectShown(window, View{zoom, 800, 600}, back);
  }

  XKey("Escape");
  EXPECT_TRUE(WaitDestroyed(window));
  EXPECT_TRUE(IsWindow(add.window));
}

// A picture with transparent parts is put over the skin's colour, as the window's background is, and a
// window for a nameless contact is titled by the size and the zoom alone.
TEST(Photo, TransparentPartsShowTheSkin) {
  Session s;
  ASSERT_TRUE(s.query);
  AddForm add(s);
  ASSERT_TRUE(add.window);
  HWND box = add.c.at("图片框1");
  const Rgba halfBlue{0, 0, 255, 128};
  const std::string path = s.install.Path("半透明.png");
  ASSERT_TRUE(WriteFileBytes(path, MakePng(40, 30, [&](int x, int) { return x < 20 ? kRed : halfBlue; })));
  add.ChoosePhoto(path);
  PixelIn(box, 2, 2, RGB(255, 0, 0));

  DoubleClick(box);
  HWND window = WaitPhotoWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(WideTextOf(window), L"40 \u00D7 30 - 100%");
  RECT c;
  GetClientRect(window, &c);
  const int x0 = (c.right - 40) / 2, y0 = (c.bottom - 30) / 2;  // natural size, in the middle
  const COLORREF back = Skin11Background();
  PixelIn(window, x0 + 30, y0 + 15, Over(halfBlue, back), 2);
  const Pixels p = CaptureClientSettled(window);
  EXPECT_TRUE(Near(At(p, x0 + 10, y0 + 15), RGB(255, 0, 0), 2));
  EXPECT_TRUE(Near(At(p, x0 + 30, y0 + 15), Over(halfBlue, back), 2)) << std::hex << At(p, x0 + 30, y0 + 15);
  EXPECT_EQ(At(p, x0 - 3, y0 + 15), back) << "beside the picture";
  EXPECT_EQ(At(p, x0 + 20, y0 - 3), back) << "above the picture";
  ASSERT_TRUE(WaitForeground(window));
  XKey("Escape");
  EXPECT_TRUE(WaitDestroyed(window));
}

}  // namespace
}  // namespace e2e
