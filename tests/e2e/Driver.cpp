// The end-to-end driver's operations over Win32, from a process of its own in the program's Wine prefix.
#include "tests/e2e/Driver.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace e2e {

// The first call measures and the second fills. The length is passed explicitly, so no terminating
// zero is counted or stored. Empty text returns early because the conversion treats a length of
// zero as an error. Code page 936 is named outright, so the result does not depend on the system's
// ANSI code page.
std::wstring ToWide(const std::string& gbk) {
  if (gbk.empty()) return {};
  const int n = MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), w.data(), n);
  return w;
}

namespace {

constexpr int kPollMs = 20;

// The reverse of ToWide. A character that GBK lacks comes back as a substitute, so checks on such
// text must compare the wide string instead.
std::string ToGbk(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(936, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(936, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// An already existing target folder is accepted, since the result of creating it is not looked at;
// if the folder could not be made, the copies into it fail and give false.
bool CopyTree(const std::wstring& from, const std::wstring& to) {
  CreateDirectoryW(to.c_str(), nullptr);
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    const std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The call stands before "&& ok": the other way round, one failure would short-circuit and
      // the rest of the tree would not be copied.
      ok = CopyTree(from + L"\\" + name, to + L"\\" + name) && ok;
    } else {
      ok = CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) && ok;
    }
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  return ok;
}

// Single deletions are not checked one by one: whatever could not be deleted keeps its folder from
// being empty, so the final RemoveDirectoryW fails and tells.
bool RemoveTreeW(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = dir + L"\\" + name;
      // A read-only file cannot be deleted, so the attributes are reset first.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTreeW(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &fd));
    FindClose(find);
  }
  SetFileAttributesW(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
  // A folder that is not there counts as removed, so callers can clear a place without asking
  // whether it exists.
  return RemoveDirectoryW(dir.c_str()) || GetFileAttributesW(dir.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// Input and result of one EnumWindows pass. A caption, when given, decides alone; otherwise the
// class name does.
struct FindArgs {
  DWORD pid;
  const std::wstring* caption;  // nullptr: any window of the class
  const wchar_t* cls;
  HWND found;
  // Also accepts windows that are created but not visible yet, such as a dialog still being set
  // up.
  bool hiddenToo = false;
};

// Returning FALSE ends the enumeration at the first match, TRUE goes on. EnumWindows then reports
// FALSE itself, so callers read the found field and not its result.
BOOL CALLBACK FindTopLevel(HWND hwnd, LPARAM lp) {
  auto* a = reinterpret_cast<FindArgs*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != a->pid || (!a->hiddenToo && !IsWindowVisible(hwnd))) return TRUE;
  if (a->caption) {
    wchar_t text[256] = {};
    // For a window of another process this reads the caption the system keeps and sends no
    // message, so a busy program cannot block the search. The comparison is exact and covers at
    // most 255 characters.
    GetWindowTextW(hwnd, text, 256);
    if (*a->caption == text) {
      a->found = hwnd;
      return FALSE;
    }
  } else {
    wchar_t cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    if (std::wstring(cls) == a->cls) {
      a->found = hwnd;
      return FALSE;
    }
  }
  return TRUE;
}

// Runs a Unix program (Wine starts ELF executables directly) and waits for it.
bool RunUnix(const std::string& commandLine, int timeoutMs = 10000) {
  STARTUPINFOA si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  std::string cmd = commandLine;
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  // A process that outlasts the wait is not ended: its exit code then reads as STILL_ACTIVE (259),
  // so the result is false.
  WaitForSingleObject(pi.hProcess, static_cast<DWORD>(timeoutMs));
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code == 0;
}

}  // namespace

// Takes an absolute Unix path: "/tmp/a" becomes "Z:\tmp\a".
std::string UnixToWindows(const std::string& unixPath) {
  std::string p = "Z:" + unixPath;
  std::replace(p.begin(), p.end(), '/', '\\');
  return p;
}

// Parameterized tests carry slashes in their names, which would be read as folders in a path:
// "All/Suite.Case/0" becomes "All_Suite.Case_0". Outside a running test the name is "test".
std::string CurrentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info) return "test";
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

// The folder is made once, on the first call. CreateDirectoryA makes only the last part of a path,
// so the parent folder must exist.
std::string WorkDir() {
  static const std::string dir = [] {
    std::string d = UnixToWindows(YSL_E2E_WORK);
    CreateDirectoryA(d.c_str(), nullptr);
    return d;
  }();
  return dir;
}

std::string ScreenshotDir() {
  const std::string dir = WorkDir() + "\\screens";
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

// Gives a test its own copy of the installation, in a folder named after the test unless one is
// given. What an earlier run left there is removed first, so a second Install with the same folder
// name wipes the first one's files.
Install::Install(const std::string& folder) {
  dir_ = WorkDir() + "\\" + (folder.empty() ? CurrentTestName() : folder);
  RemoveTree(dir_);
  const std::wstring source = ToWide(UnixToWindows(YSL_INSTALL_DIR));
  if (!CopyTree(source, ToWide(dir_))) ADD_FAILURE() << "cannot copy the installation to " << dir_;
  // As unpacked: without the skin library the program writes at its first start, even when someone once
  // started the program in the build's own installation folder.
  const std::wstring library = ToWide(dir_ + "\\SkinH_EL.dll");
  SetFileAttributesW(library.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(library.c_str());
}

// Replaces an existing file and shares it with nobody while writing, so it fails when another
// program has the file open. Empty input makes a file of length zero; a short write counts as
// failure.
bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
  HANDLE f = CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  const bool ok = bytes.empty() || (WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) &&
                                    n == bytes.size());
  CloseHandle(f);
  return ok;
}

// A missing file and an empty one both give no bytes; where the difference matters, use
// ReadFileBytes, which tells them apart by its result.
Bytes FileBytes(const std::string& path) {
  Bytes b;
  ReadFileBytes(path, b);
  return b;
}

bool WriteFileText(const std::string& path, const std::string& text) { return WriteFileBytes(path, ToBytes(text)); }

// Sharing for reading and writing lets a test read a file the program still has open for writing,
// as long as the program's own sharing mode allows it. The output is cleared first, so a failed
// open leaves no old content in it.
bool ReadFileBytes(const std::string& path, Bytes& out) {
  out.clear();
  HANDLE f = CreateFileW(ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(f, nullptr);
  out.resize(size);
  DWORD n = 0;
  const bool ok = size == 0 || (ReadFile(f, out.data(), size, &n, nullptr) && n == size);
  CloseHandle(f);
  return ok;
}

// The bytes come back unconverted, line breaks included. A file that cannot be opened reads as
// empty text, which RunShell relies on while its status file does not exist yet.
std::string ReadFileText(const std::string& path) {
  Bytes b;
  ReadFileBytes(path, b);
  return std::string(b.begin(), b.end());
}

// True for folders as well as files.
bool FileExists(const std::string& path) {
  return GetFileAttributesW(ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool RemoveTree(const std::string& path) { return RemoveTreeW(ToWide(path)); }

// Gives bare names without the folder, sorted so that comparisons do not depend on the order in
// which the file system lists them. No match gives an empty list.
std::vector<std::wstring> MatchingFilesW(const std::wstring& pattern) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(h, &found));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> MatchingFiles(const std::string& pattern) {
  std::vector<std::string> names;
  for (const std::wstring& name : MatchingFilesW(ToWide(pattern))) names.push_back(ToGbk(name));
  // Sorted again, because the order of GBK bytes can differ from the order of UTF-16 units.
  std::sort(names.begin(), names.end());
  return names;
}

// For paths with characters that the GBK functions cannot express. A read that comes up short
// gives no bytes at all, not a part of the file.
Bytes FileBytesW(const std::wstring& path) {
  Bytes out;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return out;
  out.resize(GetFileSize(f, nullptr));
  DWORD n = 0;
  if (!out.empty() && (!ReadFile(f, out.data(), static_cast<DWORD>(out.size()), &n, nullptr) || n != out.size()))
    out.clear();
  CloseHandle(f);
  return out;
}

bool FileExistsW(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Builds an uncompressed 24-bit BMP: 54 bytes of headers, then rows padded to a multiple of 4
// bytes. For 6 by 4 pixels a row has 18 bytes, padded to (18 + 3) & ~3 = 20, and the file has 54 +
// 4 * 20 = 134.
Bytes MakeBmp(int w, int h, const std::function<COLORREF(int x, int y)>& colour) {
  const int stride = (w * 3 + 3) & ~3;
  Bytes b(54 + static_cast<size_t>(stride) * h, 0);
  // Writes the low byte first, as the BMP format wants its numbers.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const COLORREF c = colour(x, y);
      // Rows are stored bottom-up while the callback counts y from the top: with h = 4 and a
      // stride of 20, y = 0 starts at 54 + 3 * 20 = 114. Within a pixel the order is blue, green,
      // red.
      unsigned char* p = &b[54 + static_cast<size_t>(h - 1 - y) * stride + x * 3];
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  }
  return b;
}

std::string TestDataPath(const std::string& relative) {
  std::string r = relative;
  std::replace(r.begin(), r.end(), '/', '\\');
  return UnixToWindows(YSL_TEST_DATA) + "\\" + r;
}

App::App(const std::string& exe, const std::string& args) {
  // Quoted because the path may hold blanks; args is appended as it stands, so the caller quotes
  // inside it. CreateProcessW may write into the command line, hence a buffer of its own.
  std::wstring cmd = L"\"" + ToWide(exe) + L"\"";
  if (!args.empty()) cmd += L" " + ToWide(args);
  const std::wstring wide = ToWide(exe);  // cut on characters: a GBK trail byte may be 0x5C
  const std::wstring dir = wide.substr(0, wide.find_last_of(L'\\'));
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) {
    CloseHandle(pi.hThread);
    // The handle is kept until the destructor. While it is open the system does not give the
    // process ID to another process, so window searches by pid_ cannot hit a different program.
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
  } else {
    ADD_FAILURE() << "cannot start " << exe << " (error " << GetLastError() << ")";
  }
}

App::~App() {
  if (!process_) return;
  if (Running()) {
    TerminateProcess(process_, 1);
    // Termination is asynchronous: the wait lets the process end and release its files before
    // another test needs the folder.
    WaitForSingleObject(process_, 5000);
  }
  CloseHandle(process_);
}

// Ends the program without giving it a chance to clean up. The handle stays open, so WaitExit can
// still read the exit code, 9.
void App::Kill() {
  if (!Running()) return;
  TerminateProcess(process_, 9);
  WaitForSingleObject(process_, 5000);
}

// Asks the process handle with a wait of zero. Comparing the exit code with STILL_ACTIVE would
// mistake a program that ended with 259 for a running one.
bool App::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

HWND App::FindWindowByCaption(const std::string& caption) const { return FindWindowByCaption(ToWide(caption)); }

HWND App::FindWindowByCaption(const std::wstring& caption) const {
  FindArgs a{pid_, &caption, nullptr, nullptr};
  EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&a));
  return a.found;
}

HWND App::WaitWindow(const std::string& caption, int timeoutMs) const { return WaitWindow(ToWide(caption), timeoutMs); }

// A program that ends early is recorded as a test failure with its exit code and stops the wait at
// once. A plain timeout only returns nullptr, which the caller has to check.
HWND App::WaitWindow(const std::wstring& caption, int timeoutMs) const {
  for (int t = 0; t <= timeoutMs; t += kPollMs) {
    if (HWND h = FindWindowByCaption(caption)) return h;
    if (!Running()) {
      DWORD code = 0;
      GetExitCodeProcess(process_, &code);
      ADD_FAILURE() << "the program ended with exit code " << static_cast<long>(code) << " before showing its window";
      return nullptr;
    }
    Sleep(kPollMs);
  }
  return nullptr;
}

HWND App::FindWindowOfClass(const wchar_t* cls) const {
  FindArgs a{pid_, nullptr, cls, nullptr};
  EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&a));
  return a.found;
}

// #32770 is the window class of system dialogs, so message boxes and file dialogs are both found.
HWND App::FindDialog() const { return FindWindowOfClass(L"#32770"); }

// Includes dialogs that are not visible yet. A check that no further box follows needs this, since
// FindDialog would miss one that is just being created.
HWND App::FindDialogShownOrPending() const {
  FindArgs a{pid_, nullptr, L"#32770", nullptr, true};
  EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&a));
  return a.found;
}

// Also returns nullptr as soon as the program has ended, without recording a failure.
HWND App::WaitDialog(int timeoutMs) const {
  for (int t = 0; t <= timeoutMs; t += kPollMs) {
    if (HWND h = FindDialog()) return h;
    if (!Running()) return nullptr;
    Sleep(kPollMs);
  }
  return nullptr;
}

bool App::WaitNoDialog(int timeoutMs) const {
  for (int t = 0; t <= timeoutMs; t += kPollMs) {
    if (!FindDialog()) return true;
    Sleep(kPollMs);
  }
  return false;
}

// INT_MIN stands for "no exit code": never started, or still running at the timeout. A crash shows
// as a negative number, for example 0xC0000005 as -1073741819.
long App::WaitExit(int timeoutMs) {
  if (!process_) return INT_MIN;
  if (WaitForSingleObject(process_, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) return INT_MIN;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return static_cast<long>(code);
}

std::string ClassOf(HWND h) {
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  return ToGbk(cls);
}

// A text that changes between the two messages (a progress count growing by a digit) must not come back cut: the
// buffer has room to spare, and a text that fills it is read again with a larger one.
std::wstring WideTextOf(HWND h) {
  DWORD_PTR n = 0;
  // The text is asked for by message because GetWindowTextW does not read a control of another
  // process. A thread that does not answer in time gives empty text, just like an empty control.
  if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 3000, &n)) return {};
  size_t room = static_cast<size_t>(n) + 64;
  for (int tries = 0;; ++tries, room *= 2) {
    std::wstring text(room, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(h, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 3000,
                        &got);
    // A length of 10 gives room for 74 units, of which 73 can be text. Up to 72 the text surely
    // fitted; 73 may be cut, so it is read again with room for 148. The ninth try is accepted in
    // any case, so the loop ends.
    if (static_cast<size_t>(got) + 1 < room || tries == 8) {
      text.resize(static_cast<size_t>(got));
      return text;
    }
  }
}

std::string TextOf(HWND h) { return ToGbk(WideTextOf(h)); }

// WM_SETTEXT is not bound by an edit control's typing limit, so tests can place texts longer than
// a user could type or paste.
void SetWideTextOf(HWND h, const std::wstring& text) {
  DWORD_PTR r = 0;
  SendMessageTimeoutW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 10000, &r);
}

void SetTextOf(HWND h, const std::string& text) { SetWideTextOf(h, ToWide(text)); }

bool PutOnClipboard(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  // One unit more than the text, for the terminating zero that CF_UNICODETEXT needs.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool put = false;
  if (void* p = memory ? GlobalLock(memory) : nullptr) {
    std::memcpy(p, text.c_str(), bytes);
    GlobalUnlock(memory);
    put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  }
  // Once SetClipboardData succeeds the memory belongs to the system and must not be freed; it is
  // released here only when the hand-over failed.
  if (!put && memory) GlobalFree(memory);
  CloseClipboard();
  return put;
}

// Posted, not sent: a click that opens a modal box would keep a sent message from returning until
// the box is answered, and the test that should answer it would be stuck.
void PostClick(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void PressDialogButton(HWND dialog, int id) {
  if (HWND b = GetDlgItem(dialog, id)) PostClick(b);
}

// The condition is tried before the time is looked at, so it is checked at least once even with a
// timeout of 0, and once more after the last sleep.
bool Eventually(const std::function<bool()>& holds, int timeoutMs) {
  for (int t = 0;; t += kPollMs) {
    if (holds()) return true;
    if (t >= timeoutMs) return false;
    Sleep(kPollMs);
  }
}

// A hidden window counts as gone, though its handle may still be valid; WaitDestroyed waits for
// the handle itself to end.
bool WaitGone(HWND h, int timeoutMs) {
  return Eventually([h] { return !IsWindow(h) || !IsWindowVisible(h); }, timeoutMs);
}

bool WaitDestroyed(HWND h, int timeoutMs) {
  return Eventually([h] { return !IsWindow(h); }, timeoutMs);
}

bool WaitEnabled(HWND h, bool enabled, int timeoutMs) {
  return Eventually([=] { return (IsWindowEnabled(h) != FALSE) == enabled; }, timeoutMs);
}

bool WaitForeground(HWND h, int timeoutMs) {
  return Eventually([h] { return GetForegroundWindow() == h; }, timeoutMs);
}

// A sent message is answered only when the thread gets back to its message handling, so what it
// was doing is done by then. Sent messages overtake posted ones, though: after PostClick, Settle
// is the call that waits for the click.
bool Sync(HWND h, int timeoutMs) {
  DWORD_PTR r = 0;
  return SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, static_cast<UINT>(timeoutMs), &r) != 0;
}

namespace {
// An edit control of the thread whose modified flag nobody else sets: one that takes no typing (disabled or
// read-only) where the thread has one. The program never reads the flag.
struct MarkerSearch {
  HWND quiet = nullptr;
  HWND any = nullptr;
};
// EnumChildWindows visits nested children too, so edit controls inside group boxes are found. The
// first quiet one ends the search; any other is only remembered as a fallback.
BOOL CALLBACK FindMarkerChild(HWND h, LPARAM lp) {
  auto* m = reinterpret_cast<MarkerSearch*>(lp);
  wchar_t cls[16] = {};
  GetClassNameW(h, cls, 16);
  if (lstrcmpiW(cls, L"Edit") != 0) return TRUE;
  if (!IsWindowEnabled(h) || (GetWindowLongW(h, GWL_STYLE) & ES_READONLY)) {
    m->quiet = h;
    return FALSE;
  }
  if (!m->any) m->any = h;
  return TRUE;
}
BOOL CALLBACK FindMarkerTop(HWND h, LPARAM lp) {
  EnumChildWindows(h, FindMarkerChild, lp);
  return reinterpret_cast<MarkerSearch*>(lp)->quiet == nullptr;
}

// Waits until the thread has handled what was posted before this call: it clears an edit control's
// modified flag, posts a message that sets it, and polls until the flag is set. One time budget
// covers all the steps.
bool SettleThread(DWORD thread, int timeoutMs) {
  MarkerSearch m;
  if (thread) EnumThreadWindows(thread, FindMarkerTop, reinterpret_cast<LPARAM>(&m));
  HWND edit = m.quiet ? m.quiet : m.any;
  if (!edit) return false;  // no window left: the program is ending
  const DWORD start = GetTickCount();
  const auto left = [&] {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms. Past the timeout the result is 0, not a huge unsigned number.
    const DWORD spent = GetTickCount() - start;
    return spent >= static_cast<DWORD>(timeoutMs) ? 0u : static_cast<UINT>(timeoutMs - spent);
  };
  // Not SMTO_ABORTIFHUNG: a thread that waits a few seconds (for a lock, a large file) is busy, not hung.
  DWORD_PTR flag = 0;
  // Cleared by a sent message, so it is done before the mark is posted; a flag still set from an
  // earlier call would otherwise pass for this one's mark.
  if (!SendMessageTimeoutW(edit, EM_SETMODIFY, FALSE, 0, SMTO_NORMAL, left(), &flag)) return false;
  // Posted messages are handled in the order they were posted. The program may clear the flag itself (a
  // WM_SETTEXT does) after the mark was handled: then a later mark, equally behind the action, tells.
  for (int round = 0;; ++round) {
    // A fresh mark about every half second (25 rounds of 20 ms), so a lost one does not end in a
    // timeout and the queue is not flooded.
    if (round % 25 == 0) PostMessageW(edit, EM_SETMODIFY, TRUE, 0);
    if (SendMessageTimeoutW(edit, EM_GETMODIFY, 0, 0, SMTO_NORMAL, left(), &flag) && flag) return true;
    if (left() == 0 || !IsWindow(edit)) return false;
    Sleep(kPollMs);
  }
}
}  // namespace

bool Settle(HWND window, int timeoutMs) {
  const bool settled = SettleThread(GetWindowThreadProcessId(window, nullptr), timeoutMs);
  // A window that has gone means the program is closing it or ending, which a test may intend, so
  // that case is returned as false but not recorded as a failure.
  if (!settled && IsWindow(window)) ADD_FAILURE() << "the program's thread did not come to handle a posted message";
  return settled;
}

bool Painted(HWND window) {
  // RDW_UPDATENOW sends WM_PAINT to each window that needs one, also across threads, before it returns.
  return Settle(window) && RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN) && Sync(window);
}

// A child's rectangle is in its parent's client coordinates, a top-level window's in screen
// coordinates. Both corners are mapped in one call.
RECT RectInParent(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  HWND parent = GetAncestor(h, GA_PARENT);
  if (parent && (GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) {
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  }
  return r;
}

// Direct children only, topmost first. NameControls relies on this order.
std::vector<HWND> ChildrenInZOrder(HWND parent) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

MessageBoxInfo ReadMessageBox(HWND box) {
  MessageBoxInfo info;
  info.caption = TextOf(box);
  if (HWND text = GetDlgItem(box, 0xFFFF)) {
    info.wideText = WideTextOf(text);
    info.text = ToGbk(info.wideText);
  }
  if (HWND icon = GetDlgItem(box, 0x440)) {
    DWORD_PTR hicon = 0;
    SendMessageTimeoutW(icon, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &hicon);
    info.hasIcon = IsWindowVisible(icon) && hicon != 0;
  }
  // Buttons are listed by rising ID, not by their place on screen: Yes (6) comes before No (7).
  for (int id = 1; id <= 11; ++id) {
    HWND b = GetDlgItem(box, id);
    if (b && IsWindowVisible(b)) info.buttons.push_back(TextOf(b));
  }
  return info;
}

namespace {
struct ModalArgs {
  DWORD pid;
  HWND box;
  bool anyEnabled;
  bool anyOther;
};
// Goes on through all windows: one enabled window anywhere is enough to disprove modality.
BOOL CALLBACK CheckModal(HWND h, LPARAM lp) {
  auto* a = reinterpret_cast<ModalArgs*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid == a->pid && h != a->box && IsWindowVisible(h)) {
    a->anyOther = true;
    if (IsWindowEnabled(h)) a->anyEnabled = true;
  }
  return TRUE;
}
}  // namespace

// Waits for a dialog, reads it, then presses the button with the given ID. When no dialog comes,
// the result is empty, so an empty caption means that there was no box.
MessageBoxInfo AnswerQuestion(const App& app, int answer, int timeoutMs) {
  HWND box = app.WaitDialog(timeoutMs);
  if (!box) return {};
  Sync(box);  // shown from its modal loop: set up, and the program's other windows disabled
  MessageBoxInfo info = ReadMessageBox(box);
  // Task-modal: every visible top-level window of the program but the box is disabled.
  ModalArgs a{app.Pid(), box, false, false};
  EnumWindows(CheckModal, reinterpret_cast<LPARAM>(&a));
  // Without another visible window nothing shows whether the box disables the rest, so the answer
  // is then false.
  info.taskModal = a.anyOther && !a.anyEnabled;
  // Taken before the button is pressed, because the thread can no longer be looked up once the box
  // is destroyed.
  const DWORD thread = GetWindowThreadProcessId(box, nullptr);
  PressDialogButton(box, answer);
  WaitGone(box);
  // The program goes on from the answer (moves files, shows the next box): checks follow once it is done.
  if (app.Running()) SettleThread(thread, 10000);
  return info;
}

MessageBoxInfo AnswerMessageBox(const App& app, int timeoutMs) { return AnswerQuestion(app, IDOK, timeoutMs); }

MessageBoxInfo AnswerMessageBoxIfAny(const App& app, HWND window) {
  // Settling first means that a box caused by earlier input exists by now, perhaps still hidden,
  // so its absence can be told at once and not only after a full dialog timeout.
  Settle(window);
  if (!app.FindDialogShownOrPending()) return {};
  return AnswerMessageBox(app);
}

// The name field can be nested: a combo control, inside it a ComboBox, inside that an Edit. Where
// a level is missing, the next outer one is used.
HWND FileDialogNameBox(HWND dialog) {
  HWND combo = GetDlgItem(dialog, 1148);
  if (!combo) return GetDlgItem(dialog, 1152);  // edt1 of older dialogs
  HWND inner = FindWindowExW(combo, nullptr, L"ComboBox", nullptr);
  HWND edit = FindWindowExW(inner ? inner : combo, nullptr, L"Edit", nullptr);
  return edit ? edit : combo;
}

// A full path in the name field selects the file whatever folder the dialog shows. The call
// returns without waiting, as the program may answer with a further box.
void ConfirmFileDialog(HWND dialog, const std::string& path) {
  if (HWND name = FileDialogNameBox(dialog)) SetTextOf(name, path);
  PressDialogButton(dialog, IDOK);
}

// Pairs layout entries with real windows by position: the n-th entry of a parent gets its n-th
// child in z-order, so the layout must list siblings in that order. Surplus children stay unnamed,
// and entries without a child are left out of the map.
std::map<std::string, HWND> NameControls(HWND window, const std::vector<Expected>& layout) {
  std::map<std::string, HWND> named;
  named[""] = window;
  // Parents first: a parent's children can be named once the parent is.
  for (size_t pass = 0; pass < layout.size(); ++pass) {
    bool progress = false;
    std::map<std::string, std::vector<const char*>> byParent;
    for (const Expected& e : layout) byParent[e.parent].push_back(e.name);
    for (auto& [parent, names] : byParent) {
      auto p = named.find(parent);
      // Skips a parent that has no window yet, to be tried in the next pass, and one whose
      // children are already named. A parent without real children is tried again each time, so
      // the number of passes is bounded by the layout's size.
      if (p == named.end() || named.count(names.front())) continue;
      const std::vector<HWND> children = ChildrenInZOrder(p->second);
      for (size_t i = 0; i < names.size() && i < children.size(); ++i) named[names[i]] = children[i];
      progress = true;
    }
    if (!progress) break;
  }
  named.erase("");
  return named;
}

COLORREF ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return c;
}

// COLORREF keeps red in the low byte while the captured pixels keep it in the high one: RGB(255,
// 0, 0) is 0x0000FF and is looked up as 0xFF0000.
bool Pixels::Has(COLORREF c) const {
  const unsigned want = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  return std::find(rgb.begin(), rgb.end(), want) != rgb.end();
}

// Copies from the screen, not from the window, so anything lying over the window is captured too.
Pixels CaptureClient(HWND h) {
  RECT c;
  GetClientRect(h, &c);
  MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&c), 2);
  Pixels out;
  out.width = c.right - c.left;
  out.height = c.bottom - c.top;
  if (out.width <= 0 || out.height <= 0) return out;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = out.width;
  // A negative height makes the rows top-down, so pixel (x, y) is at y * width + x.
  bi.bmiHeader.biHeight = -out.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, out.width, out.height, screen, c.left, c.top, SRCCOPY);
  // GDI may batch its calls; the copy must be finished before the bits are read directly.
  GdiFlush();
  const auto* px = static_cast<const unsigned*>(bits);
  out.rgb.assign(px, px + static_cast<size_t>(out.width) * out.height);
  // The fourth byte of a 32-bit pixel has no defined content here and would spoil comparisons.
  for (unsigned& v : out.rgb) v &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return out;
}

// Takes captures 100 ms apart until two in a row are alike. At the timeout the latest one is
// returned even if the picture is still changing.
Pixels CaptureClientSettled(HWND h, int timeoutMs) {
  Painted(h);
  Pixels last = CaptureClient(h);
  for (const DWORD start = GetTickCount(); GetTickCount() - start < static_cast<DWORD>(timeoutMs);) {
    Sleep(100);
    Pixels now = CaptureClient(h);
    const bool alike = now.width == last.width && now.height == last.height && now.rgb == last.rgb;
    last = std::move(now);
    if (alike) break;
  }
  return last;
}

std::string SaveScreenshot(const std::string& name) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;  // bottom-up, as BMP files store it
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  // Rows are padded to 4 bytes: 1366 pixels take 4098 bytes, padded to 4100. The bitmap's memory
  // has the same padding, so it can be copied into the file in one piece.
  const DWORD stride = ((w * 3 + 3) & ~3u);
  const DWORD imageSize = stride * h;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof(fh) + sizeof(bi.bmiHeader);
  fh.bfSize = fh.bfOffBits + imageSize;
  Bytes file(sizeof(fh) + sizeof(bi.bmiHeader) + imageSize);
  std::memcpy(file.data(), &fh, sizeof(fh));
  std::memcpy(file.data() + sizeof(fh), &bi.bmiHeader, sizeof(bi.bmiHeader));
  std::memcpy(file.data() + fh.bfOffBits, bits, imageSize);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  const std::string path = ScreenshotDir() + "\\" + name + ".bmp";
  WriteFileBytes(path, file);
  return path;
}

bool RunShell(const std::string& command, int timeoutMs) {
  // Wine gives no exit code of a Unix process: the shell writes its status to a file instead.
  const std::string status = "shell-status-" + std::to_string(GetCurrentProcessId()) + ".txt";
  // A status left by an earlier command would be taken for this one's answer.
  DeleteFileA((WorkDir() + "\\" + status).c_str());
  // The parentheses run the command in a subshell, so an "exit" in it does not skip the echo that
  // writes the status.
  const std::string script = "(" + command + "); echo $? >'" + YSL_E2E_WORK + "/" + status + "'";
  // The script goes to the shell as one argument, split by the Windows rules: a quote inside it is written
  // \" (Unix commands need no backslash here, and a backslash before a quote would change its meaning).
  // Wine starts an ELF file itself, not through a symbolic link: /bin/sh is one, /usr/bin/dash is not.
  std::string line = "Z:\\usr\\bin\\dash -c \"";
  for (char c : script) {
    if (c == '"') line += '\\';
    line += c;
  }
  line += '"';
  RunUnix(line, timeoutMs);
  // Nor does it always wait for one: the status file tells when the shell is done.
  std::string written;
  Eventually([&] { return !(written = ReadFileText(WorkDir() + "\\" + status)).empty(); }, timeoutMs);
  // Exactly status 0 counts. After a timeout the text is empty, so that is a failure as well.
  return written == "0\n";
}

// Real input goes out through the shell, which says when xdotool has ended (Wine signals a Unix process's
// handle early): otherwise the next xdotool may press a key the last one still holds, which the X server
// drops, and two xdotools' input may arrive in either order.
namespace {
bool XDoTool(const std::string& arguments) { return RunShell("/usr/bin/xdotool " + arguments); }
}  // namespace

// Keys are xdotool key names separated by blanks, such as "End 1", pressed one after another.
bool XKey(const std::string& keys, int delayMs) {
  return XDoTool("key --delay " + std::to_string(delayMs) + " " + keys);
}

bool XRightClick(int x, int y) {
  return XDoTool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 3");
}

bool XClick(int x, int y) {
  return XDoTool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

bool XMove(int x, int y) { return XDoTool("mousemove " + std::to_string(x) + " " + std::to_string(y)); }

bool XWheel(int x, int y, int notches) {
  // X buttons 4 and 5 are the wheel's up and down.
  return XDoTool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click --repeat " +
                 std::to_string(notches < 0 ? -notches : notches) + " " + (notches < 0 ? "4" : "5"));
}

// One xdotool run holds the button throughout, with a stop halfway so that the program sees
// movement while it is down: from (10, 10) by (100, 40) the pointer passes (60, 30) and ends at
// (110, 50).
bool XDrag(int x, int y, int dx, int dy) {
  return XDoTool("mousemove " + std::to_string(x) + " " + std::to_string(y) +
                 " mousedown 1 mousemove " + std::to_string(x + dx / 2) + " " + std::to_string(y + dy / 2) +
                 " mousemove " + std::to_string(x + dx) + " " + std::to_string(y + dy) + " mouseup 1");
}

// Both clicks come from one run, 60 ms apart; two separate starts of the shell could exceed the
// double-click time.
bool XDoubleClick(int x, int y) {
  return XDoTool("mousemove " + std::to_string(x) + " " + std::to_string(y) +
                 " click --repeat 2 --delay 60 1");
}

// Types a "1" at the end of the text and takes it back. Real input arrives in order, so once the
// "1" shows, earlier keys and clicks have arrived too. The edit must be visible, accept typing and
// have its last line under the click.
bool FlushRealInput(HWND edit) {
  const std::wstring before = WideTextOf(edit);
  RECT r;
  GetWindowRect(edit, &r);
  XClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  XKey("End 1");
  if (!Eventually([&] { return WideTextOf(edit) == before + L"1"; })) return false;
  XKey("BackSpace");
  return Eventually([&] { return WideTextOf(edit) == before; });
}

// The open callback must return while the menu is still up, since the menu is looked for only
// afterwards; a sent message that runs the menu's own loop would not.
bool ChooseMenuItem(const App& app, const std::function<void()>& open, const std::string& key) {
  open();
  HWND menu = nullptr;
  if (!Eventually([&] { return (menu = app.FindMenu()) != nullptr; })) return false;
  XKey(key);
  return WaitGone(menu);
}

}  // namespace e2e
