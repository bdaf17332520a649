// 全部联系人: Ctrl+L in the query window opens every contact in one list, in pinyin order (surnames by their
// surname reading, Latin names among them, digits last); the filter box narrows it by the suggestions' rules
// as the user types; Enter shows the contact in the query window; Esc clears the filter, then closes; Delete
// asks once for the selection; a contact imported while it is open appears; the letter index jumps.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Layouts.h"
#include "tests/e2e/Session.h"
#include "tests/e2e/Transfer.h"

namespace e2e {
namespace {

const char kTitle[] = "全部联系人 - 雁书录";

std::string Record(const std::string& name, const std::string& phone = "", const std::string& qq = "") {
  return "[个人信息1]\r\n姓名=" + name + "\r\n[个人信息4]\r\n关系=同学\r\n[个人信息6]\r\n腾讯QQ=" + qq +
         "\r\n[个人信息8]\r\n联系电话=" + phone + "\r\n";
}

std::string Gbk(const std::wstring& wide) {
  std::string out(wide.size() * 4 + 1, '\0');
  out.resize(static_cast<size_t>(WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), out.data(),
                                                     static_cast<int>(out.size()), nullptr, nullptr)));
  return out;
}

// The list window as the user sees it: its filter box, its list view, its letter index and its status line.
struct ListWindow {
  HWND window = nullptr, filter = nullptr, list = nullptr, status = nullptr, index = nullptr;

  explicit ListWindow(HWND w) : window(w) {
    if (!w) return;
    filter = FindWindowExW(w, nullptr, L"Edit", nullptr);
    list = FindWindowExW(w, nullptr, WC_LISTVIEWW, nullptr);
    status = FindWindowExW(w, nullptr, L"Static", nullptr);
    index = FindWindowExW(w, nullptr, L"YslLetterIndex", nullptr);
  }

  // The rows selected, top first.
  std::vector<int> Selected() const {
    std::vector<int> rows;
    for (int i = -1;;) {
      DWORD_PTR next = 0;
      if (!SendMessageTimeoutW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED, SMTO_ABORTIFHUNG, 5000,
                               &next) ||
          static_cast<int>(next) < 0) {
        return rows;
      }
      rows.push_back(i = static_cast<int>(next));
    }
  }
  std::vector<std::string> SelectedNames() const {
    const std::vector<std::string> names = Names();
    std::vector<std::string> out;
    for (int i : Selected()) out.push_back(names.at(static_cast<size_t>(i)));
    return out;
  }
  // Waits until exactly this name is selected, and gives the selected names.
  std::vector<std::string> WaitSelected(const std::string& name) const {
    Eventually([&] { return SelectedNames() == std::vector<std::string>{name}; });
    return SelectedNames();
  }
  // Clicks the letter in the index (A..Z, then #), as the user would.
  void ClickLetter(char letter) const {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ#";
    const int i = static_cast<int>(std::find(kLetters, kLetters + 27, letter) - kLetters);
    RECT r{};
    GetWindowRect(index, &r);
    XClick((r.left + r.right) / 2, r.top + static_cast<int>((r.bottom - r.top) * (2 * i + 1) / 54));
  }

  // The texts of a column, top row first, read out of the program's memory as the list view gives them.
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> out;
    DWORD pid = 0;
    GetWindowThreadProcessId(list, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return out;
    constexpr int kChars = 260;
    char* remote = static_cast<char*>(
        VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + kChars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
    if (remote) {
      DWORD_PTR count = 0;
      SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
      for (DWORD_PTR i = 0; i < count; ++i) {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
        item.cchTextMax = kChars;
        WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
        DWORD_PTR n = 0;
        SendMessageTimeoutW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000, &n);
        std::wstring text(static_cast<size_t>(n), L'\0');
        ReadProcessMemory(process, remote + sizeof(LVITEMW), text.data(), n * sizeof(wchar_t), nullptr);
        out.push_back(Gbk(text));
      }
      VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return out;
  }
  std::vector<std::string> Names() const { return Column(0); }

  // Clicks a column's header, as the user would.
  void ClickHeader(int column) const {
    const HWND header = ListView_GetHeader(list);
    RECT r{};
    GetWindowRect(header, &r);
    int x = r.left;
    for (int c = 0; c < column; ++c) x += ListView_GetColumnWidth(list, c);
    XClick(x + ListView_GetColumnWidth(list, column) / 2, (r.top + r.bottom) / 2);
  }
  // The header's sort arrows, a column each: '^' up, 'v' down, '-' none.
  std::string Arrows() const {
    std::string out;
    const HWND header = ListView_GetHeader(list);
    DWORD pid = 0;
    GetWindowThreadProcessId(header, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return out;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(HDITEMW), MEM_COMMIT, PAGE_READWRITE);
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int c = 0; remote && c < count; ++c) {
      HDITEMW item{};
      item.mask = HDI_FORMAT;
      WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
      DWORD_PTR ok = 0;
      SendMessageTimeoutW(header, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000, &ok);
      ReadProcessMemory(process, remote, &item, sizeof item, nullptr);
      out += item.fmt & HDF_SORTUP ? '^' : item.fmt & HDF_SORTDOWN ? 'v' : '-';
    }
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return out;
  }

  // Waits until the list shows these names (or the time is up), and gives what it shows.
  std::vector<std::string> WaitNames(const std::vector<std::string>& names) const {
    Eventually([&] { return Names() == names; });
    return Names();
  }
};

// Ctrl+L with the query window active opens the list.
HWND OpenList(Session& s) {
  EXPECT_TRUE(WaitForeground(s.query));
  XKey("ctrl+l");
  return s.app.WaitWindow(kTitle);
}

// The list over 李四 and 张三 (this record), 张三 selected from the keyboard; no window when it did not open.
ListWindow OpenWithZhangSelected(Session& s, const std::string& zhang) {
  s.WriteRecord("张三", zhang);
  s.WriteRecord("李四", Record("李四"));
  const ListWindow w(OpenList(s));
  if (!w.window || w.WaitNames({"李四", "张三"}).size() != 2u || !WaitForeground(w.window)) return ListWindow(nullptr);
  XKey("Down Down");
  w.WaitSelected("张三");
  return w;
}

// Names written so that the folder lists them in no useful order; the list shows them as a phone would.
const std::vector<std::string> kInOrder = {
    "Alice",  "阿三",   "柏杨",     "卜",     "单于",   "长",     "陈",   "程一", "誠一",
    "盖聂",   "Lee",    "李白",     "万俟丽", "区",     "朴",     "仇",   "单",   "尉缭",
    "解缙",   "尉迟恭", "曾",       "查",     "长孙无忌", "诸葛亮", "庄子", "110",  "3M",
};

TEST(ContactList, CtrlLListsEveryContactInPinyinOrder) {
  Session s;
  ASSERT_TRUE(s.query);
  for (auto it = kInOrder.rbegin(); it != kInOrder.rend(); ++it) s.WriteRecord(*it, Record(*it));
  const ListWindow w(OpenList(s));
  ASSERT_TRUE(w.window);
  ASSERT_TRUE(w.filter && w.list && w.status);
  EXPECT_EQ(w.WaitNames(kInOrder), kInOrder);
  EXPECT_EQ(TextOf(w.status), "共 27 位联系人");
  EXPECT_EQ(w.Column(3), std::vector<std::string>(kInOrder.size(), "同学"));
  ASSERT_TRUE(Settle(w.window));
  SaveScreenshot("contact-list-order");

  // Opened once: Ctrl+L again brings the same window forward.
  SetForegroundWindow(s.query);
  ASSERT_TRUE(WaitForeground(s.query));
  XKey("ctrl+l");
  EXPECT_TRUE(WaitForeground(w.window));
  EXPECT_EQ(s.app.FindWindowByCaption(kTitle), w.window);
}

TEST(ContactList, FilterByPinyinAndDigitsThenEscClearsThenCloses) {
  Session s;
  ASSERT_TRUE(s.query);
  s.WriteRecord("诸葛亮", Record("诸葛亮", "13800138000"));
  s.WriteRecord("庄子", Record("庄子", "13912345678", "10001"));
  s.WriteRecord("张三", Record("张三", "021-5555"));
  s.WriteRecord("李四", Record("李四", "", "4138000"));
  const ListWindow w(OpenList(s));
  ASSERT_TRUE(w.window);
  const std::vector<std::string> all = {"李四", "张三", "诸葛亮", "庄子"};
  ASSERT_EQ(w.WaitNames(all), all);

  ASSERT_TRUE(WaitForeground(w.window));
  XKey("z g l");  // initials
  EXPECT_EQ(w.WaitNames({"诸葛亮"}), std::vector<std::string>{"诸葛亮"});
  EXPECT_EQ(TextOf(w.status), "筛选出 1 位，共 4 位");
  ASSERT_TRUE(Settle(w.window));
  SaveScreenshot("contact-list-filter-initials");
  XKey("Escape");
  EXPECT_EQ(w.WaitNames(all), all);
  EXPECT_EQ(TextOf(w.filter), "");
  XKey("z h");  // the list's order is kept
  const std::vector<std::string> zh = {"张三", "诸葛亮", "庄子"};
  EXPECT_EQ(w.WaitNames(zh), zh);
  XKey("Escape 1 3 8");  // digits: 联系电话 and 腾讯QQ
  const std::vector<std::string> digits = {"李四", "诸葛亮"};
  EXPECT_EQ(w.WaitNames(digits), digits);
  // Once every record is read (in the background, "正在读取 n / 4…" meanwhile).
  EXPECT_TRUE(Eventually([&] { return TextOf(w.status) == "筛选出 2 位，共 4 位"; })) << TextOf(w.status);
  XKey("Escape");
  ASSERT_EQ(w.WaitNames(all), all);
  XKey("Escape");
  EXPECT_TRUE(WaitDestroyed(w.window));
  EXPECT_TRUE(s.app.Running());
}

TEST(ContactList, OpenedByTheMenuItemEnterShowsTheContactInTheQueryWindow) {
  Session s;
  ASSERT_TRUE(s.query);
  s.WriteRecord("诸葛亮", Record("诸葛亮", "13800138000"));
  s.WriteRecord("庄子", Record("庄子", "13912345678", "10001"));
  // The window's own right-click menu, its first item 全部联系人(&A)…, by its access key.
  ASSERT_TRUE(WaitForeground(s.query));
  RECT r{};
  GetWindowRect(s.query, &r);
  ASSERT_TRUE(ChooseMenuItem(s.app, [&] { XRightClick(r.left + 700, r.top + 140); }, "a"));
  const ListWindow w(s.app.WaitWindow(kTitle));
  ASSERT_TRUE(w.window);
  ASSERT_EQ(w.WaitNames({"诸葛亮", "庄子"}).size(), 2u);
  ASSERT_TRUE(WaitForeground(w.window));
  XKey("z h u a n g Return");
  EXPECT_TRUE(Eventually([&] { return TextOf(s.q.at("编辑框2")) == "庄子"; })) << TextOf(s.q.at("编辑框2"));
  EXPECT_EQ(TextOf(s.q.at("编辑框9")), "13912345678");
  EXPECT_EQ(TextOf(s.q.at("编辑框7")), "10001");
  EXPECT_TRUE(WaitForeground(s.query));
  EXPECT_FALSE(s.app.FindDialog()) << "the contact is shown, no message";
}

TEST(ContactList, ThreeSelectedGoToTheRecycleBinAfterOneQuestion) {
  DataHome home(true);
  Trash trash;
  Session s;
  ASSERT_TRUE(s.query);
  for (const char* n : {"张三", "李四", "王五", "赵六", "孙七"}) s.WriteRecord(n, Record(n));
  const ListWindow w(OpenList(s));
  ASSERT_TRUE(w.window);
  const std::vector<std::string> all = {"李四", "孙七", "王五", "张三", "赵六"};
  ASSERT_EQ(w.WaitNames(all), all);
  ASSERT_TRUE(WaitForeground(w.window));
  XKey("Down shift+Down shift+Down");  // ↓ from the filter goes to the list
  Eventually([&] { return w.Selected().size() == 3u; });
  ASSERT_EQ(w.SelectedNames(), (std::vector<std::string>{"李四", "孙七", "王五"}));
  XKey("Delete");
  const MessageBoxInfo question = AnswerQuestion(s.app, IDYES);
  EXPECT_EQ(question.text, "确实要删除选中的 3 位联系人吗？\r\n删除后可以从回收站还原。");
  EXPECT_EQ(question.buttons, (std::vector<std::string>{"是(&Y)", "否(&N)"}));
  const std::vector<std::string> left = {"张三", "赵六"};
  EXPECT_EQ(w.WaitNames(left), left);
  EXPECT_EQ(TextOf(w.status), "共 2 位联系人");
  std::vector<std::string> trashed;
  Eventually([&] { return (trashed = trash.Added()).size() == 3u; });
  EXPECT_EQ(trashed, (std::vector<std::string>{"李四.ini", "孙七.ini", "王五.ini"}));
  EXPECT_FALSE(s.app.FindDialog()) << "one question, no message after it";
  for (const char* n : {"李四", "孙七", "王五"}) EXPECT_FALSE(FileExists(s.install.RecordPath(n))) << n;
}

TEST(ContactList, AContactImportedWhileItIsOpenAppearsAndTheSelectionStays) {
  Session s;
  ASSERT_TRUE(s.query);
  const ListWindow w = OpenWithZhangSelected(s, Record("张三"));
  ASSERT_TRUE(w.window);
  ASSERT_EQ(w.SelectedNames(), std::vector<std::string>{"张三"});

  // 王五 in UTF-8, as a phone's vCard holds it.
  const std::string card = WorkFile("wang.vcf");
  ASSERT_TRUE(WriteFileText(card, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xE7\x8E\x8B\xE4\xBA\x94\r\n"
                                  "TEL:13500000000\r\nEND:VCARD\r\n"));
  SetForegroundWindow(s.query);
  EXPECT_EQ(ImportByMenu(s, card).text, "导入完成！\r\n新增 1 位，替换 0 位，跳过 0 位，拒绝 0 位。");
  const std::vector<std::string> now = {"李四", "王五", "张三"};
  EXPECT_EQ(w.WaitNames(now), now);
  EXPECT_EQ(w.SelectedNames(), std::vector<std::string>{"张三"});
  EXPECT_EQ(TextOf(w.status), "共 3 位联系人");
  EXPECT_EQ(w.Column(1), (std::vector<std::string>{"", "13500000000", ""}));
}

std::string RecordWith(const std::string& name, const std::string& relation, const std::string& address,
                       const std::string& note) {
  return "[个人信息1]\r\n姓名=" + name + "\r\n[个人信息4]\r\n关系=" + relation + "\r\n[个人信息5]\r\n备注=" + note +
         "\r\n[个人信息9]\r\n家庭地址=" + address + "\r\n";
}

TEST(ContactList, AHeaderSortsByItsColumnASecondClickReversesAndTheFilterFindsAnyColumnsText) {
  Session s;
  ASSERT_TRUE(s.query);
  s.WriteRecord("张三", RecordWith("张三", "同事", "上海市", ""));
  s.WriteRecord("李四", RecordWith("李四", "同学", "北京市海淀区", "VIP客户"));
  s.WriteRecord("王五", RecordWith("王五", "家人", "北京市朝阳区", ""));
  s.WriteRecord("赵六", RecordWith("赵六", "同学", "", ""));
  const ListWindow w(OpenList(s));
  ASSERT_TRUE(w.window);
  const std::vector<std::string> byName = {"李四", "王五", "张三", "赵六"};
  ASSERT_EQ(w.WaitNames(byName), byName);
  EXPECT_EQ(w.Arrows(), "^-----");

  // Each click, the order it gives and the header's arrows after it.
  struct Click {
    int column;
    std::vector<std::string> names;
    const char* arrows;
  };
  const Click clicks[] = {
      // 关系 by its pinyin: jia ren, tong shi, tong xue; the two 同学 by their names.
      {3, {"王五", "张三", "李四", "赵六"}, "---^--"},
      // A second click: the other way round.
      {3, {"赵六", "李四", "张三", "王五"}, "---v--"},
      // 家庭地址: the one without an address first, then bei jing (chao yang before hai dian), then shang hai.
      {4, {"赵六", "王五", "李四", "张三"}, "----^-"},
  };
  for (const Click& c : clicks) {
    w.ClickHeader(c.column);
    EXPECT_EQ(w.WaitNames(c.names), c.names) << c.arrows;
    EXPECT_EQ(w.Arrows(), c.arrows);
    EXPECT_TRUE(Eventually([&] { return TextOf(w.status) == "共 4 位联系人"; })) << TextOf(w.status);
  }
  ASSERT_TRUE(Settle(w.window));
  SaveScreenshot("contact-list-sorted-by-address");

  // Text in any column, Latin letters in either case; in the column's order.
  ASSERT_TRUE(WaitForeground(w.window));
  SetWideTextOf(w.filter, L"\u5317\u4EAC");  // 北京
  const std::vector<std::string> beijing = {"王五", "李四"};
  EXPECT_EQ(w.WaitNames(beijing), beijing);
  EXPECT_EQ(TextOf(w.status), "筛选出 2 位，共 4 位");
  SetTextOf(w.filter, "");
  XKey("v i p");
  EXPECT_EQ(w.WaitNames({"李四"}), std::vector<std::string>{"李四"});

  // Back to the names' order.
  XKey("Escape");
  w.ClickHeader(0);
  EXPECT_EQ(w.WaitNames(byName), byName);
  EXPECT_EQ(w.Arrows(), "^-----");
}

TEST(ContactList, TheRowMenuChangesTheRowsContactInTheChangeWindow) {
  Session s;
  ASSERT_TRUE(s.query);
  const ListWindow w = OpenWithZhangSelected(s, Record("张三", "13800000000"));
  ASSERT_TRUE(w.window);
  ASSERT_EQ(w.SelectedNames(), std::vector<std::string>{"张三"});
  RECT header{}, list{};
  GetWindowRect(ListView_GetHeader(w.list), &header);
  GetWindowRect(w.list, &list);
  const int rowHeight = [&] {
    DWORD_PTR spacing = 0;  // LVM_GETITEMSPACING's high word: the height of a row in a report view
    SendMessageTimeoutW(w.list, LVM_GETITEMSPACING, TRUE, 0, SMTO_ABORTIFHUNG, 5000, &spacing);
    return std::max(1, static_cast<int>(HIWORD(spacing)));
  }();
  // The second row, 张三.
  ASSERT_TRUE(ChooseMenuItem(s.app, [&] { XRightClick(list.left + 40, header.bottom + rowHeight + rowHeight / 2); }, "e"));
  HWND change = s.app.WaitWindow("修改联系人“张三” - 雁书笺 V1.0");
  ASSERT_TRUE(change);
  const auto c = AddControls(change);
  EXPECT_EQ(TextOf(c.at("编辑框2")), "张三");
  EXPECT_EQ(TextOf(c.at("编辑框9")), "13800000000");
  EXPECT_EQ(TextOf(s.q.at("编辑框2")), "张三") << "shown in the query window too";
  PostMessageW(change, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitDestroyed(change));
}

TEST(ContactList, TheRowMenuExportsTheSelectedContacts) {
  Session s;
  ASSERT_TRUE(s.query);
  for (const char* n : {"张三", "李四", "王五"}) s.WriteRecord(n, Record(n, "13800000000"));
  const ListWindow w(OpenList(s));
  ASSERT_TRUE(w.window);
  const std::vector<std::string> all = {"李四", "王五", "张三"};
  ASSERT_EQ(w.WaitNames(all), all);
  ASSERT_TRUE(WaitForeground(w.window));
  XKey("Down shift+Down");
  ASSERT_TRUE(Eventually([&] { return w.SelectedNames() == std::vector<std::string>{"李四", "王五"}; }));

  const std::string path = WorkFile("selected.vcf");
  // A right-click on a selected row keeps the selection: on the first row, just under the header.
  RECT header{}, list{};
  GetWindowRect(ListView_GetHeader(w.list), &header);
  GetWindowRect(w.list, &list);
  const POINT at{list.left + 40, header.bottom + 6};
  ASSERT_TRUE(ChooseMenuItem(s.app, [&] { XRightClick(at.x, at.y); }, "x"));
  HWND dialog = s.app.WaitDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(TextOf(dialog), "导出选中的联系人");
  ConfirmAndWait(dialog, path);
  EXPECT_EQ(AnswerMessageBox(s.app, 30000).text, "导出成功！\r\n已导出 2 位联系人到文件：\r\n" + path);
  const std::string card = ReadFileText(path);
  EXPECT_NE(card.find("FN;CHARSET=UTF-8:\xE6\x9D\x8E\xE5\x9B\x9B\r\n"), std::string::npos) << card;  // 李四
  EXPECT_NE(card.find("FN;CHARSET=UTF-8:\xE7\x8E\x8B\xE4\xBA\x94\r\n"), std::string::npos) << card;  // 王五
  EXPECT_EQ(card.find("FN;CHARSET=UTF-8:\xE5\xBC\xA0\xE4\xB8\x89"), std::string::npos) << card;        // not 张三
}

// The user's own place and size for the window, kept in the user's settings for the next opening.
void ForgetPlace() { RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\YanShuLu", L"ContactListPlace"); }

TEST(ContactList, ItsPlaceAndSizeAreKeptForTheNextOpening) {
  ForgetPlace();
  struct Forget {  // the tests after this one open the list where it opens at first
    ~Forget() { ForgetPlace(); }
  } forget;
  Session s;
  ASSERT_TRUE(s.query);
  s.WriteRecord("张三", Record("张三"));
  ListWindow w(OpenList(s));
  ASSERT_TRUE(w.window);
  RECT first{};
  GetWindowRect(w.window, &first);
  EXPECT_EQ(first.right - first.left, 760);
  EXPECT_EQ(first.bottom - first.top, 520);
  // Too small a size is held at the minimum.
  SetWindowPos(w.window, nullptr, 20, 30, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT small{};
  Eventually([&] { return GetWindowRect(w.window, &small) && small.left == 20; });
  EXPECT_EQ(small.right - small.left, 420);
  EXPECT_EQ(small.bottom - small.top, 260);
  SetWindowPos(w.window, nullptr, 40, 50, 600, 400, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT moved{};
  Eventually([&] { return GetWindowRect(w.window, &moved) && moved.left == 40; });
  ASSERT_EQ(moved.right - moved.left, 600);
  ASSERT_TRUE(WaitForeground(w.window));
  XKey("Escape");
  ASSERT_TRUE(WaitDestroyed(w.window));

  SetForegroundWindow(s.query);
  const ListWindow again(OpenList(s));
  ASSERT_TRUE(again.window);
  RECT r{};
  GetWindowRect(again.window, &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.bottom, 450);
}

// Thirty surnames, one given name: every letter they begin with, and a list longer than the window.
std::vector<std::string> ThirtyNames() {
  std::vector<std::string> names;
  for (const char* surname : {"赵", "钱", "孙", "李", "周", "吴", "郑", "王", "冯", "陈", "褚", "卫", "蒋", "沈", "韩",
                              "杨", "朱", "秦", "尤", "许", "何", "吕", "施", "张", "孔", "曹", "严", "华", "金", "魏"}) {
    names.push_back(std::string(surname) + "明");
  }
  return names;
}

TEST(ContactList, TheLetterIndexAndATypedLetterJumpToTheFirstNameUnderIt) {
  Session s;
  ASSERT_TRUE(s.query);
  const std::vector<std::string> names = ThirtyNames();
  for (const std::string& n : names) s.WriteRecord(n, Record(n, "1380000" + std::to_string(1000 + (&n - &names[0]))));
  const ListWindow w(OpenList(s));
  ASSERT_TRUE(w.window && w.index);
  Eventually([&] { return w.Names().size() == 30u; });
  ASSERT_EQ(w.Names().size(), 30u);
  EXPECT_EQ(w.Names().front(), "曹明");
  EXPECT_EQ(w.Names().back(), "朱明");
  ASSERT_TRUE(Settle(w.window));
  SaveScreenshot("contact-list-30");

  // Z: 张 zhang is the first of 张 赵 郑 周 朱; the list scrolls to it.
  w.ClickLetter('Z');
  EXPECT_EQ(w.WaitSelected("张明"), std::vector<std::string>{"张明"});
  DWORD_PTR top = 0, perPage = 0;
  SendMessageTimeoutW(w.list, LVM_GETTOPINDEX, 0, 0, SMTO_ABORTIFHUNG, 5000, &top);
  SendMessageTimeoutW(w.list, LVM_GETCOUNTPERPAGE, 0, 0, SMTO_ABORTIFHUNG, 5000, &perPage);
  const std::vector<std::string> shown = w.Names();
  const size_t zhang = static_cast<size_t>(std::find(shown.begin(), shown.end(), "张明") - shown.begin());
  EXPECT_LE(top, zhang);
  EXPECT_LT(zhang, top + perPage);
  ASSERT_TRUE(Settle(w.window));
  SaveScreenshot("contact-list-letter-index");
  // A letter no name is under goes to the next one that has: no name begins with i, 蒋 jiang with j.
  w.ClickLetter('I');
  EXPECT_EQ(w.WaitSelected("蒋明"), std::vector<std::string>{"蒋明"});
  // A letter typed in the list: W is 王 wang, the first of 王 卫 魏 吴.
  XKey("w");
  EXPECT_EQ(w.WaitSelected("王明"), std::vector<std::string>{"王明"});
}

}  // namespace
}  // namespace e2e
