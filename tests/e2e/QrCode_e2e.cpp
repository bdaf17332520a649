// 在手机上扫码保存: the shown contact as a QR code. What a phone's camera would read is read here by zbarimg
// (Debian's zbar-tools) from the window on screen, from the saved PNG and from the clipboard's DIB, and the
// card by vobject (tests/e2e/read_qr.py).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Session.h"
#include "tests/e2e/Transfer.h"

namespace e2e {
namespace {

const char kWindowCaption[] = "扫码保存到手机 - 张三";
const char kHint[] = "用手机相机扫描二维码，即可把联系人存入手机通讯录。";

// 姓名 … 其他, with a number, an address and two lines in 其他.
const Fields kZhang = {"张三", "28", "男", "同学", "小张", "10001", "100080", "13800000001", "北京市海淀区某路1号",
                       "第一行\r\n第二行"};

// The card the code holds: vCard 3.0, UTF-8, CRLF, not folded, written here from the format's rules.
std::string WholeCard() {
  return Utf8(L"BEGIN:VCARD\r\nVERSION:3.0\r\n"
              L"N;CHARSET=UTF-8:张三;;;;\r\n"
              L"FN;CHARSET=UTF-8:张三\r\n"
              L"X-YSL-AGE:28\r\n"
              L"X-YSL-GENDER;CHARSET=UTF-8:男\r\n"
              L"CATEGORIES;CHARSET=UTF-8:同学\r\n"
              L"NICKNAME;CHARSET=UTF-8:小张\r\n"
              L"X-QQ:10001\r\n"
              L"TEL;TYPE=CELL:13800000001\r\n"
              L"ADR;TYPE=HOME;CHARSET=UTF-8:;;北京市海淀区某路1号;;;100080;\r\n"
              L"NOTE;CHARSET=UTF-8:第一行\\n第二行\\n年龄：28\\n性别：男\\n腾讯QQ：10001\r\n"
              L"END:VCARD\r\n");
}

// The contact stored through the add window and shown by a search, then the window opened from the menu.
HWND OpenQrWindow(Session& s, const Fields& fields) {
  {
    AddForm add(s);
    if (!add.window) return nullptr;
    add.Fill(fields);
    EXPECT_EQ(add.Create().caption, "温馨提示");
    add.Close();
  }
  EXPECT_EQ(s.Search(fields[0]).caption, "");
  EXPECT_EQ(TextOf(s.q.at("编辑框2")), fields[0]);
  ChooseSystemMenuItem(s, "q");
  return s.app.WaitWindow(kWindowCaption);
}

std::vector<std::string> ChildTexts(HWND window) {
  std::vector<std::string> texts;
  for (HWND c : ChildrenInZOrder(window)) texts.push_back(TextOf(c));
  return texts;
}

HWND ChildWithText(HWND window, const std::string& text) {
  for (HWND c : ChildrenInZOrder(window)) {
    if (TextOf(c) == text) return c;
  }
  return nullptr;
}

// The bytes zbarimg reads from a picture file of the work folder: in binary mode, exactly the code's bytes.
std::string Decode(const std::string& file) {
  const std::string out = UnixWorkFile(file + ".txt");
  if (!RunShell("zbarimg --quiet --raw -Sbinary '" + UnixWorkFile(file) + "' > '" + out + "'")) return "<no code>";
  return ReadFileText(WorkDir() + "\\" + CurrentTestName() + "-" + file + ".txt");
}

// The window's client area as on screen, written as a BMP file of the work folder.
Pixels CaptureToFile(HWND window, const std::string& file) {
  Painted(window);
  const Pixels p = CaptureClientSettled(window);
  EXPECT_TRUE(WriteFileBytes(WorkFile(file), MakeBmp(p.width, p.height, [&p](int x, int y) {
                const unsigned v = p.rgb[static_cast<size_t>(y) * p.width + x];
                return RGB(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF);
              })));
  return p;
}

// The side of a module in screen pixels, from the top-left finder pattern (7 modules of dark across), with
// the quiet zone to its left checked white; 0 when the picture does not look so.
int ModuleSide(const Pixels& p) {
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (p.rgb[static_cast<size_t>(y) * p.width + x] != 0) continue;
      int run = 0;
      while (x + run < p.width && p.rgb[static_cast<size_t>(y) * p.width + x + run] == 0) ++run;
      if (run % 7) return 0;
      const int m = run / 7;
      for (int q = 1; q <= 4 * m; ++q) {
        if (x - q < 0 || p.rgb[static_cast<size_t>(y) * p.width + x - q] != 0xFFFFFF) return 0;
        if (y - q < 0 || p.rgb[static_cast<size_t>(y - q) * p.width + x] != 0xFFFFFF) return 0;
      }
      return m;
    }
  }
  return 0;
}

TEST(QrCode, TheWindowShowsTheWholeCardInWholePixelsAndEscClosesIt) {
  Session s;
  ASSERT_TRUE(s.query);
  HWND qr = OpenQrWindow(s, kZhang);
  ASSERT_TRUE(qr);
  EXPECT_FALSE(IsWindowEnabled(s.query)) << "modal over the query window";

  const Pixels p = CaptureToFile(qr, "window.bmp");
  SaveScreenshot("qr-window");
  const int m = ModuleSide(p);
  EXPECT_GE(m, 4) << "whole pixels a module, 4 or more, inside a quiet zone of 4 modules";
  EXPECT_EQ(Decode("window.bmp"), WholeCard());
  EXPECT_TRUE(RunShell("/usr/bin/python3 '" YSL_SOURCE_DIR "/tests/e2e/read_qr.py' whole '" +
                       UnixWorkFile("window.bmp.txt") + "'"));

  const std::vector<std::string> texts = ChildTexts(qr);
  for (const char* want : {"张三", kHint, "保存为图片(&S)…", "复制(&C)", "关闭"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
  }
  for (const std::string& t : texts) EXPECT_EQ(t.find("二维码中没有放下"), std::string::npos) << "all fits";

  ASSERT_TRUE(WaitForeground(qr));
  XKey("Escape");
  EXPECT_TRUE(WaitDestroyed(qr));
  EXPECT_TRUE(WaitEnabled(s.query));
}

TEST(QrCode, AnOtherOf20000BytesIsLeftOutAndSaidUnderTheCode) {
  Session s;
  ASSERT_TRUE(s.query);
  Fields f = kZhang;
  f[9] = std::string(20000, 'x');
  HWND qr = OpenQrWindow(s, f);
  ASSERT_TRUE(qr);
  EXPECT_TRUE(ChildWithText(qr, "二维码中没有放下：其他"));
  CaptureToFile(qr, "long.bmp");
  SaveScreenshot("qr-window-long");
  EXPECT_EQ(Decode("long.bmp"), Utf8(L"BEGIN:VCARD\r\nVERSION:3.0\r\n"
                                     L"N;CHARSET=UTF-8:张三;;;;\r\n"
                                     L"FN;CHARSET=UTF-8:张三\r\n"
                                     L"X-YSL-AGE:28\r\n"
                                     L"X-YSL-GENDER;CHARSET=UTF-8:男\r\n"
                                     L"CATEGORIES;CHARSET=UTF-8:同学\r\n"
                                     L"NICKNAME;CHARSET=UTF-8:小张\r\n"
                                     L"X-QQ:10001\r\n"
                                     L"TEL;TYPE=CELL:13800000001\r\n"
                                     L"ADR;TYPE=HOME;CHARSET=UTF-8:;;北京市海淀区某路1号;;;100080;\r\n"
                                     L"END:VCARD\r\n"));
  EXPECT_TRUE(RunShell("/usr/bin/python3 '" YSL_SOURCE_DIR "/tests/e2e/read_qr.py' long '" +
                       UnixWorkFile("long.bmp.txt") + "'"));
  PostClick(ChildWithText(qr, "关闭"));
  EXPECT_TRUE(WaitDestroyed(qr));
}

// A card near the capacity of one code (version 40 and 2,331 bytes at most) is shown whole, in whole pixels a
// module, with the window on the screen.
TEST(QrCode, ACardNearTheCapacityStaysWholeAndTheWindowFitsTheScreen) {
  Session s;
  ASSERT_TRUE(s.query);
  Fields f = kZhang;
  f[9] = std::string(1950, 'x');
  HWND qr = OpenQrWindow(s, f);
  ASSERT_TRUE(qr);
  for (const std::string& t : ChildTexts(qr)) EXPECT_EQ(t.find("二维码中没有放下"), std::string::npos) << "all fits";
  RECT r;
  GetWindowRect(qr, &r);
  EXPECT_GE(r.left, 0);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_LE(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  const Pixels p = CaptureToFile(qr, "large.bmp");
  EXPECT_GE(ModuleSide(p), 1);
  std::string want = WholeCard();
  const std::string twoLines = Utf8(L"第一行\\n第二行");
  want.replace(want.find(twoLines), twoLines.size(), f[9]);
  ASSERT_LE(want.size(), 2331u);
  EXPECT_GT(want.size(), 2300u);
  EXPECT_EQ(Decode("large.bmp"), want);
  PostMessageW(qr, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitDestroyed(qr));
}

// Names with characters GBK lacks: the title, the text under the code and the card carry them whole.
TEST(QrCode, ANameGbkLacksIsInTheTitleUnderTheCodeAndInTheCard) {
  Session s;
  ASSERT_TRUE(s.query);
  const std::wstring name = L"刘\u4DAE\u2764\uFE0F";  // 刘䶮❤️: extension A, an emoji with its selector
  {
    AddForm add(s);
    ASSERT_TRUE(add.window);
    add.Fill({"", "", "", "", "", "", "", "13800000002", "", ""});
    SetWideTextOf(add.c.at("编辑框2"), name);
    EXPECT_EQ(add.Create().caption, "温馨提示");
    add.Close();
  }
  SetWideTextOf(s.q.at("编辑框11"), name);
  PostClick(s.q.at("按钮3"));
  EXPECT_EQ(AnswerMessageBoxIfAny(s.app, s.query).caption, "");
  ASSERT_EQ(WideTextOf(s.q.at("编辑框2")), name);
  ChooseSystemMenuItem(s, "q");
  HWND qr = s.app.WaitWindow(L"扫码保存到手机 - " + name);
  ASSERT_TRUE(qr);
  bool named = false;
  for (HWND c : ChildrenInZOrder(qr)) named = named || WideTextOf(c) == name;
  EXPECT_TRUE(named);
  CaptureToFile(qr, "name.bmp");
  const std::string n = Utf8(name);
  EXPECT_EQ(Decode("name.bmp"), "BEGIN:VCARD\r\nVERSION:3.0\r\nN;CHARSET=UTF-8:" + n + ";;;;\r\nFN;CHARSET=UTF-8:" + n +
                                    "\r\nTEL;TYPE=CELL:13800000002\r\nEND:VCARD\r\n");
  PostMessageW(qr, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitDestroyed(qr));
}

// A BMP file of a packed DIB (CF_DIB): the file header in front of it.
Bytes BmpOfDib(const unsigned char* dib, size_t size) {
  const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
  BITMAPFILEHEADER f{};
  f.bfType = 0x4D42;
  f.bfSize = static_cast<DWORD>(sizeof f + size);
  f.bfOffBits = static_cast<DWORD>(sizeof f + h->biSize);
  Bytes out(sizeof f + size);
  std::memcpy(out.data(), &f, sizeof f);
  std::memcpy(out.data() + sizeof f, dib, size);
  return out;
}

TEST(QrCode, SaveWritesAPngAndCopyPutsABitmapThatDecodeToTheSameCard) {
  Session s;
  ASSERT_TRUE(s.query);
  HWND qr = OpenQrWindow(s, kZhang);
  ASSERT_TRUE(qr);

  PostClick(ChildWithText(qr, "保存为图片(&S)…"));
  HWND dialog = s.app.WaitDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(TextOf(FileDialogNameBox(dialog)), "张三");
  const std::string png = WorkFile("saved.png");
  ConfirmAndWait(dialog, png);
  ASSERT_TRUE(Settle(qr)) << "the click's handler, which writes the file once the dialog is gone, has ended";
  EXPECT_FALSE(s.app.FindDialogShownOrPending()) << "no message after a good save";
  const Bytes bytes = FileBytes(png);
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "\x89PNG\r\n\x1A\n");
  EXPECT_EQ(Decode("saved.png"), WholeCard());

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  PostClick(ChildWithText(qr, "复制(&C)"));
  Settle(qr);
  EXPECT_FALSE(s.app.FindDialogShownOrPending()) << "no failure message";
  ASSERT_TRUE(Eventually([] { return IsClipboardFormatAvailable(CF_DIB) != FALSE; }));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_DIB);
  ASSERT_TRUE(data);
  const auto* dib = static_cast<const unsigned char*>(GlobalLock(data));
  const Bytes bmp = BmpOfDib(dib, GlobalSize(data));
  GlobalUnlock(data);
  CloseClipboard();
  ASSERT_TRUE(WriteFileBytes(WorkFile("copied.bmp"), bmp));
  EXPECT_EQ(Decode("copied.bmp"), WholeCard());

  PostMessageW(qr, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitDestroyed(qr));
}

// A shown dialog of the program other than `except` (the overwrite question over the save dialog).
struct OtherBox {
  DWORD pid;
  HWND except;
  HWND found;
};
BOOL CALLBACK FindOtherBox(HWND h, LPARAM lp) {
  auto* a = reinterpret_cast<OtherBox*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid != a->pid || h == a->except || !IsWindowVisible(h) || ClassOf(h) != "#32770") return TRUE;
  a->found = h;
  return FALSE;
}

TEST(QrCode, AFailedSaveIsReportedAndLeavesTheFileAsItWas) {
  // Under Wine the tests run as root, whom no mode bits stop: a file another handle holds open without
  // sharing stands for a locked target.
  Session s;
  ASSERT_TRUE(s.query);
  HWND qr = OpenQrWindow(s, kZhang);
  ASSERT_TRUE(qr);
  const std::string path = WorkFile("locked.png");
  ASSERT_TRUE(WriteFileText(path, "old"));
  MessageBoxInfo m;
  {
    const Held held(path);
    ASSERT_NE(held.h, INVALID_HANDLE_VALUE);
    PostClick(ChildWithText(qr, "保存为图片(&S)…"));
    HWND dialog = s.app.WaitDialog();
    ASSERT_TRUE(dialog);
    ConfirmFileDialog(dialog, path);
    OtherBox question{s.app.Pid(), dialog, nullptr};
    ASSERT_TRUE(Eventually([&] {
      EnumWindows(FindOtherBox, reinterpret_cast<LPARAM>(&question));
      return question.found != nullptr;
    })) << "the overwrite question";
    PressDialogButton(question.found, IDYES);
    ASSERT_TRUE(WaitGone(dialog));
    m = AnswerMessageBox(s.app);
  }
  EXPECT_EQ(m.caption, "温馨提示");
  EXPECT_EQ(m.text, "保存失败！\r\n无法写入文件：" + path + "\r\n文件正被其他程序使用，谢谢！");
  EXPECT_EQ(ReadFileText(path), "old");
  EXPECT_TRUE(IsWindow(qr)) << "the window stays for another try";
  PostMessageW(qr, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitDestroyed(qr));
}

}  // namespace
}  // namespace e2e
