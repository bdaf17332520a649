// Starting and ending: the exit codes, Esc and the close box, the modal add window, the about box,
// the run directory, the program's icon and version block.
#include <gtest/gtest.h>

#include "tests/e2e/Driver.h"

namespace e2e {
namespace {

// Drives the built program from the outside, with posted messages for what a window must handle
// and real X input where activation or a disabled window matters. Each test makes its own
// installation. Those that start the program wait for the query window by its caption, act on
// controls found by class and caption, and finish by checking for exit code 0. The last test
// starts nothing: it reads the version block and the icon straight out of the executable. Before a
// test states that no box came, it first lets the program work through its pending input, since an
// early look would prove nothing.
const char kQueryCaption[] = "雁书录 V1.0";
const char kAddCaption[] = "雁书笺 V1.0";

// All descendants of a window, in EnumChildWindows order.
BOOL CALLBACK Collect(HWND h, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
  // TRUE keeps the enumeration going; FALSE would end it after the first window.
  return TRUE;
}
std::vector<HWND> Descendants(HWND window) {
  std::vector<HWND> all;
  // The call returns only after the last callback, so handing it the address of a local vector is
  // sound.
  EnumChildWindows(window, Collect, reinterpret_cast<LPARAM>(&all));
  return all;
}

// A window's button, found by its caption.
HWND Button(HWND window, const std::string& caption) {
  // Both class and caption must match exactly; the first match in enumeration order wins, and
  // nullptr means there is none.
  for (HWND h : Descendants(window)) {
    if (ClassOf(h) == "Button" && TextOf(h) == caption) return h;
  }
  return nullptr;
}

// GetFocus sees only the calling thread's own input queue, so the thread that owns the window is
// asked instead. The structure's size must be set before the call; its other members start at
// zero, so a failed call reads as no focus.
HWND FocusOf(HWND window) {
  GUITHREADINFO gui{sizeof(gui)};
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui);
  return gui.hwndFocus;
}

// Posted rather than sent, so the key passes through the program's message loop like a typed one.
// With no focus to aim at, the window itself gets it.
void PostEscapeToFocus(HWND window) {
  HWND focus = FocusOf(window);
  PostMessageW(focus ? focus : window, WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST(Lifecycle, EscapeOrTheCloseBoxEndsTheProgramWithExitCodeZero) {
  enum class How { EscapeInNameBox, EscapeOnButton, RealEscape, CloseBox, RealCloseBoxClick };
  const struct {
    const char* name;
    How how;
  } cases[] = {
      {"Esc with the focus in the name box", How::EscapeInNameBox},
      {"Esc with the focus on a button", How::EscapeOnButton},
      {"Esc pressed on the keyboard", How::RealEscape},
      {"the close box", How::CloseBox},
      {"a real click on the close box", How::RealCloseBoxClick},
  };
  Install install;
  // One installation serves all the cases, but each starts a new process, because each one ends
  // it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    App app(install);
    HWND w = app.WaitWindow(kQueryCaption);
    ASSERT_TRUE(w);
    ASSERT_TRUE(Sync(w));
    RECT r;
    GetWindowRect(w, &r);
    switch (c.how) {
      case How::EscapeInNameBox:
        // The case is about the name box, so the starting focus is checked before the key goes
        // there.
        ASSERT_EQ(ClassOf(FocusOf(w)), "Edit");
        PostEscapeToFocus(w);
        break;
      case How::EscapeOnButton:
        // The key is addressed to the button's own handle, so the focus need not be moved there
        // first.
        PostMessageW(Button(w, "搜索"), WM_KEYDOWN, VK_ESCAPE, 0);
        break;
      case How::RealEscape:
        XClick(r.left + 300, r.top + 8);  // the caption bar: activates the window
        Sync(w);
        XKey("Escape");
        break;
      case How::CloseBox:
        // The system command a click on the close box leads to, without depending on where the box
        // is drawn.
        PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case How::RealCloseBoxClick: {
        const int frame = GetSystemMetrics(SM_CXFIXEDFRAME);
        const int caption = GetSystemMetrics(SM_CYCAPTION);
        // Aims at the middle of the box at the caption's right end. With a right edge of 500, a
        // top of 100, a frame of 3, a caption of 19 and a button width of 18, the click lands at
        // 500 - 3 - 9 - 1 = 487, 100 + 3 + 9 = 112.
        XClick(r.right - frame - GetSystemMetrics(SM_CXSIZE) / 2 - 1, r.top + frame + caption / 2);
        break;
      }
    }
    EXPECT_EQ(app.WaitExit(), 0);
    EXPECT_FALSE(app.FindDialog()) << "nothing is asked";
  }
}

// A help switch and non-ASCII text must neither stop the query window from coming up nor change
// the exit code.
TEST(Lifecycle, CommandLineArgumentsAreIgnored) {
  Install install;
  App app(install.Exe(), "/? --help 联系人");
  HWND w = app.WaitWindow(kQueryCaption);
  ASSERT_TRUE(w);
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.WaitExit(), 0);
}

TEST(AddWindow, IsModalAndFreshFromItsDefinitionEveryTime) {
  Install install;
  App app(install);
  HWND q = app.WaitWindow(kQueryCaption);
  ASSERT_TRUE(q);
  ASSERT_TRUE(WaitEnabled(q));

  // The second round is what shows freshness: the first leaves text in every edit box, and the
  // next opening must find them all empty.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first opening" : "second opening");
    PostClick(Button(q, "添加联系人"));
    HWND a = app.WaitWindow(kAddCaption);
    ASSERT_TRUE(a);
    ASSERT_TRUE(Sync(a));
    EXPECT_TRUE(WaitEnabled(q, false)) << "the query window is disabled";
    // Modality therefore rests on the query window being disabled, not on an owner relation.
    EXPECT_EQ(GetWindow(a, GW_OWNER), nullptr) << "a modal window has no owner";
    // Empty boxes: whatever was typed the first time is gone.
    for (HWND h : Descendants(a)) {
      if (ClassOf(h) != "Edit") continue;
      EXPECT_EQ(TextOf(h), "");
      SetTextOf(h, "张三");
    }

    // A real click on the query window's about button does nothing while the add window is open.
    RECT about;
    // Screen coordinates, as the real click needs; a posted click would bypass the disabled state
    // that is being tested here.
    GetWindowRect(Button(q, "关于"), &about);
    XClick((about.left + about.right) / 2, (about.top + about.bottom) / 2);
    HWND edit = nullptr;
    for (HWND h : Descendants(a)) {
      if (!edit && ClassOf(h) == "Edit") edit = h;
    }
    // The order matters: once later real input has reached the add window, the click before it has
    // been dealt with too, and only then does the absence of a dialog mean anything.
    EXPECT_TRUE(FlushRealInput(edit)) << "the add window takes input after the click";
    Settle(a);
    EXPECT_FALSE(app.FindDialogShownOrPending()) << "the query window took a click while disabled";

    PostEscapeToFocus(a);
    WaitDestroyed(a);
    EXPECT_FALSE(IsWindow(a)) << "Esc closes the add window";
    Sync(q);
    EXPECT_TRUE(WaitEnabled(q)) << "the query window takes input again";
    EXPECT_TRUE(WaitForeground(q)) << "and is the active window again";
    EXPECT_TRUE(app.Running());
  }
  PostMessageW(q, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.WaitExit(), 0);
}

TEST(QueryWindow, EnterKeepsTheFocusAndTabMovesIt) {
  Install install;
  App app(install);
  HWND q = app.WaitWindow(kQueryCaption);
  ASSERT_TRUE(q);
  RECT r;
  GetWindowRect(q, &r);
  XClick(r.left + 300, r.top + 8);  // activate through the caption bar
  Sync(q);
  HWND start = FocusOf(q);
  ASSERT_EQ(ClassOf(start), "Edit") << "the name box has the focus";
  // Real keys arrive through the X server: wait for their effect.
  auto focusAfter = [&](const char* keys, HWND unlike) {
    XKey(keys);
    HWND f = FocusOf(q);
    // Polls until the focus leaves the given control. On a timeout the last focus seen is
    // returned, still equal to that control, so the caller's comparison fails.
    Eventually([&] { return (f = FocusOf(q)) != unlike; });
    return f;
  };
  // Keys are handled in order: a letter typed after Enter lands where the focus is once Enter is done.
  XKey("Return a");
  // Must come before the focus check: right after the keys are sent, an unmoved focus could just
  // mean that Enter had not arrived yet.
  EXPECT_TRUE(Eventually([&] { return TextOf(start) == "a"; })) << "the letter after Enter reaches the name box";
  EXPECT_EQ(FocusOf(q), start) << "Enter does not move the focus";
  const HWND next = focusAfter("Tab", start);
  EXPECT_NE(next, start) << "Tab does";
  EXPECT_EQ(focusAfter("shift+Tab", next), start) << "and Shift+Tab comes back";
  PostMessageW(q, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.WaitExit(), 0);
}

TEST(QueryWindow, AboutBoxShowsTheProgramsCreditTaskModal) {
  Install install;
  App app(install);
  HWND q = app.WaitWindow(kQueryCaption);
  ASSERT_TRUE(q);
  PostClick(Button(q, "关于"));
  const MessageBoxInfo box = AnswerMessageBox(app);
  EXPECT_EQ(box.caption, "关于");
  EXPECT_EQ(box.text, "雁书录 V1.0 由雁书录项目组编写\r\n\r\nyanshulu.example");
  EXPECT_FALSE(box.hasIcon);
  EXPECT_EQ(box.buttons, std::vector<std::string>{"确定"});
  EXPECT_TRUE(box.taskModal);
  ASSERT_TRUE(app.WaitNoDialog());
  Sync(q);
  // A task-modal box disables the thread's top-level windows while it is up, so the query window
  // has to be usable again afterwards.
  EXPECT_TRUE(WaitEnabled(q));
  PostMessageW(q, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.WaitExit(), 0);
}

TEST(Lifecycle, RunDirectoryIsTheWholeFolderEvenWhenATrailByteIs5C) {
  // "誠" is D5 5C in GBK: a byte-wise search for the last backslash would stop inside the program's own
  // name "誠.exe" and take "…\誠信通讯录\<D5>" for the run directory.
  Install install("誠信通讯录");
  // Guards the premise: without this byte pair in the path the test would pass without trying
  // anything.
  ASSERT_NE(install.Dir().find("\xD5\x5C"), std::string::npos);
  const std::string exe = install.Path("誠.exe");
  // Renamed within its folder before the start, so the program sees the 5C byte after the last
  // real separator of its own path.
  ASSERT_TRUE(MoveFileA(install.Exe().c_str(), exe.c_str()));
  App app(exe);
  HWND q = app.WaitWindow(kQueryCaption);
  ASSERT_TRUE(q) << "the skin library must be found in the run directory";
  // The start-up writes the skin library into the run directory.
  EXPECT_TRUE(FileExists(install.Path("SkinH_EL.dll")));
  PostMessageW(q, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.WaitExit(), 0);
}

TEST(QueryWindow, AuthorPageGoesToTheShellAndTheProgramGoesOn) {
  Install install;
  // The prefix's handler of https addresses, for this test: one that writes the address it gets to a file.
  const std::string got = install.Path("address.txt");
  // The shell puts the address in place of %1, and echo ends it with a line break, which the wait
  // below relies on.
  const std::string command = "C:\\windows\\system32\\cmd.exe /c echo %1>\"" + got + "\"";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "https\\shell\\open\\command", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  char old[1024] = {};
  // One byte is held back so that the zero-filled buffer stays terminated whatever is read.
  DWORD oldSize = sizeof(old) - 1;
  const bool hadOld = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(old), &oldSize) == 0;
  // The size of a REG_SZ value counts its terminating null, hence the + 1.
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                 static_cast<DWORD>(command.size() + 1));

  App app(install);
  HWND q = app.WaitWindow(kQueryCaption);
  ASSERT_TRUE(q);
  PostClick(Button(q, "作者网站"));
  std::string address;
  // Up to 200 looks, 50 ms apart. The file can exist before it is complete, so the line break, not
  // the file, marks the end.
  for (int t = 0; t < 10000 && address.find('\n') == std::string::npos; t += 50) {
    Sleep(50);
    address = ReadFileText(got);
  }
  while (!address.empty() && (address.back() == '\n' || address.back() == '\r' || address.back() == ' ')) address.pop_back();
  EXPECT_EQ(address, "https://yanshulu.example/");
  // Nothing was asked, and the program still takes commands.
  Settle(q);
  EXPECT_FALSE(app.FindDialogShownOrPending());
  // Answering a second command shows that the program did not hang or end after handing the
  // address over.
  PostClick(Button(q, "关于"));
  EXPECT_EQ(AnswerMessageBox(app).caption, "关于");
  PostMessageW(q, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.WaitExit(), 0);

  // The handler is shared by the whole prefix, so the earlier value is put back, or the default
  // value removed where there was none.
  if (hadOld) {
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(old), oldSize);
  } else {
    RegDeleteValueA(key, nullptr);
  }
  RegCloseKey(key);
}

std::wstring VersionValue(const std::vector<unsigned char>& block, const wchar_t* name) {
  wchar_t* value = nullptr;
  UINT len = 0;
  std::wstring path = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
  if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &len) || !value) return L"?";
  return std::wstring(value, len ? len - 1 : 0);
}

TEST(Program, CarriesItsIconAndVersionBlock) {
  Install install;
  const std::wstring exe = [&] {
    const std::string s = install.Exe();
    std::wstring w(s.size() * 2, L'\0');
    // Code page 936 yields at most one UTF-16 unit per byte, so the buffer is ample; it is then
    // cut to the count actually converted.
    w.resize(MultiByteToWideChar(936, 0, s.data(), static_cast<int>(s.size()), w.data(), static_cast<int>(w.size())));
    return w;
  }();
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  // The pointers queried below point into this buffer, so it must outlive them.
  std::vector<unsigned char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
  // High word major, low word minor: 0x00010000 is 1.0, and the zero LS half makes it 1.0.0.0.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  const std::wstring title = L"\x96C1\x4E66\x5F55 V1.0";  // 雁书录 V1.0
  EXPECT_EQ(VersionValue(block, L"FileVersion"), L"1.0.0.0");
  EXPECT_EQ(VersionValue(block, L"ProductVersion"), L"1.0.0.0");
  EXPECT_EQ(VersionValue(block, L"FileDescription"), title);
  EXPECT_EQ(VersionValue(block, L"ProductName"), title);
  EXPECT_EQ(VersionValue(block, L"Comments"), title);
  DWORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &len));
  ASSERT_EQ(len, 4u);
  // The language is the low word and the code page the high one, so the halves appear swapped
  // against the "080404b0" in the string path.
  EXPECT_EQ(*translation, 0x04B00804u);  // Chinese (PRC), Unicode

  // The icon group DEFAULT_ICON: one 32 x 32 image of 16 colours.
  HMODULE m = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_TRUE(m);
  HRSRC group = FindResourceW(m, L"DEFAULT_ICON", reinterpret_cast<LPCWSTR>(RT_GROUP_ICON));
  ASSERT_TRUE(group);
  const auto* dir = static_cast<const unsigned char*>(LockResource(LoadResource(m, group)));
  ASSERT_TRUE(dir);
  // The group starts with three little-endian words, the third being the image count; the first
  // entry begins at byte 6, which is why the count is asserted before the entry is read.
  const unsigned count = dir[4] | (dir[5] << 8);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(dir[6], 32);   // width
  EXPECT_EQ(dir[7], 32);   // height
  EXPECT_EQ(dir[8], 16);   // colours
  // Four bits per pixel agree with the 16 colours above, as 2^4 = 16.
  EXPECT_EQ(dir[12] | (dir[13] << 8), 4);  // bits per pixel
  // Comes last, because dir points into the mapped module.
  FreeLibrary(m);
}

}  // namespace
}  // namespace e2e
