// The real picture box: each picture form shown at natural size in the top-left corner, cut at the box's
// edges, with the background around a small picture, read back from the screen; the tooltip of a photo
// larger than the box, and 大相片缩小显示, which scales such a photo down to fit and is remembered.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Pictures.h"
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

// A phone photo, 4000 x 3000: the left half red, the right half blue, the bottom quarter green.
const Bytes& PhonePhoto() {
  static const Bytes photo = MakeJpeg(4000, 3000, [](int x, int y) {
    return y >= 2250 ? Rgba{0, 255, 0, 255} : x < 2000 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
  });
  return photo;
}

constexpr char kCutTip[] = "相片 4000 × 3000，只显示了左上角。双击可查看整张相片。";
constexpr char kFittedTip[] = "相片 4000 × 3000，已缩小显示。双击可查看整张相片。";

// The record of a contact with nothing but its name, as the private-profile writer makes it.
std::string NameOnlyRecord(const std::string& name) {
  const char* const keys[10] = {"姓名", "年龄", "性别", "关系", "备注", "腾讯QQ", "邮政编码", "联系电话", "家庭地址", "其他"};
  std::string s;
  for (int i = 0; i < 10; ++i)
    s += "[个人信息" + std::to_string(i + 1) + "]\r\n" + keys[i] + "=" + (i == 0 ? name : "") + "\r\n";
  return s;
}

// An installation holding the contact 大相片 with the phone photo.
void WithPhonePhotoContact(const Install& install) {
  ASSERT_TRUE(WriteFileText(install.RecordPath("大相片"), NameOnlyRecord("大相片")));
  ASSERT_TRUE(WriteFileBytes(install.PhotoPath("大相片"), PhonePhoto()));
}

// The text of the tooltip the real pointer brings up over the box's middle (coming from outside the box), once
// it reads `expected`; empty when none showed. Under a loaded Wine a tooltip has once not come for a pointer
// that jumped in and stayed still, so the pointer comes in again, as a user's hand would, up to three times,
// five seconds each.
std::string TipOnHover(const App& app, HWND box, const std::string& expected) {
  RECT r;
  GetWindowRect(box, &r);
  std::string text;
  for (int attempt = 0; attempt < 3 && text != expected; ++attempt) {
    XMove(r.left + 4, r.top - 12);
    XMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    XMove((r.left + r.right) / 2 + 2, (r.top + r.bottom) / 2 + 2);
    Eventually([&] {
      HWND tip = app.FindWindowOfClass(TOOLTIPS_CLASSW);
      text = tip ? TextOf(tip) : "";
      return text == expected;
    });
  }
  return text;
}

// How many boxes of the window its tooltips speak for: a box does while its photo is larger than itself.
int TipTools(HWND window) {
  int n = 0;
  for (HWND t = nullptr; (t = FindWindowExW(nullptr, t, TOOLTIPS_CLASSW, nullptr)) != nullptr;) {
    if (GetWindow(t, GW_OWNER) != window) continue;
    DWORD_PTR count = 0;
    SendMessageTimeoutW(t, TTM_GETTOOLCOUNT, 0, 0, SMTO_ABORTIFHUNG, 3000, &count);
    n += static_cast<int>(count);
  }
  return n;
}

struct Spot {
  int x, y;
  COLORREF colour;
};

// Waits until the box shows every spot's colour (within JPEG's few levels), then checks each.
void ExpectSpots(HWND box, std::initializer_list<Spot> spots, const char* what) {
  SCOPED_TRACE(what);
  Pixels p;
  auto at = [&](const Spot& s) {
    const unsigned v = p.rgb[static_cast<size_t>(s.y) * p.width + s.x];
    return RGB(v >> 16, (v >> 8) & 0xFF, v & 0xFF);
  };
  auto shows = [&](const Spot& s) { return s.x < p.width && s.y < p.height && Near(at(s), s.colour, 12); };
  Eventually([&] {
    p = CaptureClient(box);
    for (const Spot& s : spots)
      if (!shows(s)) return false;
    return true;
  });
  for (const Spot& s : spots) {
    ASSERT_TRUE(s.x < p.width && s.y < p.height);
    EXPECT_TRUE(shows(s)) << "at " << s.x << ", " << s.y << ": " << std::hex << at(s) << " for " << s.colour;
  }
}

const COLORREF kRedC = RGB(255, 0, 0), kBlueC = RGB(0, 0, 255), kGreenC = RGB(0, 255, 0);

// The photo cut at the query window's 264 x 416 box: its red corner only.
void ExpectQueryBoxCut(HWND box) {
  ExpectSpots(box, {{10, 10, kRedC}, {200, 60, kRedC}, {60, 300, kRedC}, {260, 412, kRedC}}, "cut at the box's edges");
}
// The photo scaled down to 264 x 198 in the box's top-left corner: all its parts, and the background below.
void ExpectQueryBoxFitted(HWND box) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  ExpectSpots(box, {{60, 60, kRedC}, {200, 60, kBlueC}, {60, 180, kGreenC}, {200, 180, kGreenC}, {60, 300, face},
                    {260, 412, face}},
              "scaled down to fit");
}

// The user-wide choice, cleared before and after: the Wine prefix's registry outlives the program.
struct FitChoiceCleared {
  static constexpr char kKey[] = "Software\\YanShuLu";
  static constexpr char kValue[] = "FitLargePhotos";
  FitChoiceCleared() { Clear(); }
  ~FitChoiceCleared() { Clear(); }
  static void Clear() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, kValue);
    RegCloseKey(key);
  }
  // The stored DWORD, or -1 when there is none.
  static long Stored() {
    DWORD value = 0, size = sizeof(value), type = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return -1;
    const LSTATUS r = RegQueryValueExA(key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long>(value) : -1;
  }
};

TEST(PicBox, APhotoLargerThanTheBoxSaysSoInItsTooltip) {
  FitChoiceCleared cleared;
  Session s("", WithPhonePhotoContact);
  ASSERT_TRUE(s.query);
  EXPECT_EQ(TipTools(s.query), 0) << "no photo shown, no tooltip";
  ASSERT_EQ(s.Search("大相片").caption, "");
  HWND qbox = s.q.at("图片框1");
  ExpectQueryBoxCut(qbox);
  EXPECT_EQ(TipOnHover(s.app, qbox, kCutTip), kCutTip);
  SaveScreenshot("picbox-tooltip-query");
  HWND shownTip = s.app.FindWindowOfClass(TOOLTIPS_CLASSW);
  ASSERT_TRUE(shownTip);
  EXPECT_EQ(WideTextOf(shownTip), L"相片 4000 \u00D7 3000，只显示了左上角。双击可查看整张相片。") << "U+00D7 as the sign";

  AddForm add(s);
  ASSERT_TRUE(add.window);
  HWND box = add.c.at("图片框1");
  const struct {
    const char* what;
    Bytes bytes;
    const char* tip;  // nullptr: none
  } cases[] = {
      {"the phone photo", PhonePhoto(), kCutTip},
      {"only wider than the box (352)", MakeBmp(400, 100, [](int, int) { return RGB(255, 0, 0); }),
       "相片 400 × 100，只显示了左上角。双击可查看整张相片。"},
      {"only taller than the box (400)", MakeBmp(100, 401, [](int, int) { return RGB(255, 0, 0); }),
       "相片 100 × 401，只显示了左上角。双击可查看整张相片。"},
      {"exactly the box", MakeBmp(352, 400, [](int, int) { return RGB(255, 0, 0); }), nullptr},
      {"small", MakeBmp(20, 12, [](int, int) { return RGB(255, 0, 0); }), nullptr},
      {"no picture", ToBytes("not a picture at all"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = s.install.Path("p.bin");
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    add.ChoosePhoto(path);
    ASSERT_TRUE(Sync(add.window));
    EXPECT_EQ(TipTools(add.window), c.tip ? 1 : 0);
    if (c.tip) {
      EXPECT_EQ(TipOnHover(s.app, box, c.tip), c.tip);
      if (c.bytes == PhonePhoto()) SaveScreenshot("picbox-tooltip-add");
    }
  }
}

TEST(PicBox, TheFitItemScalesLargePhotosDownInBothBoxesAndIsRemembered) {
  FitChoiceCleared cleared;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  {
    Session s("PicBoxFit1", WithPhonePhotoContact);
    ASSERT_TRUE(s.query);
    ASSERT_EQ(s.Search("大相片").caption, "");
    HWND qbox = s.q.at("图片框1");
    ExpectQueryBoxCut(qbox);

    // On through the system menu: the shown photo is scaled down at once, and the choice is stored.
    ASSERT_TRUE(WaitForeground(s.query));
    ASSERT_TRUE(ChooseMenuItem(s.app, [] { XKey("alt+space"); }, "f"));
    ExpectQueryBoxFitted(qbox);
    EXPECT_EQ(FitChoiceCleared::Stored(), 1);
    EXPECT_EQ(TipOnHover(s.app, qbox, kFittedTip), kFittedTip);
    SaveScreenshot("picbox-fitted-query");

    // The add window's 352 x 400 box: 352 x 264; a small picture stays pixel for pixel, with no tooltip.
    AddForm add(s);
    ASSERT_TRUE(add.window);
    HWND box = add.c.at("图片框1");
    const std::string big = s.install.Path("big.jpg"), small = s.install.Path("small.bmp");
    ASSERT_TRUE(WriteFileBytes(big, PhonePhoto()));
    ASSERT_TRUE(WriteFileBytes(small, MakeBmp(20, 12, [](int x, int) { return x < 10 ? kRedC : kBlueC; })));
    add.ChoosePhoto(big);
    ExpectSpots(box, {{80, 80, kRedC}, {280, 80, kBlueC}, {80, 240, kGreenC}, {280, 240, kGreenC}, {80, 330, face},
                      {348, 396, face}},
                "add window's box, scaled down to fit");
    EXPECT_EQ(TipOnHover(s.app, box, kFittedTip), kFittedTip);
    SaveScreenshot("picbox-fitted-add");
    add.ChoosePhoto(small);
    ASSERT_TRUE(Sync(add.window));
    EXPECT_EQ(TipTools(add.window), 0);
    const Pixels shown = CaptureClientSettled(box);
    auto at = [&](int x, int y) { return shown.rgb[static_cast<size_t>(y) * shown.width + x]; };
    EXPECT_EQ(at(0, 0), 0xFF0000u);
    EXPECT_EQ(at(9, 11), 0xFF0000u);
    EXPECT_EQ(at(10, 0), 0x0000FFu);
    EXPECT_EQ(at(19, 11), 0x0000FFu);
    EXPECT_EQ(at(20, 0), (GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face))) << "not enlarged";
    EXPECT_EQ(at(0, 12), (GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face)));
    add.Close();
  }
  {
    // The next start shows large photos scaled down from the first search; off through the right-click menu.
    Session s("PicBoxFit2", WithPhonePhotoContact);
    ASSERT_TRUE(s.query);
    ASSERT_EQ(s.Search("大相片").caption, "");
    HWND qbox = s.q.at("图片框1");
    ExpectQueryBoxFitted(qbox);
    ASSERT_TRUE(WaitForeground(s.query));
    RECT label;
    GetWindowRect(s.q.at("标签2"), &label);
    ASSERT_TRUE(ChooseMenuItem(s.app, [&] {
      XRightClick(label.left + 5, label.top + 5);
      if (Eventually([&] { return s.app.FindMenu() != nullptr; })) SaveScreenshot("picbox-fit-item-checked");
    }, "f"));
    ExpectQueryBoxCut(qbox);
    EXPECT_EQ(FitChoiceCleared::Stored(), 0);
    EXPECT_EQ(TipOnHover(s.app, qbox, kCutTip), kCutTip);
  }
  {
    // Off is remembered too.
    Session s("PicBoxFit3", WithPhonePhotoContact);
    ASSERT_TRUE(s.query);
    ASSERT_EQ(s.Search("大相片").caption, "");
    ExpectQueryBoxCut(s.q.at("图片框1"));
  }
}

}  // namespace
}  // namespace e2e
