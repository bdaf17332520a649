// The newer picture forms in the real picture box (PNG with alpha, WebP, icons of PNG entries, an upright
// phone photo), and the photo window a double-click opens: the whole picture fitted, resized, zoomed, closed.
#include <gtest/gtest.h>

#include <cmath>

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
void ExpectWholePictureFitted(HWND photo, int w, int h) {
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
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  if (x0 >= 2) {
    EXPECT_EQ(At(p, x0 - 2, c.bottom / 2), face) << "beside the picture";
  }
  if (y0 >= 2) {
    EXPECT_EQ(At(p, c.right / 2, y0 - 2), face) << "above the picture";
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
  EXPECT_EQ(WideTextOf(window), L"照片 - 1600 \u00D7 1200");
  EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME) << "resizable";
  EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_MAXIMIZEBOX) << "can be maximised";
  ExpectWholePictureFitted(window, w, h);
  SaveScreenshot("photo-window");

  // Resized: fitted again to the new client area.
  SetWindowPos(window, nullptr, 0, 0, 420, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Sync(window);
  ExpectWholePictureFitted(window, w, h);

  // Zoomed in (+): the middle fills the client area, the background is gone.
  ASSERT_TRUE(WaitForeground(window));
  XKey("plus plus plus plus plus plus plus plus plus");  // 1.25 ^ 9: the square outgrows the client area
  RECT c;
  GetClientRect(window, &c);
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
  ExpectWholePictureFitted(window, w, h);
  ASSERT_TRUE(WaitForeground(window));
  XKey("Escape");
  EXPECT_TRUE(WaitDestroyed(window));
}

}  // namespace
}  // namespace e2e
