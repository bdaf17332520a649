// Saving the contact sheet: the ten lines of each click, the save dialog, the bytes of the file, the messages.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/Driver.h"

namespace e2e {
namespace {

const char kQueryCaption[] = "雁书录 V1.0";
const char kCaption[] = "温馨提示";
const char kSaved[] = "联系人信息保存成功！";
const char kNotSaved[] = "联系人信息保存失败！\r\n无法写入文件：";
const char kInUse[] = "\r\n文件正被其他程序使用，谢谢！";
const char kNoFolder[] = "\r\n文件夹不存在，谢谢！";
const char kProposedName[] = "联系人信息";

// The sheet's labels and the display box of each, in the order of the lines.
const char* const kLabels[10] = {"姓名：",     "年龄：",     "性别：",     "关系：",     "备注：",
                                 "腾讯QQ：",   "邮政编码：", "联系电话：", "家庭地址：", "其他："};
const char* const kKeys[10] = {"姓名", "年龄", "性别", "关系", "备注", "腾讯QQ", "邮政编码", "联系电话", "家庭地址", "其他"};

using Fields = std::vector<std::string>;  // ten values, the name first
const Fields kNoContact(10);
const Fields kLi = {"李四", "35", "女", "同事", "市场部", "987654321", "200030", "021-64000000",
                    "上海市徐汇区漕溪北路88号", "生日：五月三日"};

std::string SheetOf(const Fields& f) {
  std::string s;
  for (int i = 0; i < 10; ++i) s += std::string(kLabels[i]) + f[i] + "\r\n";
  return s;
}

// The controls the sheet needs, found by their place in the window's client area and their class.
struct Place {
  const char* name;
  const char* cls;
  int x, y;
};
const Place kPlaces[] = {
    {"编辑框2", "Edit", 88, 64},    {"编辑框3", "Edit", 88, 112},   {"编辑框4", "Edit", 88, 160},
    {"编辑框5", "Edit", 88, 208},   {"编辑框6", "Edit", 96, 256},   {"编辑框7", "Edit", 96, 304},
    {"编辑框8", "Edit", 112, 352},  {"编辑框9", "Edit", 112, 400},  {"编辑框10", "Edit", 112, 448},
    {"编辑框1", "Edit", 24, 512},   {"编辑框11", "Edit", 216, 8},   {"编辑框12", "Edit", 88, 672},
    {"按钮1", "Button", 584, 544},  {"按钮3", "Button", 360, 8},
};
const char* const kDisplayBoxes[10] = {"编辑框2", "编辑框3", "编辑框4", "编辑框5", "编辑框6",
                                       "编辑框7", "编辑框8", "编辑框9", "编辑框10", "编辑框1"};

BOOL CALLBACK Collect(HWND h, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
  return TRUE;
}

std::map<std::string, HWND> FindControls(HWND window) {
  std::vector<HWND> all;
  EnumChildWindows(window, Collect, reinterpret_cast<LPARAM>(&all));
  std::map<std::string, HWND> found;
  for (HWND h : all) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    for (const Place& p : kPlaces) {
      if (r.left == p.x && r.top == p.y && ClassOf(h) == p.cls) found[p.name] = h;
    }
  }
  return found;
}

bool IsFileDialog(HWND d) { return GetDlgItem(d, 1148) || GetDlgItem(d, 1152); }

struct DialogArgs {
  DWORD pid;
  bool file;  // a file dialog, else a message box (also the file dialog's own question)
  HWND found;
};
BOOL CALLBACK FindDialogOfKind(HWND h, LPARAM lp) {
  auto* a = reinterpret_cast<DialogArgs*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid != a->pid || !IsWindowVisible(h) || ClassOf(h) != "#32770") return TRUE;
  if (IsFileDialog(h) != a->file) return TRUE;
  a->found = h;
  return FALSE;
}

HWND WaitDialogOfKind(const App& app, bool file, int timeoutMs) {
  for (int t = 0; t <= timeoutMs; t += 20) {
    DialogArgs a{app.Pid(), file, nullptr};
    EnumWindows(FindDialogOfKind, reinterpret_cast<LPARAM>(&a));
    if (a.found) {
      Sync(a.found);  // shown from its modal loop, set up
      return a.found;
    }
    if (!app.Running()) return nullptr;
    Sleep(20);
  }
  return nullptr;
}

// Waits until a control shows the text (posted clicks and real keys arrive after any sent message).
bool WaitText(HWND h, const std::string& text, int timeoutMs = 5000) {
  for (int t = 0; t <= timeoutMs; t += 20) {
    if (TextOf(h) == text) return true;
    Sleep(20);
  }
  return false;
}


// The file names the dialog lists, read from its list view across processes.
std::vector<std::string> ListedFiles(HWND dialog) {
  std::vector<std::string> names;
  HWND view = FindWindowExW(dialog, nullptr, L"SHELLDLL_DefView", nullptr);
  HWND list = view ? FindWindowExW(view, nullptr, L"SysListView32", nullptr) : nullptr;
  if (!list) return names;
  DWORD pid = 0;
  GetWindowThreadProcessId(list, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return names;
  constexpr int kTextMax = 260;
  auto* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + kTextMax * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
  DWORD_PTR count = 0;
  SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 3000, &count);
  for (DWORD_PTR i = 0; remote && i < count; ++i) {
    LVITEMW item{};
    item.iSubItem = 0;
    item.cchTextMax = kTextMax;
    item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
    WriteProcessMemory(process, remote, &item, sizeof(item), nullptr);
    DWORD_PTR n = 0;
    SendMessageTimeoutW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 3000, &n);
    wchar_t text[kTextMax] = {};
    ReadProcessMemory(process, remote + sizeof(LVITEMW), text, sizeof(text) - sizeof(wchar_t), nullptr);
    const int len = WideCharToMultiByte(936, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string gbk(static_cast<size_t>(len > 0 ? len : 1), '\0');
    WideCharToMultiByte(936, 0, text, -1, gbk.data(), len, nullptr, nullptr);
    gbk.resize(gbk.find('\0') == std::string::npos ? gbk.size() : gbk.find('\0'));
    names.push_back(gbk);
  }
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return names;
}

// One program run in a fresh installation.
struct Session {
  Install install;
  App app;
  HWND query = nullptr;
  std::map<std::string, HWND> c;

  Session() : app(install) {
    query = app.WaitWindow(kQueryCaption);
    if (query) {
      Sync(query);
      c = FindControls(query);
    }
  }
  bool Ready() const { return query && c.size() == std::size(kPlaces); }

  // Stores the contact as a record file and looks it up with "搜索", as the user does.
  void ShowContact(const Fields& f) {
    std::string record;
    for (int i = 0; i < 10; ++i) record += "[个人信息" + std::to_string(i + 1) + "]\r\n" + kKeys[i] + "=" + f[i] + "\r\n";
    ASSERT_TRUE(WriteFileText(install.RecordPath(f[0]), record));
    SetTextOf(c.at("编辑框11"), f[0]);
    PostClick(c.at("按钮3"));
    // A sent message overtakes the posted click: wait for the boxes instead.
    ASSERT_TRUE(WaitText(c.at("编辑框1"), f[9]));
    for (int i = 0; i < 10; ++i) ASSERT_EQ(TextOf(c.at(kDisplayBoxes[i])), f[i]) << kDisplayBoxes[i];
    ASSERT_TRUE(WaitEnabled(query)) << "the search showed a message";
  }

  std::string Sheet() { return TextOf(c.at("编辑框12")); }

  // Clicks "保存信息" and waits for the save dialog.
  HWND ClickSave() {
    EXPECT_TRUE(WaitEnabled(query)) << "the window takes clicks";
    PostClick(c.at("按钮1"));
    HWND d = WaitDialogOfKind(app, true, 8000);
    EXPECT_TRUE(d) << "no save dialog";
    return d;
  }

  // The message box that follows, read and closed, once the program is done with its answer; empty caption
  // when none came within the time.
  MessageBoxInfo Message(int timeoutMs = 8000) {
    HWND box = WaitDialogOfKind(app, false, timeoutMs);
    if (!box) return {};
    MessageBoxInfo info = ReadMessageBox(box);
    info.taskModal = !IsWindowEnabled(query);
    PressDialogButton(box, IDOK);
    WaitGone(box);
    Settle(query);
    return info;
  }
  // The same once the program has handled what was posted to it: an empty caption when that opened no box.
  MessageBoxInfo MessageIfAny() {
    Settle(query);
    return app.FindDialogShownOrPending() ? Message() : MessageBoxInfo{};
  }

  // Confirms the path in the dialog; answers the overwrite question with Yes when it comes.
  MessageBoxInfo SaveAs(HWND dialog, const std::string& path, bool expectQuestion) {
    ConfirmFileDialog(dialog, path);
    if (expectQuestion) {
      HWND question = WaitDialogOfKind(app, false, 5000);
      EXPECT_TRUE(question) << "no overwrite question";
      if (question) PressDialogButton(question, 6);
    }
    EXPECT_TRUE(WaitGone(dialog));
    return Message();
  }

  void ExpectSaved(const MessageBoxInfo& m) {
    EXPECT_EQ(m.caption, kCaption);
    EXPECT_EQ(m.text, kSaved);
    EXPECT_FALSE(m.hasIcon);
    EXPECT_EQ(m.buttons.size(), 1u);
    EXPECT_TRUE(m.taskModal);
  }
};

std::string Hex(const std::string& s) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : s) {
    out += digits[ch >> 4];
    out += digits[ch & 15];
    out += ' ';
  }
  return out;
}

TEST(ContactSheet, ClickBeforeAnySearchSavesTenLabelOnlyLinesToANewFile) {
  Session s;
  ASSERT_TRUE(s.Ready());
  HWND d = s.ClickSave();
  ASSERT_TRUE(d);
  // The ten lines are in the sheet before the dialog asks anything.
  EXPECT_EQ(s.Sheet(), SheetOf(kNoContact));
  EXPECT_EQ(TextOf(FileDialogNameBox(d)), kProposedName);
  EXPECT_EQ(TextOf(GetDlgItem(d, 1136)), ".txt") << "the one filter entry";
  SaveScreenshot("save-dialog");

  const std::string path = s.install.Path("新名单.txt");
  ASSERT_FALSE(FileExists(path));
  s.ExpectSaved(s.SaveAs(d, path, false));
  const std::string file = ReadFileText(path);
  EXPECT_EQ(file, SheetOf(kNoContact));
  // The first line in bytes: 姓名 in GBK, the full-width colon A3 BA, CR LF.
  EXPECT_EQ(Hex(file.substr(0, 8)), "D0 D5 C3 FB A3 BA 0D 0A ");
}

TEST(ContactSheet, TwoSavesOfTheSameContactGiveTwentyLinesAndTheDialogProposesTheLastPath) {
  Session s;
  ASSERT_TRUE(s.Ready());
  s.ShowContact(kLi);
  const std::string folder = s.install.Path("导出");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string path = folder + "\\通讯录.txt";

  HWND d = s.ClickSave();
  ASSERT_TRUE(d);
  s.ExpectSaved(s.SaveAs(d, path, false));
  EXPECT_EQ(ReadFileText(path), SheetOf(kLi));

  // The second dialog proposes the path confirmed first: OK alone goes to the same file.
  d = s.ClickSave();
  ASSERT_TRUE(d);
  EXPECT_EQ(TextOf(FileDialogNameBox(d)), "通讯录.txt");
  PressDialogButton(d, IDOK);
  HWND question = WaitDialogOfKind(s.app, false, 5000);
  ASSERT_TRUE(question) << "the file exists: the system asks before replacing it";
  PressDialogButton(question, 6);
  ASSERT_TRUE(WaitGone(d));
  s.ExpectSaved(s.Message());
  EXPECT_EQ(ReadFileText(path), SheetOf(kLi) + SheetOf(kLi));
  EXPECT_FALSE(FileExists(folder + "\\" + kProposedName + ".txt"));
  EXPECT_FALSE(FileExists(s.install.Path(std::string(kProposedName) + ".txt")));
}

TEST(ContactSheet, CancelWritesNothingAndShowsNothingButTheSheetGrows) {
  Session s;
  ASSERT_TRUE(s.Ready());
  s.ShowContact(kLi);
  for (int click = 1; click <= 2; ++click) {
    SCOPED_TRACE(click);
    HWND d = s.ClickSave();
    ASSERT_TRUE(d);
    PressDialogButton(d, IDCANCEL);
    ASSERT_TRUE(WaitGone(d));
    EXPECT_EQ(s.MessageIfAny().caption, "") << "no message after cancel";
    std::string expected;
    for (int i = 0; i < click; ++i) expected += SheetOf(kLi);
    EXPECT_EQ(s.Sheet(), expected);
  }
  EXPECT_FALSE(FileExists(s.install.Path(std::string(kProposedName) + ".txt")));
  EXPECT_FALSE(FileExists(s.install.Path(kProposedName)));

  // A cancelled dialog leaves the proposal as it was; the next save writes every line so far.
  HWND d = s.ClickSave();
  ASSERT_TRUE(d);
  EXPECT_EQ(TextOf(FileDialogNameBox(d)), kProposedName);
  const std::string path = s.install.Path("三次.txt");
  s.ExpectSaved(s.SaveAs(d, path, false));
  EXPECT_EQ(ReadFileText(path), SheetOf(kLi) + SheetOf(kLi) + SheetOf(kLi));
}

TEST(ContactSheet, SavingOverALongerFileLeavesOnlyTheSheet) {
  Session s;
  ASSERT_TRUE(s.Ready());
  s.ShowContact(kLi);
  const std::string path = s.install.Path("旧名单.txt");
  const std::string old(5000, 'x');
  ASSERT_TRUE(WriteFileText(path, old));

  // No to the question: back in the dialog, nothing written; then cancel.
  HWND d = s.ClickSave();
  ASSERT_TRUE(d);
  ConfirmFileDialog(d, path);
  HWND question = WaitDialogOfKind(s.app, false, 5000);
  ASSERT_TRUE(question);
  const MessageBoxInfo q = ReadMessageBox(question);
  EXPECT_EQ(q.buttons.size(), 2u) << "Yes and No";
  PressDialogButton(question, 7);
  ASSERT_TRUE(WaitGone(question));
  Settle(d);
  EXPECT_TRUE(IsWindowVisible(d)) << "No keeps the dialog open";
  PressDialogButton(d, IDCANCEL);
  ASSERT_TRUE(WaitGone(d));
  EXPECT_EQ(s.MessageIfAny().caption, "");
  EXPECT_EQ(ReadFileText(path), old);

  d = s.ClickSave();
  ASSERT_TRUE(d);
  s.ExpectSaved(s.SaveAs(d, path, true));
  EXPECT_EQ(ReadFileText(path), SheetOf(kLi) + SheetOf(kLi));
}

TEST(ContactSheet, TheFilterListsTextFilesAndANameWithoutExtensionGetsTxt) {
  Session s;
  ASSERT_TRUE(s.Ready());
  const std::string folder = s.install.Path("文件夹");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  for (const char* name : {"甲.txt", "乙.txt", "丙.dat", "丁.ini", "戊"}) ASSERT_TRUE(WriteFileText(folder + "\\" + name, "1"));

  HWND d = s.ClickSave();
  ASSERT_TRUE(d);
  ConfirmFileDialog(d, folder);  // a folder's path opens the folder
  // Until the dialog has moved there it lists the folders of the installation.
  std::vector<std::string> expected = {"甲.txt", "乙.txt"};
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> listed;
  for (int t = 0; t < 3000; t += 50) {
    listed = ListedFiles(d);
    std::sort(listed.begin(), listed.end());
    if (listed == expected) break;
    Sleep(50);
  }
  EXPECT_EQ(listed, expected);

  s.ExpectSaved(s.SaveAs(d, "名单", false));
  EXPECT_EQ(ReadFileText(folder + "\\名单.txt"), SheetOf(kNoContact));
  EXPECT_FALSE(FileExists(folder + "\\名单"));
}

TEST(ContactSheet, AFailedWriteIsReportedAndLeavesTheFileAsItWas) {
  // Under Wine the tests run as root, whom neither the read-only attribute nor the mode bits stop: a file
  // that another handle holds open without sharing stands for a read-only or locked target.
  Session s;
  ASSERT_TRUE(s.Ready());
  s.ShowContact(kLi);
  const std::string path = s.install.Path("锁定.txt");
  ASSERT_TRUE(WriteFileText(path, "old content\r\n"));
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  HWND d = s.ClickSave();
  ASSERT_TRUE(d);
  const MessageBoxInfo m = s.SaveAs(d, path, true);
  CloseHandle(held);
  EXPECT_EQ(m.caption, kCaption);
  EXPECT_EQ(m.text, kNotSaved + path + kInUse);
  EXPECT_FALSE(m.hasIcon);
  EXPECT_TRUE(m.taskModal);
  EXPECT_EQ(ReadFileText(path), "old content\r\n");

  // The folder goes away while the overwrite question is shown.
  const std::string folder = s.install.Path("将删除");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string gone = folder + "\\名单.txt";
  ASSERT_TRUE(WriteFileText(gone, "1"));
  d = s.ClickSave();
  ASSERT_TRUE(d);
  ConfirmFileDialog(d, gone);
  HWND question = WaitDialogOfKind(s.app, false, 5000);
  ASSERT_TRUE(question);
  ASSERT_TRUE(RemoveTree(folder));
  PressDialogButton(question, 6);
  ASSERT_TRUE(WaitGone(d));
  EXPECT_EQ(s.Message().text, kNotSaved + gone + kNoFolder);
  EXPECT_FALSE(FileExists(folder));
}

TEST(ContactSheet, TextTypedIntoTheSheetBoxAfterTabStaysInTheSheet) {
  Session s;
  ASSERT_TRUE(s.Ready());
  RECT r;
  GetWindowRect(s.query, &r);
  XClick(r.left + 300, r.top + 8);  // the caption bar: activates the window
  Sync(s.query);
  HWND sheetBox = s.c.at("编辑框12");
  auto focus = [&] {
    GUITHREADINFO gui{sizeof(gui)};
    GetGUIThreadInfo(GetWindowThreadProcessId(s.query, nullptr), &gui);
    return gui.hwndFocus;
  };
  for (int i = 0; i < 40 && focus() != sheetBox; ++i) {
    const HWND before = focus();
    XKey("Tab");
    ASSERT_TRUE(Eventually([&] { return focus() != before; })) << "Tab moves the focus on";
  }
  ASSERT_EQ(focus(), sheetBox) << "the Tab key reaches the sheet box though it lies below the client area";
  XKey("a b c Return d e f");  // keys one by one: xdotool's "type" loses and reorders letters under Wine
  ASSERT_TRUE(WaitText(sheetBox, "abc\r\ndef")) << s.Sheet();

  s.ShowContact(kLi);
  HWND d = s.ClickSave();
  ASSERT_TRUE(d);
  const std::string path = s.install.Path("手写.txt");
  s.ExpectSaved(s.SaveAs(d, path, false));
  // No line break is put between the typed text and the new lines.
  EXPECT_EQ(ReadFileText(path), "abc\r\ndef" + SheetOf(kLi));
}

TEST(ContactSheet, ALongSheetStillGrows) {
  // Far beyond the 30,000 characters an edit box takes by default.
  Session s;
  ASSERT_TRUE(s.Ready());
  // In pieces at the caret: one WM_SETTEXT this long from another process leaves the box empty under Wine.
  HWND box = s.c.at("编辑框12");
  const std::wstring piece(10000, L'x');
  for (int i = 0; i < 10; ++i) {
    DWORD_PTR r = 0;
    SendMessageTimeoutW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()), SMTO_ABORTIFHUNG, 3000,
                        &r);
  }
  const std::string earlier(100000, 'x');
  ASSERT_EQ(s.Sheet().size(), earlier.size());
  s.ShowContact(kLi);
  HWND d = s.ClickSave();
  ASSERT_TRUE(d);
  const std::string path = s.install.Path("长.txt");
  s.ExpectSaved(s.SaveAs(d, path, false));
  EXPECT_TRUE(ReadFileText(path) == earlier + SheetOf(kLi)) << ReadFileText(path).size() << " bytes";
}

// A sheet with a character GBK lacks is saved whole in UTF-8 after its byte order mark; the GBK sheets of the
// tests above keep their GBK bytes.
TEST(ContactSheet, ASheetGbkCannotHoldIsSavedInUtf8WithItsMark) {
  Session s;
  ASSERT_TRUE(s.Ready());
  s.ShowContact(kLi);
  SetWideTextOf(s.c.at("编辑框12"), L"刘\u4DAE \U0001F3B8\r\n");
  HWND d = s.ClickSave();
  ASSERT_TRUE(d);
  const std::string path = s.install.Path("名单.txt");
  s.ExpectSaved(s.SaveAs(d, path, false));
  const std::wstring sheet = L"刘\u4DAE \U0001F3B8\r\n" + ToWide(SheetOf(kLi));
  std::string utf8(sheet.size() * 4, '\0');
  utf8.resize(WideCharToMultiByte(CP_UTF8, 0, sheet.data(), static_cast<int>(sheet.size()), utf8.data(),
                                  static_cast<int>(utf8.size()), nullptr, nullptr));
  EXPECT_EQ(ReadFileText(path), "\xEF\xBB\xBF" + utf8);
}

}  // namespace
}  // namespace e2e
