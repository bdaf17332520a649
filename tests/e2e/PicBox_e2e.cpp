// The real picture box: each picture form shown at natural size in the top-left corner, cut at the box's
// edges, with the background around a small picture, read back from the screen.
#include <gtest/gtest.h>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Session.h"

namespace e2e {
namespace {

void Put16(Bytes& b, size_t at, unsigned v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// An icon (type 1) or cursor (type 2) of one 20 x 12 entry, 32 bits with alpha: left half red, right half
// blue, the rightmost four columns transparent.
Bytes MakeIcon(int type) {
  const int w = 20, h = 12;
  const size_t maskStride = 4;  // 20 bits, padded to 32
  const size_t dib = 40 + static_cast<size_t>(w) * h * 4 + maskStride * h;
  Bytes b(6 + 16 + dib, 0);
  Put16(b, 2, static_cast<unsigned>(type));
  Put16(b, 4, 1);
  b[6] = w;
  b[7] = h;
  Put16(b, 10, type == 1 ? 1 : 3);   // planes, or the hot spot of a cursor
  Put16(b, 12, type == 1 ? 32 : 3);  // bits, or the hot spot
  Put32(b, 14, static_cast<uint32_t>(dib));
  Put32(b, 18, 22);
  const size_t d = 22;
  Put32(b, d, 40);
  Put32(b, d + 4, w);
  Put32(b, d + 8, h * 2);
  Put16(b, d + 12, 1);
  Put16(b, d + 14, 32);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &b[d + 40 + (static_cast<size_t>(h - 1 - y) * w + x) * 4];
      if (x < 10) {
        p[2] = 255;
      } else {
        p[0] = 255;
      }
      p[3] = x < 16 ? 255 : 0;
    }
  }
  const size_t mask = d + 40 + static_cast<size_t>(w) * h * 4;
  for (int y = 0; y < h; ++y) b[mask + y * maskStride + 2] = 0x0F;  // columns 16..19 transparent
  return b;
}

TEST(PicBox, ShowsEachFormAtNaturalSizeInTheTopLeftCorner) {
  Session s;
  ASSERT_TRUE(s.query);
  AddForm add(s);
  ASSERT_TRUE(add.window);
  HWND box = add.c.at("图片框1");
  const COLORREF face = GetSysColor(COLOR_BTNFACE);

  const Bytes bmp = MakeBmp(20, 12, [](int x, int) { return x < 10 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
  Bytes jpeg, gif, pcx;
  ASSERT_TRUE(ReadFileBytes(TestDataPath("picbox/photo.jpg"), jpeg));
  ASSERT_TRUE(ReadFileBytes(TestDataPath("picbox/photo.gif"), gif));
  ASSERT_TRUE(ReadFileBytes(TestDataPath("picbox/photo.pcx"), pcx));
  const struct {
    const char* form;
    std::string file;  // the name says nothing: the form is recognised from the bytes
    Bytes bytes;
    int tolerance;
    bool transparentRight;  // columns 16..19 show the background
  } cases[] = {
      {"BMP", "a.jpg", bmp, 0, false},
      {"JPEG", "b.bmp", jpeg, 8, false},
      {"GIF", "c.txt", gif, 0, false},
      {"PCX", "d", pcx, 0, false},
      {"icon", "e.ico", MakeIcon(1), 0, true},
      {"cursor", "f.cur", MakeIcon(2), 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const std::string path = s.install.Path(c.file);
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    // Cleared first, and seen cleared, so that every case starts from the background and no earlier
    // picture still on the screen can pass for this one.
    PostClick(add.c.at("按钮4"));
    PixelIn(box, 2, 2, face);
    add.ChoosePhoto(path);
    PixelIn(box, 2, 2, RGB(255, 0, 0), c.tolerance);
    PixelIn(box, 13, 11, RGB(0, 0, 255), c.tolerance);
    const Pixels shown = CaptureClientSettled(box);
    auto at = [&](int x, int y) {
      const unsigned v = shown.rgb[static_cast<size_t>(y) * shown.width + x];
      return RGB(v >> 16, (v >> 8) & 0xFF, v & 0xFF);
    };
    EXPECT_TRUE(Near(at(0, 0), RGB(255, 0, 0), c.tolerance)) << "top-left pixel of the picture at the box's corner";
    EXPECT_TRUE(Near(at(4, 6), RGB(255, 0, 0), c.tolerance));
    EXPECT_TRUE(Near(at(13, 11), RGB(0, 0, 255), c.tolerance)) << "last row";
    EXPECT_EQ(at(c.transparentRight ? 17 : 30, 5), face) << "transparent or beyond the picture: the background";
    EXPECT_EQ(at(5, 12), face) << "below the picture";
    EXPECT_EQ(at(20, 0), face) << "right of the picture";
    EXPECT_EQ(at(300, 390), face);
  }

  // Damaged and unknown bytes show nothing.
  Bytes damaged = jpeg;
  damaged.resize(20);
  for (const Bytes& bad : {damaged, ToBytes("GIF89a"), ToBytes("not a picture at all")}) {
    const std::string path = s.install.Path("bad.bin");
    ASSERT_TRUE(WriteFileBytes(path, bad));
    add.ChoosePhoto(path);
    EXPECT_PIXEL(box, 2, 2, face);
    EXPECT_TRUE(s.app.Running());
  }
}

TEST(PicBox, ALargePictureIsCutAtTheBoxEdges) {
  Session s;
  ASSERT_TRUE(s.query);
  AddForm add(s);
  ASSERT_TRUE(add.window);
  HWND box = add.c.at("图片框1");
  // 400 x 500: red, with a green right part from column 300 and a yellow bottom part from row 350.
  const Bytes big = MakeBmp(400, 500, [](int x, int y) {
    return y >= 350 ? RGB(255, 255, 0) : x >= 300 ? RGB(0, 255, 0) : RGB(255, 0, 0);
  });
  const std::string path = s.install.Path("大.bmp");
  ASSERT_TRUE(WriteFileBytes(path, big));
  add.ChoosePhoto(path);
  // The paint reaches the screen at the program's pace, and one corner may show before the rest: wait for
  // all of it.
  Pixels shown;
  auto at = [&](int x, int y) { return shown.rgb[static_cast<size_t>(y) * shown.width + x]; };
  Eventually([&] {
    shown = CaptureClient(box);
    return shown.width == 352 && shown.height == 400 && at(0, 0) == 0xFF0000u && at(299, 349) == 0xFF0000u &&
           at(351, 0) == 0x00FF00u && at(351, 399) == 0xFFFF00u;
  });
  ASSERT_EQ(shown.width, 352);
  ASSERT_EQ(shown.height, 400);
  EXPECT_EQ(at(0, 0), 0xFF0000u);
  EXPECT_EQ(at(299, 349), 0xFF0000u);
  EXPECT_EQ(at(351, 0), 0x00FF00u) << "the picture goes on to the box's right edge, unscaled";
  EXPECT_EQ(at(351, 399), 0xFFFF00u) << "and to its bottom edge";
  // Nothing of the picture outside the box.
  RECT r;
  GetWindowRect(box, &r);
  for (POINT p : {POINT{r.right + 1, r.top + 10}, POINT{r.left + 10, r.bottom + 1}, POINT{r.right + 1, r.bottom + 1}}) {
    const COLORREF c = ScreenPixel(p.x, p.y);
    EXPECT_NE(c, RGB(255, 0, 0));
    EXPECT_NE(c, RGB(0, 255, 0));
    EXPECT_NE(c, RGB(255, 255, 0));
  }

  // The query window's smaller box cuts at 264 x 416 the same way.
  Bytes stored;
  add.Fill(Fields{"大图", "", "", "", "", "", "", "", "", ""});
  EXPECT_EQ(add.Create().text, "联系人添加成功，请在雁书录查询，谢谢！");
  ASSERT_TRUE(ReadFileBytes(s.install.PhotoPath("大图"), stored));
  EXPECT_EQ(stored, big);
  add.Close();
  s.Search("大图");
  HWND qbox = s.q.at("图片框1");
  Pixels q;
  Eventually([&] {
    q = CaptureClient(qbox);
    return q.width == 264 && q.height == 416 && q.rgb[0] == 0xFF0000u &&
           q.rgb[static_cast<size_t>(349) * 264 + 263] == 0xFF0000u &&
           q.rgb[static_cast<size_t>(415) * 264 + 263] == 0xFFFF00u;
  });
  ASSERT_EQ(q.width, 264);
  ASSERT_EQ(q.height, 416);
  EXPECT_EQ(q.rgb[0], 0xFF0000u);
  EXPECT_EQ(q.rgb[static_cast<size_t>(349) * 264 + 263], 0xFF0000u);
  EXPECT_EQ(q.rgb[static_cast<size_t>(415) * 264 + 263], 0xFFFF00u);
}

}  // namespace
}  // namespace e2e
