// The skin step at start-up: the library file written once and hidden, a library present used as it is,
// the runtime-error stops (no library, a missing function, a callee that unbalances the stack), the call
// made while the start-up window is still hidden, nothing called by the add window, and the skins' look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Layouts.h"

namespace e2e {
namespace {

const char kLibraryFile[] = "SkinH_EL.dll";
const char kRuntimeErrorCaption[] = "错误";
const char kNoAttachResText[] =
    "运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件“SkinH_EL.dll”中的输出命令“SkinH_AttachRes”\r\n";
const char kNoSetAeroText[] =
    "运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件“SkinH_EL.dll”中的输出命令“SkinH_SetAero”\r\n";
const char kStackErrorText[] = "运行时出错!\r\n\r\n错误代码：6\r\n\r\n错误信息：调用DLL命令后发现堆栈错误\r\n";

std::string SkinLib(const std::string& name) { return UnixToWindows(YSL_SKINLIB_DIR) + "\\" + name + ".dll"; }
std::string ProductLibrary() { return UnixToWindows(YSL_SKIN_LIBRARY_FILE); }
std::string SkinFile(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "\\skin%02d.she", n);
  return UnixToWindows(YSL_SKIN_DIR) + name;
}

// A Unix python3 that Wine can start: the versioned file itself (Wine does not start it through the
// python3 symlink).
std::string UnixPython() {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA("Z:\\usr\\bin\\python3.*", &found);
  std::string best;
  if (h == INVALID_HANDLE_VALUE) return best;
  do {
    const std::string name = found.cFileName;
    if (name.size() > 8 && name.find_first_not_of("0123456789", 8) == std::string::npos &&
        !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
      best = "Z:\\usr\\bin\\" + name;
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return best;
}

// The DOS attributes Wine stores for a file (its GetFileAttributes always adds the archive bit), read
// by a Unix python3 from the file's extended attribute user.DOSATTRIB.
std::string StoredAttributes(const Install& install, const std::string& file) {
  const std::string unixDir = std::string(YSL_E2E_WORK) + "/" + CurrentTestName();
  WriteFileText(install.Path("attributes.py"),
                "import os, sys\n"
                "value = os.getxattr(sys.argv[1], 'user.DOSATTRIB').rstrip(b'\\0').decode()\n"
                "with open(sys.argv[2] + '.part', 'w') as f:\n"
                "    f.write(value)\n"
                "os.rename(sys.argv[2] + '.part', sys.argv[2])\n");
  const std::string python = UnixPython();
  if (python.empty()) return "no python3";
  std::string cmd = python + " " + unixDir + "/attributes.py " + unixDir + "/" + file + " " + unixDir +
                    "/attributes.txt";
  STARTUPINFOA si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return "?";
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Wine's handle of a Unix process is signalled before the process has finished: wait for its answer.
  std::string text;
  for (int t = 0; t < 10000 && text.empty(); t += 50) {
    Sleep(50);
    text = ReadFileText(install.Path("attributes.txt"));
  }
  DeleteFileA(install.Path("attributes.txt").c_str());
  DeleteFileA(install.Path("attributes.py").c_str());
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Runs a start that must stop: watches that the start-up window never becomes visible, reads the box.
struct Stop {
  MessageBoxInfo box;
  long exitCode = 0;
  bool queryWindowSeen = false;
  bool queryWindowExisted = false;  // hidden, while the box was up
};
Stop RunToStop(const Install& install) {
  Stop s;
  App app(install);
  for (int t = 0; t < 15000 && app.Running(); t += 10) {
    if (app.FindWindowByCaption(kQueryCaption)) s.queryWindowSeen = true;
    if (app.FindDialog()) {
      HWND hidden = FindWindowA(nullptr, kQueryCaption);
      s.queryWindowExisted = hidden && !IsWindowVisible(hidden);
      s.box = AnswerMessageBox(app);
      break;
    }
    Sleep(10);
  }
  s.exitCode = app.WaitExit();
  return s;
}

void CloseAndWait(HWND window) {
  PostMessageA(window, WM_CLOSE, 0, 0);
  WaitDestroyed(window);
}

struct TextSearch {
  const std::string* text;
  HWND found;
};
BOOL CALLBACK MatchButtonText(HWND h, LPARAM lp) {
  auto* a = reinterpret_cast<TextSearch*>(lp);
  if (ClassOf(h) == "Button" && TextOf(h) == *a->text) {
    a->found = h;
    return FALSE;
  }
  return TRUE;
}
HWND ChildWithText(HWND parent, const std::string& text) {
  TextSearch search{&text, nullptr};
  EnumChildWindows(parent, MatchButtonText, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Every control of a window: class, caption, rectangle in its parent, visible and enabled states, style.
BOOL CALLBACK AddLayoutRow(HWND h, LPARAM lp) {
  const RECT r = RectInParent(h);
  char row[256];
  std::snprintf(row, sizeof row, "%s [%s] %ld,%ld %ldx%ld vis=%d en=%d style=%08lx", ClassOf(h).c_str(),
                TextOf(h).c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top, IsWindowVisible(h) ? 1 : 0,
                IsWindowEnabled(h) ? 1 : 0, static_cast<unsigned long>(GetWindowLongA(h, GWL_STYLE)));
  reinterpret_cast<std::vector<std::string>*>(lp)->push_back(row);
  return TRUE;
}
std::vector<std::string> Layout(HWND window) {
  std::vector<std::string> rows;
  const RECT w = RectInParent(window);
  rows.push_back("window " + std::to_string(w.right - w.left) + "x" + std::to_string(w.bottom - w.top));
  EnumChildWindows(window, AddLayoutRow, reinterpret_cast<LPARAM>(&rows));
  return rows;
}

COLORREF ClientPixel(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return ScreenPixel(p.x, p.y);
}

// The pixel once it shows the expected colour, or as it is after three seconds: the first paint of a
// window reaches the screen at the program's pace.
COLORREF SettledPixel(HWND window, int x, int y, COLORREF expected) {
  COLORREF c = CLR_INVALID;
  Eventually([&] { return (c = ClientPixel(window, x, y)) == expected; }, 3000);
  return c;
}

COLORREF SkinBackground(int n) {
  // Colour 0 of a version-1 skin: after the 16-byte header, the name, and the colour count.
  const Bytes b = FileBytes(SkinFile(n));
  if (b.size() < 18 || b.size() < static_cast<size_t>(18 + b[16] + 3)) return CLR_INVALID;
  const size_t at = 18 + b[16];
  return RGB(b[at], b[at + 1], b[at + 2]);
}

TEST(SkinSetup, FirstStartWritesTheLibraryHiddenAndEqualToTheCarriedImage) {
  Install install;
  const std::string library = install.Path(kLibraryFile);
  DeleteFileA(library.c_str());
  App app(install);
  HWND query = app.WaitWindow(kQueryCaption);
  ASSERT_NE(query, nullptr);
  const Bytes written = FileBytes(library);
  const Bytes carried = FileBytes(ProductLibrary());
  ASSERT_FALSE(carried.empty());
  EXPECT_EQ(written.size(), carried.size());
  EXPECT_TRUE(written == carried) << "the written library differs from the built one";
  EXPECT_EQ(StoredAttributes(install, kLibraryFile), "0x2") << "hidden alone";
  const DWORD attributes = GetFileAttributesA(library.c_str());
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY));
  CloseAndWait(query);
  EXPECT_EQ(app.WaitExit(), 0);

  // Deleted after the run (a loaded library cannot be deleted): the next start writes it again.
  SetFileAttributesA(library.c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(DeleteFileA(library.c_str()));
  App again(install);
  HWND second = again.WaitWindow(kQueryCaption);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(FileBytes(library) == carried);
  CloseAndWait(second);
  EXPECT_EQ(again.WaitExit(), 0);
}

// A library file shorter than the carried image and equal to its beginning: what a crash, a power loss or a
// full disk leaves of the first start's write.
TEST(SkinSetup, AnUnfinishedWriteOfTheLibraryIsWrittenAnew) {
  Install install;
  const std::string library = install.Path(kLibraryFile);
  const Bytes carried = FileBytes(ProductLibrary());
  ASSERT_GT(carried.size(), 49152u);
  ASSERT_TRUE(WriteFileBytes(library, Bytes(carried.begin(), carried.begin() + 49152)));
  ASSERT_TRUE(SetFileAttributesA(library.c_str(), FILE_ATTRIBUTE_HIDDEN));
  App app(install);
  HWND query = app.WaitWindow(kQueryCaption);
  ASSERT_NE(query, nullptr);
  EXPECT_TRUE(FileBytes(library) == carried);
  EXPECT_EQ(StoredAttributes(install, kLibraryFile), "0x2") << "hidden alone";
  CloseAndWait(query);
  EXPECT_EQ(app.WaitExit(), 0);
}

// The installation on a small tmpfs of its own, so that the disk can be filled and emptied again.
class SmallDisk {
 public:
  SmallDisk() : unixDir_(std::string(YSL_E2E_WORK) + "/" + CurrentTestName() + "-disk") {
    RunShell("umount '" + unixDir_ + "' 2>/dev/null; mkdir -p '" + unixDir_ + "'");
    mounted_ = RunShell("mount -t tmpfs -o size=4m tmpfs '" + unixDir_ + "'");
  }
  ~SmallDisk() {
    if (mounted_) RunShell("umount -l '" + unixDir_ + "'");
  }
  bool Mounted() const { return mounted_; }
  std::string Folder() const { return CurrentTestName() + "-disk\\inst"; }  // for Install, under the work folder
  // Fills the disk up to `room` kilobytes.
  bool LeaveRoom(int room) {
    return RunShell("rm -f '" + unixDir_ + "/filler'; avail=$(df -k --output=avail '" + unixDir_ +
                    "' | tail -1); dd if=/dev/zero of='" + unixDir_ + "/filler' bs=1k count=$((avail - " +
                    std::to_string(room) + ")) 2>/dev/null");
  }
  bool FreeRoom() { return RunShell("rm -f '" + unixDir_ + "/filler'"); }

 private:
  std::string unixDir_;
  bool mounted_ = false;
};

TEST(SkinSetup, AFullDiskLeavesNoLibraryBehindAndTheNextStartWritesIt) {
  SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "this machine does not let the test mount a tmpfs (root is needed)";
  Install install(disk.Folder());
  const std::string library = install.Path(kLibraryFile);
  DeleteFileA(library.c_str());
  const Bytes carried = FileBytes(ProductLibrary());
  ASSERT_TRUE(disk.LeaveRoom(48));  // half the library fits

  const Stop s = RunToStop(install);
  EXPECT_EQ(s.box.text, kNoAttachResText);
  EXPECT_EQ(s.exitCode, -1);
  EXPECT_FALSE(FileExists(library)) << "the cut write was deleted";

  ASSERT_TRUE(disk.FreeRoom());
  App app(install);
  HWND query = app.WaitWindow(kQueryCaption);
  ASSERT_NE(query, nullptr) << "the next start, with room again, works";
  EXPECT_TRUE(FileBytes(library) == carried);
  CloseAndWait(query);
  EXPECT_EQ(app.WaitExit(), 0);
}

TEST(SkinSetup, PresentLibraryIsUsedUntouchedCalledWhileHiddenAndNeverByTheAddWindow) {
  Install install;
  const std::string library = install.Path(kLibraryFile);
  ASSERT_TRUE(CopyFileA(SkinLib("skinlib_recorder").c_str(), library.c_str(), FALSE));
  const Bytes before = FileBytes(library);
  const DWORD attributesBefore = GetFileAttributesA(library.c_str());
  {
    App app(install);
    HWND query = app.WaitWindow(kQueryCaption);
    ASSERT_NE(query, nullptr);
    const std::vector<std::string> calls = Lines(ReadFileText(install.Path("skincalls.txt")));
    const std::string skinSize = std::to_string(FileBytes(SkinFile(11)).size());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "AttachRes visible=0 data=set size=" + skinSize + " magic=.SHE text=[] ints=0,0,0");
    EXPECT_EQ(calls[1], "SetAero visible=0 value=1");

    // The add window, opened and closed three times, calls nothing of the library.
    HWND add = ChildWithText(query, "添加联系人");
    ASSERT_NE(add, nullptr);
    for (int i = 0; i < 3; ++i) {
      PostClick(add);
      HWND addWindow = app.WaitWindow(kAddCaption);
      ASSERT_NE(addWindow, nullptr) << i;
      CloseAndWait(addWindow);
      ASSERT_NE(app.WaitWindow(kQueryCaption), nullptr);
    }
    EXPECT_EQ(Lines(ReadFileText(install.Path("skincalls.txt"))).size(), 2u);
    CloseAndWait(query);
    EXPECT_EQ(app.WaitExit(), 0);
  }
  // Both handles released at the normal end; the file itself was never touched.
  const std::vector<std::string> calls = Lines(ReadFileText(install.Path("skincalls.txt")));
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2], "Released");
  EXPECT_TRUE(FileBytes(library) == before);
  EXPECT_EQ(GetFileAttributesA(library.c_str()), attributesBefore);
  EXPECT_FALSE(GetFileAttributesA(library.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(SkinSetup, FolderNamedLikeTheLibraryStopsBeforeTheWindowIsShown) {
  Install install;
  const std::string folder = install.Path(kLibraryFile);
  DeleteFileA(folder.c_str());
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const Stop s = RunToStop(install);
  EXPECT_EQ(s.box.caption, kRuntimeErrorCaption);
  EXPECT_EQ(s.box.text, kNoAttachResText);
  EXPECT_TRUE(s.box.hasIcon);
  EXPECT_EQ(s.box.buttons, std::vector<std::string>{"确定"});
  EXPECT_EQ(s.exitCode, -1);
  EXPECT_FALSE(s.queryWindowSeen);
  EXPECT_TRUE(s.queryWindowExisted) << "the box comes while the start-up window is built and still hidden";
  EXPECT_TRUE(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY) << "the folder is left alone";
}

TEST(SkinSetup, LibraryWithoutAFunctionStops) {
  struct Case {
    const char* library;
    const char* text;
  };
  const Case cases[] = {
      {"skinlib_no_attach", kNoAttachResText},
      {"skinlib_no_aero", kNoSetAeroText},
  };
  for (const Case& c : cases) {
    Install install(CurrentTestName() + "." + c.library);
    ASSERT_TRUE(CopyFileA(SkinLib(c.library).c_str(), install.Path(kLibraryFile).c_str(), FALSE));
    const Stop s = RunToStop(install);
    EXPECT_EQ(s.box.caption, kRuntimeErrorCaption) << c.library;
    EXPECT_EQ(s.box.text, c.text) << c.library;
    EXPECT_EQ(s.exitCode, -1) << c.library;
    EXPECT_FALSE(s.queryWindowSeen) << c.library;
  }
}

TEST(SkinSetup, CalleeRemovingTooFewOrTooManyBytesStopsWithCode6) {
#if defined(__x86_64__)
  GTEST_SKIP() << "64-bit code has one calling convention, in which the caller removes the arguments";
#endif
  const char* const libraries[] = {
      "skinlib_stack_too_few",       // SkinH_AttachRes removes 20 of its 24 bytes
      "skinlib_stack_too_many",      // SkinH_AttachRes removes 28
      "skinlib_stack_aero_too_few",  // SkinH_SetAero removes none of its 4
      "skinlib_stack_aero_too_many", // SkinH_SetAero removes 8
  };
  for (const char* library : libraries) {
    Install install(CurrentTestName() + "." + library);
    ASSERT_TRUE(CopyFileA(SkinLib(library).c_str(), install.Path(kLibraryFile).c_str(), FALSE));
    const Stop s = RunToStop(install);
    EXPECT_EQ(s.box.caption, kRuntimeErrorCaption) << library;
    EXPECT_EQ(s.box.text, kStackErrorText) << library;
    EXPECT_TRUE(s.box.hasIcon) << library;
    EXPECT_EQ(s.exitCode, -1) << library;
    EXPECT_FALSE(s.queryWindowSeen) << library;
  }
}

// One run of the program with a given library: both windows' layouts, pixels and screenshots.
struct Look {
  std::vector<std::string> queryLayout, addLayout;
  COLORREF queryBackground = CLR_INVALID, addBackground = CLR_INVALID;
};
Look RunAndShoot(const std::string& tag, const std::string& libraryPath, int testSkin, COLORREF background) {
  Look look;
  Install install(CurrentTestName() + "." + tag);
  const std::string library = install.Path(kLibraryFile);
  if (!libraryPath.empty()) {
    EXPECT_TRUE(CopyFileA(libraryPath.c_str(), library.c_str(), FALSE)) << tag;
  }
  if (testSkin) {
    EXPECT_TRUE(CopyFileA(SkinFile(testSkin).c_str(), install.Path("testskin.she").c_str(), FALSE)) << tag;
  }
  App app(install);
  HWND query = app.WaitWindow(kQueryCaption);
  if (!query) {
    ADD_FAILURE() << tag << ": no window";
    return look;
  }
  look.queryBackground = SettledPixel(query, 3, 3, background);
  Painted(query);
  look.queryLayout = Layout(query);
  SaveScreenshot("skin-" + tag + "-query");
  PostClick(ChildWithText(query, "添加联系人"));
  if (HWND add = app.WaitWindow(kAddCaption)) {
    look.addBackground = SettledPixel(add, 3, 588, background);  // below the large frame, left of nothing
    Painted(add);
    look.addLayout = Layout(add);
    SaveScreenshot("skin-" + tag + "-add");
    CloseAndWait(add);
  } else {
    ADD_FAILURE() << tag << ": no add window";
  }
  CloseAndWait(query);
  EXPECT_EQ(app.WaitExit(), 0) << tag;
  return look;
}

TEST(SkinLook, SkinsChangeTheLookAndMoveNothing) {
  // The recorder draws nothing: the system's own drawing is the reference.
  const Look plain = RunAndShoot("none", SkinLib("skinlib_recorder"), 0, GetSysColor(COLOR_BTNFACE));
  const Look eleven = RunAndShoot("11", "", 0, SkinBackground(11));  // the product as it starts
  const Look six = RunAndShoot("06", SkinLib("skinlib_fileskin"), 6, SkinBackground(6));
  const Look nineteen = RunAndShoot("19", SkinLib("skinlib_fileskin"), 19, SkinBackground(19));

  ASSERT_FALSE(plain.queryLayout.empty());
  ASSERT_FALSE(plain.addLayout.empty());
  for (const Look* l : {&eleven, &six, &nineteen}) {
    EXPECT_EQ(l->queryLayout, plain.queryLayout);
    EXPECT_EQ(l->addLayout, plain.addLayout);
  }
  EXPECT_EQ(plain.queryBackground, GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(eleven.queryBackground, SkinBackground(11));
  EXPECT_EQ(six.queryBackground, SkinBackground(6));
  EXPECT_EQ(nineteen.queryBackground, SkinBackground(19));
  EXPECT_EQ(eleven.addBackground, SkinBackground(11));
  EXPECT_EQ(six.addBackground, SkinBackground(6));
  EXPECT_NE(SkinBackground(6), SkinBackground(11));
  EXPECT_NE(SkinBackground(19), SkinBackground(11));
}

TEST(SkinLook, DamagedSkinLeavesTheSystemDrawing) {
  Install install;
  ASSERT_TRUE(CopyFileA(SkinLib("skinlib_fileskin").c_str(), install.Path(kLibraryFile).c_str(), FALSE));
  Bytes damaged = FileBytes(SkinFile(6));
  ASSERT_GT(damaged.size(), 40u);
  damaged[40] ^= 0x5A;
  ASSERT_TRUE(WriteFileBytes(install.Path("testskin.she"), damaged));
  App app(install);
  HWND query = app.WaitWindow(kQueryCaption);
  ASSERT_NE(query, nullptr);
  ASSERT_TRUE(Painted(query));  // whatever the skin would paint is on the screen now
  EXPECT_EQ(SettledPixel(query, 3, 3, GetSysColor(COLOR_BTNFACE)), GetSysColor(COLOR_BTNFACE));
  CloseAndWait(query);
  EXPECT_EQ(app.WaitExit(), 0);
}

// Moves the real X pointer (xdotool), through the shell: Wine signals a Unix process's handle early, and the
// shell's status file tells when xdotool has finished.
void PointerTo(int x, int y) {
  EXPECT_TRUE(RunShell("/usr/bin/xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)));
}

// The hot button of skin 11 with the aero glow on (as the program sets it) and off: the ring inside the
// outline takes the glow colour only with aero on; the face changes under the mouse either way.
TEST(SkinLook, HotButtonGlowsOnlyWithAero) {
  struct Sample {
    COLORREF cold, hot, ring, away;
  };
  auto run = [](const char* tag, bool aeroOff) {
    Sample s{};
    Install install(CurrentTestName() + "." + tag);
    EXPECT_TRUE(CopyFileA(SkinLib("skinlib_fileskin").c_str(), install.Path(kLibraryFile).c_str(), FALSE));
    EXPECT_TRUE(CopyFileA(SkinFile(11).c_str(), install.Path("testskin.she").c_str(), FALSE));
    if (aeroOff) {
      EXPECT_TRUE(WriteFileText(install.Path("testaero0"), "")) << tag;
    }
    App app(install);
    HWND query = app.WaitWindow(kQueryCaption);
    if (!query) {
      ADD_FAILURE() << tag << ": no window";
      return s;
    }
    HWND search = ChildWithText(query, "搜索");
    RECT r;
    GetWindowRect(search, &r);
    const int midY = (r.top + r.bottom) / 2;
    PointerTo(r.left - 30, r.bottom + 30);
    // The pointer's way here is handled once a later click and keys have reached the name box; what it
    // left to paint is painted then.
    EXPECT_TRUE(FlushRealInput(QueryControls(query).at("编辑框11"))) << tag;
    Painted(query);
    s.cold = ScreenPixel(r.left + 12, r.top + 6);
    // The hot face and its ring come in one paint once the button has seen the mouse.
    PointerTo((r.left + r.right) / 2, midY);
    Eventually([&] { return (s.hot = ScreenPixel(r.left + 12, r.top + 6)) != s.cold; }, 3000);
    Sync(search);  // that paint has ended: the thread answers only between messages
    s.ring = ScreenPixel(r.left + 2, midY);
    SaveScreenshot(std::string("skin-11-hot-") + tag);
    PointerTo(r.left - 30, r.bottom + 30);
    Eventually([&] { return (s.away = ScreenPixel(r.left + 12, r.top + 6)) == s.cold; }, 3000);
    CloseAndWait(query);
    EXPECT_EQ(app.WaitExit(), 0) << tag;
    return s;
  };
  const Sample on = run("aero", false);
  const Sample off = run("noaero", true);
  EXPECT_NE(on.cold, on.hot);
  EXPECT_EQ(on.cold, on.away) << "the face goes back when the mouse leaves";
  EXPECT_NE(off.cold, off.hot);
  EXPECT_EQ(on.cold, off.cold);
  EXPECT_NE(on.ring, off.ring) << "the glow ring shows only with aero on";
}

}  // namespace
}  // namespace e2e
