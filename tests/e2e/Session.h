// A running program with its query window, and the add window opened from it, for the scenarios.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Layouts.h"

namespace e2e {

// Fields 1..10 and the box of each, the same names in both windows.
inline const char* const kBoxes[10] = {"编辑框2", "编辑框3", "编辑框4", "编辑框5", "编辑框6",
                                "编辑框7", "编辑框8", "编辑框9", "编辑框10", "编辑框1"};
using Fields = std::vector<std::string>;  // ten values, field 1 first

struct Session {
  Install install;
  App app;
  HWND query = nullptr;
  std::map<std::string, HWND> q;

  explicit Session(const std::string& folder = "") : Session(folder, [](const Install&) {}) {}
  // before changes the install before the program starts: a folder removed while it runs stays until the
  // program lets go of it (its watch on the record folder holds it open), as the system removes folders.
  template <typename Before>
  Session(const std::string& folder, const Before& before) : install(folder), app((before(install), install)) {
    query = app.WaitWindow(kQueryCaption);
    if (query) q = QueryControls(query);
  }

  MessageBoxInfo Search(const std::string& name) {
    SetTextOf(q.at("编辑框11"), name);
    PostClick(q.at("按钮3"));
    return AnswerMessageBoxIfAny(app, query);
  }
  Fields Shown() {
    Fields f;
    for (const char* box : kBoxes) f.push_back(TextOf(q.at(box)));
    return f;
  }
  MessageBoxInfo Delete() {
    PostClick(q.at("按钮2"));
    return AnswerMessageBox(app);
  }
  // Clicks 删除联系人 and answers its question with IDYES or IDNO: the question and the message after it
  // (an empty caption where none came).
  struct DeleteBoxes {
    MessageBoxInfo question;
    MessageBoxInfo message;
  };
  DeleteBoxes DeleteAnswering(int answer) {
    PostClick(q.at("按钮2"));
    DeleteBoxes boxes;
    boxes.question = AnswerQuestion(app, answer);
    boxes.message = AnswerMessageBoxIfAny(app, query);
    return boxes;
  }
  void WriteRecord(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(WriteFileText(install.RecordPath(name), bytes));
  }
};

// The XDG data folder of the programs the test starts, a fresh folder of the test's own: Wine makes its trash
// there. Wine creates the Trash folder itself but not the folders above it, so a missing folder gives no trash.
struct DataHome {
  std::string unixPath;
  std::string old;
  bool hadOld = false;
  explicit DataHome(bool create) : unixPath(std::string(YSL_E2E_WORK) + "/xdg-" + CurrentTestName()) {
    WorkDir();  // the folder it lies in
    RemoveTree(UnixToWindows(unixPath));
    if (create) CreateDirectoryA(UnixToWindows(unixPath).c_str(), nullptr);
    char value[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableA("XDG_DATA_HOME", value, MAX_PATH);
    hadOld = n > 0 && n < MAX_PATH;
    old = hadOld ? value : "";
    SetEnvironmentVariableA("XDG_DATA_HOME", unixPath.c_str());
  }
  ~DataHome() {
    SetEnvironmentVariableA("XDG_DATA_HOME", hadOld ? old.c_str() : nullptr);
    RemoveTree(UnixToWindows(unixPath));
  }
};

// The user's trash as Wine's shell finds it: $XDG_DATA_HOME/Trash for an absolute XDG_DATA_HOME, else
// ~/.local/share/Trash (WINEHOMEDIR holds the home folder). files\ holds the trashed files,
// info\ a NAME.trashinfo for each. The files that came while it was watched are removed again at its end.
struct Trash {
  std::string dir;  // through drive Z:
  std::set<std::string> before;

  Trash() : dir(Find()), before(Names()) {}
  ~Trash() {
    for (const std::string& name : Added()) {
      DeleteFileA(File(name).c_str());
      DeleteFileA(Info(name).c_str());
    }
  }
  Trash(const Trash&) = delete;
  Trash& operator=(const Trash&) = delete;

  static std::string Find() {
    char value[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableA("XDG_DATA_HOME", value, MAX_PATH);
    if (n > 0 && n < MAX_PATH && value[0] == '/') return UnixToWindows(std::string(value) + "/Trash");
    // \??\unix/home/user, or \??\Z:\home\user where drive Z: reaches it.
    const DWORD h = GetEnvironmentVariableA("WINEHOMEDIR", value, MAX_PATH);
    const std::string home(value, h < MAX_PATH ? h : 0), nt = "\\??\\", unix = nt + "unix";
    if (home.compare(0, unix.size(), unix) == 0) return UnixToWindows(home.substr(unix.size()) + "/.local/share/Trash");
    if (home.compare(0, nt.size(), nt) == 0) return home.substr(nt.size()) + "\\.local\\share\\Trash";
    return {};
  }
  std::string File(const std::string& name) const { return dir + "\\files\\" + name; }
  std::string Info(const std::string& name) const { return dir + "\\info\\" + name + ".trashinfo"; }
  // The names in files\ now.
  std::set<std::string> Names() const {
    const std::vector<std::string> names = MatchingFiles(dir + "\\files\\*");
    return {names.begin(), names.end()};
  }
  // The names that came since the start, in name order.
  std::vector<std::string> Added() const {
    std::vector<std::string> added;
    for (const std::string& name : Names()) {
      if (!before.count(name)) added.push_back(name);
    }
    return added;
  }
};

// A file another program holds open: shared for reading at most, so it can be neither renamed nor deleted.
struct Held {
  HANDLE h;
  explicit Held(const std::string& path, DWORD share = 0)
      : h(path.empty() ? INVALID_HANDLE_VALUE
                       : CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~Held() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
};

// The add window, opened from the query window.
struct AddForm {
  Session& s;
  HWND window = nullptr;
  std::map<std::string, HWND> c;

  explicit AddForm(Session& session) : s(session) {
    PostClick(s.q.at("按钮4"));
    window = s.app.WaitWindow(kAddCaption);
    if (window) c = AddControls(window);
  }
  void Fill(const Fields& f) {
    for (int i = 0; i < 10; ++i) SetTextOf(c.at(kBoxes[i]), f[i]);
  }
  // Chooses a photo through the open dialog.
  void ChoosePhoto(const std::string& path) {
    PostClick(c.at("按钮2"));
    HWND dialog = s.app.WaitDialog();
    ASSERT_TRUE(dialog);
    ConfirmFileDialog(dialog, path);
    ASSERT_TRUE(s.app.WaitNoDialog());
    Sync(window);
  }
  MessageBoxInfo Create() {
    PostClick(c.at("按钮1"));
    return AnswerMessageBox(s.app);
  }
  void Close() {
    PostMessageW(window, WM_CLOSE, 0, 0);
    WaitDestroyed(window);
    Sync(s.query);
  }
};

// Within a few levels per channel: JPEG is lossy even at its best quality.
inline bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// A pixel of a control's client area on screen, once it shows the expected colour (repaints come
// when the program is idle) or after three seconds.
inline COLORREF PixelIn(HWND h, int x, int y, COLORREF expected, int tolerance = 0) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  COLORREF c = ScreenPixel(p.x, p.y);
  for (int t = 0; t < 3000 && !Near(c, expected, tolerance); t += 20) {
    Sleep(20);
    c = ScreenPixel(p.x, p.y);
  }
  return c;
}
#define EXPECT_PIXEL(h, x, y, colour) EXPECT_EQ(PixelIn(h, x, y, colour), colour)

}  // namespace e2e
