// Moving contacts in and out through the query window's own menu, dropped files and the files of the work
// folder, for the scenarios.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Session.h"

namespace e2e {

// A file of the test's own in the work folder, gone until the test writes it.
inline std::string WorkFile(const std::string& name) {
  const std::string path = WorkDir() + "\\" + CurrentTestName() + "-" + name;
  DeleteFileA(path.c_str());
  return path;
}
inline std::string UnixWorkFile(const std::string& name) {
  return std::string(YSL_E2E_WORK) + "/" + CurrentTestName() + "-" + name;
}

// Opens the window's system menu and chooses the item of the access key.
inline void ChooseSystemMenuItem(Session& s, const char* key) {
  ASSERT_TRUE(WaitEnabled(s.query));
  if (!WaitForeground(s.query, 500)) {
    // A task-modal box without owner does not give the activation back: the caption bar takes it.
    RECT r;
    GetWindowRect(s.query, &r);
    XClick(r.left + 300, r.top + 8);
  }
  ASSERT_TRUE(WaitForeground(s.query));
  ASSERT_TRUE(ChooseMenuItem(s.app, [] { XKey("alt+space"); }, key));
}

// Confirms the file dialog and waits until it has gone, so the next box read is the program's answer.
inline void ConfirmAndWait(HWND dialog, const std::string& path) {
  ConfirmFileDialog(dialog, path);
  EXPECT_TRUE(WaitGone(dialog));
}

// Chooses the import item and picks the file in its dialog; false when no dialog came.
inline bool PickImportFile(Session& s, const std::string& path) {
  ChooseSystemMenuItem(s, "i");
  HWND dialog = s.app.WaitDialog();
  if (!dialog) return false;
  ConfirmAndWait(dialog, path);
  return true;
}

inline MessageBoxInfo ImportByMenu(Session& s, const std::string& path) {
  const bool picked = PickImportFile(s, path);
  EXPECT_TRUE(picked);
  if (!picked) return {};
  return AnswerMessageBox(s.app, 30000);
}

// Chooses the file type of a save dialog (0 = the first) as a click in its type list would.
inline void ChooseFileType(HWND dialog, int index) {
  HWND types = GetDlgItem(dialog, 1136);
  ASSERT_TRUE(types);
  SendMessageA(types, CB_SETCURSEL, index, 0);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1136, CBN_SELENDOK), reinterpret_cast<LPARAM>(types));
  Settle(dialog);
}

inline MessageBoxInfo ExportAllByMenu(Session& s, const std::string& path, int type) {
  ChooseSystemMenuItem(s, "x");
  HWND dialog = s.app.WaitDialog();
  EXPECT_TRUE(dialog);
  if (!dialog) return {};
  EXPECT_EQ(TextOf(FileDialogNameBox(dialog)), "联系人");
  ChooseFileType(dialog, type);
  ConfirmAndWait(dialog, path);
  return AnswerMessageBox(s.app, 30000);
}


// Files dropped from Explorer: the shell hands the window a DROPFILES block with the paths (ANSI) in the
// program's own memory.
inline bool DropFiles(const App& app, HWND window, const std::vector<std::string>& paths) {
  std::string block(sizeof(DROPFILES), '\0');
  DROPFILES head{};
  head.pFiles = sizeof(DROPFILES);
  head.fWide = FALSE;
  memcpy(block.data(), &head, sizeof head);
  for (const std::string& p : paths) block += p + '\0';
  block += '\0';
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, app.Pid());
  if (!process) return false;
  void* remote = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  const bool written = remote && WriteProcessMemory(process, remote, block.data(), block.size(), nullptr);
  CloseHandle(process);
  return written && PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

// UTF-8 of a text given in UTF-16 (cards with letters GBK may not hold).
inline std::string Utf8(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace e2e
