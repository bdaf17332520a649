// 全部联系人: Ctrl+L in the query window opens every contact in one list, in pinyin order (surnames by their
// surname reading, Latin names among them, digits last); the filter box narrows it by the suggestions' rules
// as the user types; Enter shows the contact in the query window; Esc clears the filter, then closes.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Session.h"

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

// The list window as the user sees it: its filter box, its list view and its status line.
struct ListWindow {
  HWND window = nullptr, filter = nullptr, list = nullptr, status = nullptr;

  explicit ListWindow(HWND w) : window(w) {
    if (!w) return;
    filter = FindWindowExW(w, nullptr, L"Edit", nullptr);
    list = FindWindowExW(w, nullptr, WC_LISTVIEWW, nullptr);
    status = FindWindowExW(w, nullptr, L"Static", nullptr);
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
  EXPECT_EQ(TextOf(w.status), "筛选出 2 位，共 4 位");
  XKey("Escape");
  ASSERT_EQ(w.WaitNames(all), all);
  XKey("Escape");
  EXPECT_TRUE(WaitDestroyed(w.window));
  EXPECT_TRUE(s.app.Running());
}

TEST(ContactList, EnterShowsTheContactInTheQueryWindow) {
  Session s;
  ASSERT_TRUE(s.query);
  s.WriteRecord("诸葛亮", Record("诸葛亮", "13800138000"));
  s.WriteRecord("庄子", Record("庄子", "13912345678", "10001"));
  const ListWindow w(OpenList(s));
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

}  // namespace
}  // namespace e2e
