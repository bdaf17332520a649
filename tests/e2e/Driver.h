// The end-to-end driver: starts the real program in a fresh copy of its installation under Wine,
// finds its windows, reads and works its controls, message boxes and file dialogs, and reads its exit code.
// Texts are GBK, as the program's own.
#pragma once

#include <windows.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2e {

using Bytes = std::vector<unsigned char>;

// Wine maps the Unix file system to drive Z:.
std::string UnixToWindows(const std::string& unixPath);

// A fresh copy of the installation (the program and its two data folders) in its own folder.
class Install {
 public:
  // folder: a name for the copy under the test work folder; defaults to the running test's name.
  explicit Install(const std::string& folder = "");
  const std::string& Dir() const { return dir_; }
  std::string Exe() const { return dir_ + "\\yanshulu.exe"; }
  std::string Path(const std::string& relative) const { return dir_ + "\\" + relative; }
  std::string RecordPath(const std::string& name) const { return Path("data\\联系人资料\\" + name + ".ini"); }
  std::string PhotoPath(const std::string& name) const { return Path("data\\联系人相片\\" + name + ".jpg"); }

 private:
  std::string dir_;
};

// The folder the tests write their files to, and the folder screenshots go to.
std::string WorkDir();
std::string ScreenshotDir();

std::wstring ToWide(const std::string& gbk);  // code page 936

// Files (GBK paths; the W forms for names GBK lacks).
bool WriteFileBytes(const std::string& path, const Bytes& bytes);
bool WriteFileText(const std::string& path, const std::string& text);
bool ReadFileBytes(const std::string& path, Bytes& out);
Bytes FileBytes(const std::string& path);  // empty when missing
std::string ReadFileText(const std::string& path);  // empty when missing
bool FileExists(const std::string& path);
// The names a FindFirstFile pattern matches ("…\\*" for a folder's), in name order, without "." and "..".
std::vector<std::string> MatchingFiles(const std::string& pattern);
std::vector<std::wstring> MatchingFilesW(const std::wstring& pattern);
Bytes FileBytesW(const std::wstring& path);  // empty when missing
bool FileExistsW(const std::wstring& path);
bool RemoveTree(const std::string& path);
Bytes ToBytes(const std::string& text);
// A 24-bit bottom-up BMP file whose pixel (x, y) has colour(x, y).
Bytes MakeBmp(int width, int height, const std::function<COLORREF(int x, int y)>& colour);
// The test data folder of the sources (tests/data), as a Windows path.
std::string TestDataPath(const std::string& relative);

// The running program.
class App {
 public:
  // Starts the executable with its folder as the working directory; args are ignored by the program.
  explicit App(const std::string& exe, const std::string& args = "");
  explicit App(const Install& install) : App(install.Exe()) {}
  ~App();  // ends the program if it still runs
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  bool Started() const { return process_ != nullptr; }
  DWORD Pid() const { return pid_; }
  bool Running() const;

  // A visible top-level window of the program with exactly this caption (GBK, or as the window shows it).
  HWND WaitWindow(const std::string& caption, int timeoutMs = 15000) const;
  HWND WaitWindow(const std::wstring& caption, int timeoutMs = 15000) const;
  HWND FindWindowByCaption(const std::string& caption) const;
  HWND FindWindowByCaption(const std::wstring& caption) const;
  // A visible dialog of the program (#32770: a message box or a file dialog).
  HWND WaitDialog(int timeoutMs = 8000) const;
  // A visible top-level window of this process with that window class.
  HWND FindWindowOfClass(const wchar_t* cls) const;
  HWND FindDialog() const;
  // A dialog of the program that is shown or about to be: a modal box exists, hidden, until its loop first
  // finds its queue empty.
  HWND FindDialogShownOrPending() const;
  // A shown menu of the program (the system menu, a pop-up menu).
  HWND FindMenu() const { return FindWindowOfClass(L"#32768"); }
  // Waits until the program shows no dialog.
  bool WaitNoDialog(int timeoutMs = 8000) const;
  // Exit code, or INT_MIN when the program still runs after the timeout.
  long WaitExit(int timeoutMs = 15000);
  // Ends the program at once, as a crash or a power loss would.
  void Kill();

 private:
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

// A message box as the user sees it.
struct MessageBoxInfo {
  std::string caption;
  std::string text;
  std::wstring wideText;  // the text as the box shows it, also characters GBK cannot hold
  bool hasIcon = false;
  std::vector<std::string> buttons;  // captions, in id order
  bool taskModal = false;            // the program's top-level windows were disabled while it was shown
};
MessageBoxInfo ReadMessageBox(HWND box);
// Waits for the program's message box, reads it and presses its OK button; empty caption when none came.
MessageBoxInfo AnswerMessageBox(const App& app, int timeoutMs = 8000);
// The same for a question (Yes and No): presses the button of the answer, IDYES or IDNO. It returns once the
// box is gone and the program has done what the answer started (see Settle): checks may follow at once.
MessageBoxInfo AnswerQuestion(const App& app, int answer, int timeoutMs = 8000);
// For an action already posted to the window (a click) that may or may not end in a message box: waits until
// the program has handled it (Settle), then answers the box it opened; an empty caption when it opened none.
MessageBoxInfo AnswerMessageBoxIfAny(const App& app, HWND window);

// Controls.
std::string ClassOf(HWND h);
std::string TextOf(HWND h);
void SetTextOf(HWND h, const std::string& text);
std::wstring WideTextOf(HWND h);
void SetWideTextOf(HWND h, const std::wstring& text);
// Puts the text on the clipboard, as a user's copy in another program would.
bool PutOnClipboard(const std::wstring& text);
// Runs a Unix command line through the shell (dash) and waits for it; true when it exits with 0.
bool RunShell(const std::string& command, int timeoutMs = 30000);
void PostClick(HWND button);
void PressDialogButton(HWND dialog, int id);
// Rectangle of a window relative to its parent's client area (for a top-level window: the screen).
RECT RectInParent(HWND h);
std::vector<HWND> ChildrenInZOrder(HWND parent);  // top first
// Whether the condition holds now or comes to hold within the timeout: the program reacts to what the
// driver does on its own thread, at its own pace.
bool Eventually(const std::function<bool()>& holds, int timeoutMs = 5000);
// Waits until the window takes input (or refuses it), or is the active window.
bool WaitEnabled(HWND h, bool enabled = true, int timeoutMs = 5000);
bool WaitForeground(HWND h, int timeoutMs = 5000);
// Waits until the window has been destroyed or hidden; false when it is still shown after the timeout.
bool WaitGone(HWND h, int timeoutMs = 5000);
// Waits until the window has been destroyed.
bool WaitDestroyed(HWND h, int timeoutMs = 5000);
// Waits until the program's thread has handled the messages sent to it so far. A posted click or a real
// key may still be queued (sent messages overtake them): wait for its effect, or Settle.
bool Sync(HWND h, int timeoutMs = 5000);
// Waits until the thread of the window has handled every message posted to it before the call: a posted
// click has run to its end, or to a modal loop it opened (a box then exists; FindDialogShownOrPending). The
// sign is a message posted behind them whose effect can be read back: the modified flag of an edit control
// of that thread that takes no typing. Real input (xdotool) is no posted message and may come later: wait
// for the effect of a later real key instead.
bool Settle(HWND window, int timeoutMs = 10000);
// Settles the window's thread, then has it paint whatever of the window and its children waits for a paint
// (WM_PAINT comes only once a queue is empty): the screen then shows what the program draws.
bool Painted(HWND window);

// The file dialog's name box (Wine: ComboBoxEx32 1148 -> ComboBox -> Edit) and its proposed name.
HWND FileDialogNameBox(HWND dialog);
// Puts a full path into the file dialog and confirms it.
void ConfirmFileDialog(HWND dialog, const std::string& path);

// A window's controls by their names, matched from an expected layout: for each parent (by name,
// "" = the window), the names of its children in stacking order, top first.
struct Expected {
  const char* name;
  const char* parent;  // "" for the window
};
std::map<std::string, HWND> NameControls(HWND window, const std::vector<Expected>& layout);

// The screen (the virtual desktop) as pixels.
COLORREF ScreenPixel(int x, int y);
// The screen pixels of a control's client area, top row first (0x00RRGGBB).
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned> rgb;
  bool Has(COLORREF c) const;  // some pixel has exactly this colour
};
Pixels CaptureClient(HWND h);
// The same once the screen has settled: the window painted (Painted), then two captures a moment apart
// alike. A paint reaches the screen at the program's pace, one part before another, and a window that
// moves leaves its old pixels for a while.
Pixels CaptureClientSettled(HWND h, int timeoutMs = 5000);
// Saves the screen as a BMP file under ScreenshotDir(); returns its path.
std::string SaveScreenshot(const std::string& name);

// Presses keys for real through the X server (xdotool), e.g. "Escape", "Tab", "shift+Tab", "a b Return".
bool XKey(const std::string& keys, int delayMs = 30);  // delayMs between keys
bool XClick(int screenX, int screenY);
bool XMove(int screenX, int screenY);  // the pointer only, no button
bool XDoubleClick(int screenX, int screenY);
bool XDrag(int screenX, int screenY, int dx, int dy);  // left button held
bool XRightClick(int screenX, int screenY);
bool XWheel(int screenX, int screenY, int notches);  // notches > 0 turn it down (towards the user)
// Real input is handled in the order it was given: clicks into the edit box, types a digit at its end and
// takes it back, waiting for each to show. Every real key and click before it has then been handled, up to a
// modal loop it opened, which would have taken them instead; false when they did not show.
bool FlushRealInput(HWND edit);
// Opens a menu of the program with real input (open), waits until it shows, presses the item's access key
// and waits until the menu has closed; false when no menu came or it stayed open.
bool ChooseMenuItem(const App& app, const std::function<void()>& open, const std::string& key);

std::string CurrentTestName();

}  // namespace e2e
