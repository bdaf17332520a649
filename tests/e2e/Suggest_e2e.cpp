// The search box's suggestions: a list under the box, by name, pinyin and number, worked with real keys and
// clicks; the chosen name is looked up as "搜索" does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Session.h"
#include "tests/e2e/Suggesting.h"

namespace e2e {
namespace {

std::string Record(const std::string& name, const std::string& phone = "", const std::string& qq = "") {
  return "[个人信息1]\r\n姓名=" + name + "\r\n[个人信息2]\r\n年龄=28\r\n[个人信息6]\r\n腾讯QQ=" + qq +
         "\r\n[个人信息8]\r\n联系电话=" + phone + "\r\n";
}

const std::vector<std::string> kNames = {"张三", "张三丰", "朱", "李四", "单田芳", "三毛"};

TEST(Suggestions, TypedLettersListTheMatchingNamesUnderTheBoxBestFirst) {
  Suggesting s;
  ASSERT_TRUE(s.query);
  for (const std::string& n : kNames) s.WriteRecord(n, Record(n));
  s.FocusBox();
  ASSERT_TRUE(s.Press({"z"}));
  // One rank: in pinyin order.
  EXPECT_EQ(s.WaitLines({"张三", "张三丰", "朱"}), (std::vector<std::string>{"张三", "张三丰", "朱"}));
  ASSERT_TRUE(s.Press({"s"}));
  EXPECT_EQ(s.WaitLines({"张三", "张三丰"}), (std::vector<std::string>{"张三", "张三丰"}));
  // Directly under the box, at least as wide, and no window of the table: the window's controls are as before.
  HWND list = FindList(s.app);
  ASSERT_TRUE(list);
  RECT box, under;
  GetWindowRect(s.box(), &box);
  GetWindowRect(list, &under);
  EXPECT_EQ(under.left, box.left);
  EXPECT_EQ(under.top, box.bottom);
  EXPECT_GE(under.right - under.left, box.right - box.left);
  EXPECT_NE(GetParent(list), s.box());
  EXPECT_EQ(QueryControls(s.query).size(), s.q.size());
  SaveScreenshot("suggestions-zs");
  // The focus stays in the box, and the text is what was typed.
  GUITHREADINFO gui{sizeof gui};
  GetGUIThreadInfo(GetWindowThreadProcessId(s.query, nullptr), &gui);
  EXPECT_EQ(gui.hwndFocus, s.box());
  EXPECT_EQ(TextOf(s.box()), "zs");
  // Polyphones, later characters; and nothing at all closes the list.
  s.ClearBox();
  EXPECT_TRUE(s.WaitNoList()) << "an empty box shows no list";
  ASSERT_TRUE(s.Press({"s", "a", "n"}));
  EXPECT_EQ(s.WaitLines({"三毛", "张三", "张三丰"}), (std::vector<std::string>{"三毛", "张三", "张三丰"}));
  s.ClearBox();
  ASSERT_TRUE(s.Press({"s", "t", "f"}));
  EXPECT_EQ(s.WaitLines({"单田芳"}), std::vector<std::string>{"单田芳"}) << TextOf(s.box());
  ASSERT_TRUE(s.Press({"x"}));
  EXPECT_TRUE(s.WaitNoList()) << "no match, no list";
}

TEST(Suggestions, DownAndEnterOrAClickShowTheChosenContact) {
  Suggesting s;
  ASSERT_TRUE(s.query);
  for (const std::string& n : kNames) s.WriteRecord(n, Record(n));
  s.FocusBox();
  ASSERT_TRUE(s.Press({"z", "s"}));
  ASSERT_EQ(s.WaitLines({"张三", "张三丰"}).size(), 2u);
  XKey("Down Return");
  EXPECT_TRUE(Eventually([&] { return TextOf(s.q.at("编辑框2")) == "张三"; })) << TextOf(s.q.at("编辑框2"));
  EXPECT_EQ(TextOf(s.box()), "张三");
  EXPECT_EQ(TextOf(s.q.at("编辑框3")), "28");
  DWORD_PTR selection = 0;
  SendMessageTimeoutW(s.box(), EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 2000, &selection);
  EXPECT_EQ(selection, MAKELONG(2, 2)) << "the caret after the name, so that typing goes on there";
  EXPECT_TRUE(s.WaitNoList());
  EXPECT_FALSE(s.app.FindDialog()) << "the contact is shown, no message";

  s.ClearBox();
  ASSERT_TRUE(s.Press({"z", "s"}));
  const std::vector<std::string> both = {"张三", "张三丰"};
  ASSERT_EQ(s.WaitLines(both), both) << TextOf(s.box());
  HWND list = FindList(s.app);
  RECT r;
  GetWindowRect(list, &r);
  DWORD_PTR itemHeight = 0;
  SendMessageTimeoutW(list, LB_GETITEMHEIGHT, 0, 0, SMTO_ABORTIFHUNG, 2000, &itemHeight);
  XClick(r.left + 20, r.top + 1 + static_cast<int>(itemHeight) * 3 / 2);  // the second line
  EXPECT_TRUE(Eventually([&] { return TextOf(s.q.at("编辑框2")) == "张三丰"; })) << TextOf(s.q.at("编辑框2"));
  EXPECT_EQ(TextOf(s.box()), "张三丰");
  EXPECT_TRUE(s.WaitNoList());
  GUITHREADINFO gui{sizeof gui};
  GetGUIThreadInfo(GetWindowThreadProcessId(s.query, nullptr), &gui);
  EXPECT_EQ(gui.hwndFocus, s.box()) << "a click on the list leaves the focus in the box";
  EXPECT_EQ(gui.hwndActive, s.query);
}

// 30 contacts, 12 of them matched by "zh", all of one rank, written in no order of theirs.
const std::vector<std::string> kThirty = {
    "李四", "周杰", "王五", "庄子", "刘备", "张三丰", "关羽", "诸葛亮", "孙权", "詹天佑", "曹操", "钟馗",
    "马超", "朱元璋", "吕布", "张三", "貂蝉", "郑和", "司马懿", "章子怡", "陆逊", "祝英台", "鲁肃", "赵四",
    "甘宁", "孙策", "魏延", "姜维", "邓艾", "杨修"};
// Syllable by syllable: zhan, zhang san, zhang san feng, zhang zi, ..., zhu ge before zhu ying before zhu yuan,
// and zhu before zhuang.
const std::vector<std::string> kZh = {"詹天佑", "张三", "张三丰", "章子怡", "赵四",   "郑和",
                                      "钟馗",   "周杰", "诸葛亮", "祝英台", "朱元璋", "庄子"};

TEST(Suggestions, MoreThanEightMatchesScrollInPinyinOrder) {
  Suggesting s;
  ASSERT_TRUE(s.query);
  for (const std::string& n : kThirty) s.WriteRecord(n, Record(n));
  s.FocusBox();
  ASSERT_TRUE(s.Press({"z", "h"}));
  ASSERT_EQ(s.WaitLines(kZh), kZh);
  HWND list = FindList(s.app);
  ASSERT_TRUE(list);
  // Eight lines high, with a scroll bar beside them.
  const LRESULT itemHeight = AskList(list, LB_GETITEMHEIGHT);
  RECT client, frame;
  GetClientRect(list, &client);
  GetWindowRect(list, &frame);
  EXPECT_EQ(client.bottom, 8 * itemHeight);
  EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(frame.right - frame.left - client.right, GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXBORDER));
  EXPECT_EQ(AskList(list, LB_GETTOPINDEX), 0);
  SaveScreenshot("suggestions-zh-twelve");

  // ↓ down to the twelfth: the list scrolls to keep it in view, the box keeps the focus.
  std::string downs = "Down";
  for (int i = 1; i < 12; ++i) downs += " Down";
  ASSERT_TRUE(XKey(downs));
  EXPECT_TRUE(Eventually([&] { return AskList(list, LB_GETCURSEL) == 11; })) << AskList(list, LB_GETCURSEL);
  EXPECT_EQ(AskList(list, LB_GETTOPINDEX), 4);
  EXPECT_EQ(s.Focus(), s.box());
  SaveScreenshot("suggestions-zh-last");
  // A page up, and back down to the last; Enter shows it.
  XKey("Prior");
  EXPECT_TRUE(Eventually([&] { return AskList(list, LB_GETCURSEL) == 3; })) << AskList(list, LB_GETCURSEL);
  EXPECT_EQ(AskList(list, LB_GETTOPINDEX), 3);
  XKey("Next Next Return");
  EXPECT_TRUE(Eventually([&] { return TextOf(s.q.at("编辑框2")) == "庄子"; })) << TextOf(s.q.at("编辑框2"));
  EXPECT_TRUE(s.WaitNoList());

  // The wheel scrolls the list, and back; the box keeps the focus.
  s.ClearBox();
  ASSERT_TRUE(s.Press({"z", "h"}));
  ASSERT_EQ(s.WaitLines(kZh), kZh);
  list = FindList(s.app);
  GetWindowRect(list, &frame);
  ASSERT_TRUE(XWheel(frame.left + 20, frame.top + 20, 1));
  EXPECT_TRUE(Eventually([&] { return AskList(list, LB_GETTOPINDEX) > 0; })) << "the wheel turned down";
  ASSERT_TRUE(XWheel(frame.left + 20, frame.top + 20, -1));
  EXPECT_TRUE(Eventually([&] { return AskList(list, LB_GETTOPINDEX) == 0; })) << "and up";
  EXPECT_EQ(s.Focus(), s.box());
  // A click on the scroll bar's lower arrow scrolls a line and leaves the focus in the box; a click then
  // chooses the line now last in view.
  const int bar = GetSystemMetrics(SM_CXVSCROLL), arrow = GetSystemMetrics(SM_CYVSCROLL);
  XClick(frame.right - 1 - bar / 2, frame.bottom - 1 - arrow / 2);
  EXPECT_TRUE(Eventually([&] { return AskList(list, LB_GETTOPINDEX) == 1; })) << AskList(list, LB_GETTOPINDEX);
  Sync(s.query);
  EXPECT_EQ(s.Focus(), s.box()) << "a click on the scroll bar leaves the focus in the box";
  EXPECT_EQ(GetForegroundWindow(), s.query);
  EXPECT_TRUE(IsWindowVisible(list));
  XClick(frame.left + 20, frame.top + 1 + static_cast<int>(itemHeight) * 15 / 2);  // the eighth line in view
  EXPECT_TRUE(Eventually([&] { return TextOf(s.q.at("编辑框2")) == kZh[8]; })) << TextOf(s.q.at("编辑框2"));
  EXPECT_EQ(s.Focus(), s.box());
}

TEST(Suggestions, EscClosesTheListFirstThenTheProgram) {
  Suggesting s;
  ASSERT_TRUE(s.query);
  for (const std::string& n : kNames) s.WriteRecord(n, Record(n));
  s.FocusBox();
  ASSERT_TRUE(s.Press({"z"}));
  ASSERT_EQ(s.WaitLines({"张三", "张三丰", "朱"}).size(), 3u);
  XKey("Escape");
  EXPECT_TRUE(s.WaitNoList());
  // A later key, taken after the Esc and after anything the Esc posted: once it has selected the "z", a
  // close that the first Esc asked for would have happened.
  XKey("shift+Home");
  DWORD_PTR selection = 0;
  EXPECT_TRUE(Eventually([&] {
    return SendMessageTimeoutW(s.box(), EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 2000, &selection) &&
           selection == static_cast<DWORD_PTR>(MAKELONG(0, 1));
  }));
  EXPECT_TRUE(s.app.Running()) << "the first Esc closes only the list";
  EXPECT_TRUE(IsWindowVisible(s.query));
  XKey("Escape");
  EXPECT_EQ(s.app.WaitExit(), 0);
}

TEST(Suggestions, MovingTheWindowDisablingItOrLeavingTheBoxClosesTheList) {
  Suggesting s;
  ASSERT_TRUE(s.query);
  for (const std::string& n : kNames) s.WriteRecord(n, Record(n));
  const std::vector<std::string> z = {"张三", "张三丰", "朱"};
  s.FocusBox();
  ASSERT_TRUE(s.Press({"z"}));
  ASSERT_EQ(s.WaitLines(z), z);
  RECT r;
  GetWindowRect(s.query, &r);
  SetWindowPos(s.query, nullptr, r.left + 10, r.top + 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(s.WaitNoList()) << "moved";

  XKey("Down");  // brings the list back
  ASSERT_EQ(s.WaitLines(z), z);
  XKey("Tab");
  EXPECT_TRUE(s.WaitNoList()) << "the focus left the box";

  s.FocusBox();
  XKey("End Down");
  ASSERT_EQ(s.WaitLines(z), z);
  AddForm add(s);  // the add window disables the query window
  ASSERT_TRUE(add.window);
  EXPECT_TRUE(s.WaitNoList()) << "disabled";
  add.Close();
}

TEST(Suggestions, NumbersMatchByDigitsAfterTheNames) {
  Suggesting s;
  ASSERT_TRUE(s.query);
  s.WriteRecord("张三", Record("张三", "13800138000"));
  s.WriteRecord("李四", Record("李四", "", "20013800"));
  s.WriteRecord("王五", Record("王五", "13912345678"));
  s.WriteRecord("0013", Record("0013"));
  s.FocusBox();
  ASSERT_TRUE(s.Press({"0", "0", "1", "3"}));
  // The name at once, the numbers as they are read.
  const std::vector<std::string> all = {"0013", "张三  13800138000", "李四  20013800"};
  std::vector<std::string> got = s.WaitLines(all, 10000);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), "0013");
  std::sort(got.begin() + 1, got.end());
  std::vector<std::string> sorted = all;
  std::sort(sorted.begin() + 1, sorted.end());
  EXPECT_EQ(got, sorted);
  XKey("Down Down Return");
  EXPECT_TRUE(Eventually([&] { return !TextOf(s.q.at("编辑框2")).empty(); }));
  EXPECT_EQ(TextOf(s.box()), TextOf(s.q.at("编辑框2")));
}

TEST(Suggestions, ANumberChangedOrAddedWhileTheProgramRunsIsFoundByItsNewDigits) {
  Suggesting s;
  ASSERT_TRUE(s.query);
  s.WriteRecord("张三", Record("张三", "13800138000"));
  s.FocusBox();
  ASSERT_TRUE(s.Press({"1", "3", "8"}));
  ASSERT_EQ(s.WaitLines({"张三  13800138000"}, 10000), std::vector<std::string>{"张三  13800138000"});
  s.ClearBox();
  EXPECT_TRUE(s.WaitNoList());
  // Written by another program while this one runs: the number changed, and a new contact.
  s.WriteRecord("张三", Record("张三", "1395678"));
  s.WriteRecord("李四", Record("李四", "", "5678000"));
  ASSERT_TRUE(s.Press({"5", "6", "7", "8"}));
  // Names of one length: in the folder's order.
  std::vector<std::string> both = {"张三  1395678", "李四  5678000"}, got;
  std::sort(both.begin(), both.end());
  EXPECT_TRUE(Eventually([&] {
    got = LinesOf(FindList(s.app));
    std::sort(got.begin(), got.end());
    return got == both;
  }, 10000));
  EXPECT_EQ(got, both);
  s.ClearBox();
  ASSERT_TRUE(s.Press({"1", "3", "8"}));
  EXPECT_TRUE(s.WaitNoList()) << "the old number no longer matches";
}

// A record as another program leaves it: written beside, dated, then moved into place whole (a move keeps the
// date), so that the program never sees it half made or with another date.
void PlaceRecord(Suggesting& s, const std::string& name, const std::string& text, const FILETIME& written) {
  const std::string beside = s.install.Path("data\\" + name + ".tmp");
  ASSERT_TRUE(WriteFileText(beside, text));
  HANDLE f = CreateFileA(beside.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(f, nullptr, nullptr, &written));
  CloseHandle(f);
  ASSERT_TRUE(MoveFileExA(beside.c_str(), s.install.RecordPath(name).c_str(), MOVEFILE_REPLACE_EXISTING));
}

FILETIME HoursAgo(int hours) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
  t.QuadPart -= hours * 3600ull * 10000000;
  return {t.LowPart, t.HighPart};
}

TEST(Suggestions, ANumberChangedWhileTheProgramWasNotRunningIsFoundByItsNewDigits) {
  const FILETIME dayAgo = HoursAgo(24);
  const std::string folder = "suggest-number-changed-between-runs";
  std::string cache;  // the data folder's numbers cache, as the first run left it
  {
    Suggesting s(folder);
    ASSERT_TRUE(s.query);
    PlaceRecord(s, "张三", Record("张三", "13855550000"), dayAgo);
    PlaceRecord(s, "李小四", Record("李小四", "", "13857777"), dayAgo);
    s.FocusBox();
    ASSERT_TRUE(s.Press({"1", "3", "8", "5"}));
    const std::vector<std::string> both = {"李小四  13857777", "张三  13855550000"};  // li, then zhang
    ASSERT_EQ(s.WaitLines(both, 10000), both);
    XKey("Escape");
    EXPECT_TRUE(s.WaitNoList());
    XKey("Escape");
    ASSERT_EQ(s.app.WaitExit(), 0);
    cache = ReadFileText(s.install.Path("data\\号码缓存.dat"));
    ASSERT_NE(cache, "") << "the run left no numbers cache";
  }
  // The same data folder again, its records as they were but one: 张三's number changed to one of the same
  // length, later. 李小四's record is held by another program: unreadable, unchanged, its number is the one
  // the last run read.
  Suggesting s(folder, [&cache](const Install& install) {
    ASSERT_TRUE(WriteFileText(install.Path("data\\号码缓存.dat"), cache));
  });
  ASSERT_TRUE(s.query);
  PlaceRecord(s, "张三", Record("张三", "13866660000"), HoursAgo(1));
  PlaceRecord(s, "李小四", Record("李小四", "", "13857777"), dayAgo);
  HANDLE held = CreateFileA(s.install.RecordPath("李小四").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  s.FocusBox();
  ASSERT_TRUE(s.Press({"1", "3", "8"}));
  const std::vector<std::string> now = {"李小四  13857777", "张三  13866660000"};
  EXPECT_EQ(s.WaitLines(now, 10000), now);
  s.ClearBox();
  ASSERT_TRUE(s.Press({"5", "5", "5", "5"}));
  EXPECT_TRUE(s.WaitNoList()) << "the old number no longer matches";
  CloseHandle(held);
}

TEST(Suggestions, AnAddedContactIsSuggestedAndADeletedOneNoLonger) {
  Suggesting s;
  ASSERT_TRUE(s.query);
  s.WriteRecord("张三", Record("张三"));
  s.FocusBox();
  ASSERT_TRUE(s.Press({"w"}));
  EXPECT_TRUE(s.WaitNoList());
  s.ClearBox();
  {
    AddForm add(s);
    ASSERT_TRUE(add.window);
    add.Fill({"王五", "30", "男", "朋友", "", "", "", "", "", ""});
    EXPECT_EQ(add.Create().text.empty(), false);
    add.Close();
  }
  s.FocusBox();
  ASSERT_TRUE(s.Press({"w"}));
  EXPECT_EQ(s.WaitLines({"王五"}), std::vector<std::string>{"王五"});
  XKey("Return");  // nothing chosen: Enter only closes the list
  EXPECT_TRUE(s.WaitNoList());
  XKey("Down Return");
  EXPECT_TRUE(Eventually([&] { return TextOf(s.q.at("编辑框2")) == "王五"; }));
  const Session::DeleteBoxes deleted = s.DeleteAnswering(IDYES);
  EXPECT_FALSE(deleted.question.caption.empty()) << deleted.message.text;
  s.FocusBox();
  s.ClearBox();
  ASSERT_TRUE(s.Press({"w"}));
  EXPECT_TRUE(s.WaitNoList()) << "the deleted contact is no longer suggested";
  s.ClearBox();
  ASSERT_TRUE(s.Press({"z"}));
  EXPECT_EQ(s.WaitLines({"张三"}), std::vector<std::string>{"张三"});
}

TEST(Suggestions, DamagedRecordsAreSkipped) {
  Suggesting s;
  ASSERT_TRUE(s.query);
  s.WriteRecord("张三", Record("张三", "13800138000"));
  ASSERT_TRUE(WriteFileBytes(s.install.RecordPath("张坏"), Bytes{0xFF, 0x00, 0x5B, 0x00, 0x0A, 0xFE, 0x31, 0x33, 0x38}));
  ASSERT_TRUE(CreateDirectoryA(s.install.RecordPath("张目录").c_str(), nullptr));
  s.WriteRecord("张锁", Record("张锁", "13800138001"));
  // Held open without sharing: the program cannot read it.
  HANDLE locked = CreateFileA(s.install.RecordPath("张锁").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  s.FocusBox();
  ASSERT_TRUE(s.Press({"1", "3", "8"}));
  EXPECT_EQ(s.WaitLines({"张三  13800138000"}, 10000), std::vector<std::string>{"张三  13800138000"});
  s.ClearBox();
  ASSERT_TRUE(s.Press({"z"}));
  // The names still match; the folder named like a record does not.
  EXPECT_EQ(s.WaitLines({"张三", "张坏", "张锁"}).size(), 3u);
  CloseHandle(locked);
  EXPECT_TRUE(s.app.Running());
}

TEST(Suggestions, TenThousandContactsAnswerEveryKeystroke) {
  Suggesting s;
  ASSERT_TRUE(s.query);
  // 张 + two of a hundred characters: 10,000 names; 张三丰 among them.
  const std::string hanzi =
      "甲乙丙丁一二三四五六七八九十百千万丰云山水火木金土石田禾米竹马牛羊鱼鸟花草月日星风雨雪天地人口心手足目耳"
      "东西南北中上下左右前后大小多少高低长短新旧红黄蓝白黑春夏秋冬早晚明亮文武国家和平安乐福寿喜庆才德";
  std::vector<std::string> chars;
  for (size_t i = 0; i + 1 < hanzi.size() && chars.size() < 100; i += 2) chars.push_back(hanzi.substr(i, 2));
  ASSERT_EQ(chars.size(), 100u);
  for (const std::string& a : chars) {
    for (const std::string& b : chars) {
      const std::string n = "张" + a + b;
      ASSERT_TRUE(WriteFileText(s.install.RecordPath(n), Record(n)));
    }
  }
  s.FocusBox();
  // Every keystroke gets its list: whole syllables, cut, then the ones before.
  const auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  for (const char* key : {"z", "h", "a", "n", "g", "s", "a", "n", "f", "e", "n", "g"}) {
    ASSERT_TRUE(s.Press({key}));
    EXPECT_TRUE(Eventually([&] { return !LinesOf(FindList(s.app)).empty(); }, 3000)) << TextOf(s.box());
  }
  const std::vector<std::string> feng = sorted({"张三丰", "张三风"});
  EXPECT_TRUE(Eventually([&] { return sorted(LinesOf(FindList(s.app))) == feng; }, 10000));
  ASSERT_TRUE(s.Press({"BackSpace", "BackSpace", "BackSpace"}));
  const std::vector<std::string> f = sorted({"张三丰", "张三风", "张三福"});
  EXPECT_TRUE(Eventually([&] { return sorted(LinesOf(FindList(s.app))) == f; }, 3000)) << "zhangsanf";
  ASSERT_TRUE(s.Press({"BackSpace"}));
  // Every 张三 and one of the hundred characters, and after them 13 mixed ones (zhan g san: 张高三).
  EXPECT_TRUE(Eventually([&] { return AskList(FindList(s.app), LB_GETCOUNT) == 113; }, 3000))
      << "zhangsan: " << AskList(FindList(s.app), LB_GETCOUNT);
  EXPECT_EQ(TextOf(s.box()), "zhangsan");
  // Typed ahead, with no pause between the keys: they wait while the program answers the first one, and
  // none is lost.
  ASSERT_TRUE(XKey("f e n g", 0));
  EXPECT_TRUE(Eventually([&] { return TextOf(s.box()) == "zhangsanfeng"; }, 10000)) << TextOf(s.box());
  EXPECT_TRUE(Eventually([&] { return sorted(LinesOf(FindList(s.app))) == feng; }, 10000));
}

}  // namespace
}  // namespace e2e
