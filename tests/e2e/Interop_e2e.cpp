// Contacts in and out: the three items of the query window's own menu, files dropped on the window, the
// question on names stored already, refusals and the summary, the progress window and Cancel, exports read
// back by parsers of their own (Python's csv module, vobject), photos on export, the round trip through a
// vCard file, and the form a typed extension or a file's own text decides.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Layouts.h"
#include "tests/e2e/Session.h"
#include "tests/e2e/Transfer.h"

namespace e2e {
namespace {

const char kImportCaption[] = "导入联系人";
const char kProgressCaption[] = "正在导入联系人";
const char kExistingQuestion3[] =
    "要导入的 3 位联系人中，有 1 位的姓名已在通讯录中（或在导入的文件中重复）。\r\n请选择如何处理这些联系人：";

// Three contacts under our own column names (GBK CSV), with several lines, blanks at the ends, quotes, ';',
// ',' and '\'. tests/e2e/read_back.py holds the same values.
const char kThreeCsv[] =
    "姓名,年龄,性别,关系,备注,腾讯QQ,邮政编码,联系电话,家庭地址,其他\r\n"
    "张三,28,男,同学,小张,10001,100080,138-0000-0001,北京市某路1号,\"第一行\r\n 第二行 \"\r\n"
    "李四,35,女,\"同事, 朋友\",\"say \"\"hi\"\"\",,200030,138-0000-0002,上海市某路2号; 3楼,\r\n"
    "王五,,,,,,,138-0000-0003,,\"a\\b;c,d\"\r\n";
const Fields kZhang = {"张三", "28", "男", "同学", "小张", "10001", "100080", "138-0000-0001", "北京市某路1号",
                       "第一行\r\n 第二行 "};


// Thunderbird's parser (ical.js) reads a card export of the work folder and checks it (icaljs/read_back.mjs).
bool ReadBackByIcalJs(const char* mode, const std::string& file) {
  return RunShell("node '" YSL_SOURCE_DIR "/tests/e2e/icaljs/read_back.mjs' " + std::string(mode) + " '" +
                  UnixWorkFile(file) + "'");
}

HWND FindChildByText(HWND parent, const std::string& text) {
  for (HWND h : ChildrenInZOrder(parent)) {
    if (TextOf(h) == text) return h;
  }
  return nullptr;
}


size_t CountRecords(const Install& install) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(install.Path("data\\联系人资料\\*.ini").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  size_t n = 0;
  do ++n; while (FindNextFileA(h, &found));
  FindClose(h);
  return n;
}


std::string Card(const std::string& fnUtf8, const std::string& more = "") {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + fnUtf8 + "\r\n" + more + "END:VCARD\r\n";
}

std::vector<std::string> RecordFiles(const Install& install) {
  std::vector<std::string> files = MatchingFiles(install.Path("data\\联系人资料\\*"));
  std::sort(files.begin(), files.end());
  return files;
}

// A record file as the store writes it: the ten sections in table order, one key each.
std::string RecordText(const Fields& f) {
  static const char* const kKeys[10] = {"姓名", "年龄", "性别", "关系", "备注", "腾讯QQ", "邮政编码", "联系电话", "家庭地址", "其他"};
  std::string text;
  for (int i = 0; i < 10; ++i) {
    text += "[个人信息";
    text += std::to_string(i + 1) + "]\r\n" + kKeys[i] + "=" + f[i] + "\r\n";
  }
  return text;
}

HWND ProgressText(HWND progress) {
  for (HWND h : ChildrenInZOrder(progress)) {
    if (_stricmp(ClassOf(h).c_str(), "Static") == 0) return h;
  }
  return nullptr;
}

// The progress window once its text begins so: reading and storing each have a window of their own.
HWND WaitProgress(const App& app, const std::string& prefix, int timeoutMs = 30000) {
  HWND found = nullptr;
  Eventually([&] {
    HWND w = app.FindWindowByCaption(kProgressCaption);
    HWND t = w ? ProgressText(w) : nullptr;
    if (!t || TextOf(t).compare(0, prefix.size(), prefix) != 0) return false;
    found = w;
    return true;
  }, timeoutMs);
  return found;
}

TEST(Interop, MenuItemsImportAndExportTheShownContactOnlyWhileOneIsShown) {
  Session s;
  ASSERT_TRUE(s.query);
  const std::string csv = WorkFile("three.csv");
  ASSERT_TRUE(WriteFileText(csv, kThreeCsv));

  // With nothing stored, the export says so; with nothing shown, the card item is grayed and does nothing.
  ChooseSystemMenuItem(s, "x");
  EXPECT_EQ(AnswerMessageBox(s.app).text, "通讯录中还没有联系人，没有可导出的内容。");
  ChooseSystemMenuItem(s, "v");
  Settle(s.query);
  EXPECT_FALSE(s.app.FindDialogShownOrPending());  // the grayed item's key closes the menu and chooses nothing

  EXPECT_EQ(ImportByMenu(s, csv).text, "导入完成！\r\n新增 3 位，替换 0 位，跳过 0 位，拒绝 0 位。");
  ASSERT_EQ(s.Search("张三").caption, "");
  EXPECT_EQ(s.Shown(), kZhang);

  // The shown contact as one card, proposed under its name.
  ChooseSystemMenuItem(s, "v");
  HWND dialog = s.app.WaitDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(TextOf(FileDialogNameBox(dialog)), "张三");
  const std::string card = WorkFile("zhang.vcf");
  ConfirmAndWait(dialog, card);
  EXPECT_EQ(AnswerMessageBox(s.app).text, "导出成功！\r\n已导出 1 位联系人到文件：\r\n" + card);
  const std::string want =
      "BEGIN:VCARD\r\nVERSION:3.0\r\n"
      "N;CHARSET=UTF-8:\xE5\xBC\xA0\xE4\xB8\x89;;;;\r\n"
      "FN;CHARSET=UTF-8:\xE5\xBC\xA0\xE4\xB8\x89\r\n";
  EXPECT_EQ(ReadFileText(card).substr(0, want.size()), want);
  EXPECT_FALSE(FileExists(card + "." + std::to_string(s.app.Pid()) + ".tmp"));
}

TEST(Interop, DroppedFilesAreImportedAndBadOnesReported) {
  Session s;
  ASSERT_TRUE(s.query);
  const std::string csv = WorkFile("three.csv");
  const std::string truncated = WorkFile("truncated.vcf");
  const std::string other = WorkFile("notes.txt");
  ASSERT_TRUE(WriteFileText(csv, kThreeCsv));
  ASSERT_TRUE(WriteFileText(truncated, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:赵六\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:钱七\r\n"));
  ASSERT_TRUE(WriteFileText(other, "x"));

  ASSERT_TRUE(DropFiles(s.app, s.query, {other}));
  EXPECT_EQ(AnswerMessageBox(s.app).text,
            "导入失败！\r\n只能导入 vCard 名片（.vcf）和 CSV 表格（.csv）文件，谢谢！");
  ASSERT_TRUE(DropFiles(s.app, s.query, {truncated}));
  EXPECT_EQ(AnswerMessageBox(s.app).text, "导入失败！\r\n以下文件没有导入，其中的联系人都没有保存：\r\n" + truncated +
                                              "：文件不完整：最后一张名片没有结束");
  EXPECT_EQ(CountRecords(s.install), 0u);

  ASSERT_TRUE(DropFiles(s.app, s.query, {csv, truncated}));
  EXPECT_EQ(AnswerMessageBox(s.app).text,
            "导入完成！\r\n新增 3 位，替换 0 位，跳过 0 位，拒绝 0 位。\r\n\r\n"
            "以下文件没有导入，其中的联系人都没有保存：\r\n" + truncated + "：文件不完整：最后一张名片没有结束");
  EXPECT_EQ(CountRecords(s.install), 3u);
  EXPECT_FALSE(FileExists(s.install.RecordPath("赵六")));
}

TEST(Interop, NamesStoredAlreadyAreSkippedReplacedOrKeptBoth) {
  Session s;
  ASSERT_TRUE(s.query);
  const std::string first = WorkFile("first.vcf");
  ASSERT_TRUE(WriteFileText(first, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张三\r\nTEL:138-0000-0001\r\nEND:VCARD\r\n"));
  ASSERT_EQ(ImportByMenu(s, first).text, "导入完成！\r\n新增 1 位，替换 0 位，跳过 0 位，拒绝 0 位。");
  const std::string again = WorkFile("again.vcf");
  ASSERT_TRUE(WriteFileText(again,
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张三\r\nTEL:138-0000-0009\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:李四\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:王五\r\nEND:VCARD\r\n"));

  struct Answer {
    const char* button;
    const char* summary;
  };
  const Answer answers[] = {
      {"跳过(&S)", "导入完成！\r\n新增 2 位，替换 0 位，跳过 1 位，拒绝 0 位。"},
      {"替换(&R)", "导入完成！\r\n新增 0 位，替换 3 位，跳过 0 位，拒绝 0 位。"},
      {"都保留(&K)", "导入完成！\r\n新增 3 位，替换 0 位，跳过 0 位，拒绝 0 位。"},
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.button);
    ASSERT_TRUE(PickImportFile(s, again));
    HWND question = s.app.WaitWindow(kImportCaption);
    ASSERT_TRUE(question);
    EXPECT_FALSE(IsWindowEnabled(s.query));
    if (std::string(a.button) == "替换(&R)") {
      // Replace counts every stored name: the skip before stored 李四 and 王五.
      EXPECT_TRUE(FindChildByText(question, "要导入的 3 位联系人中，有 3 位的姓名已在通讯录中（或在导入的文件中重复）。\r\n"
                                            "请选择如何处理这些联系人："));
    } else if (std::string(a.button) == "跳过(&S)") {
      EXPECT_TRUE(FindChildByText(question, kExistingQuestion3));
    }
    HWND button = FindChildByText(question, a.button);
    ASSERT_TRUE(button);
    PostClick(button);
    EXPECT_EQ(AnswerMessageBox(s.app).text, a.summary);
  }
  ASSERT_EQ(s.Search("张三").caption, "");
  EXPECT_EQ(TextOf(s.q.at("编辑框9")), "138-0000-0009");
  for (const char* name : {"张三(2)", "李四(2)", "王五(2)"}) EXPECT_TRUE(FileExists(s.install.RecordPath(name))) << name;

  // Closing the question imports nothing.
  ASSERT_TRUE(PickImportFile(s, again));
  HWND question = s.app.WaitWindow(kImportCaption);
  ASSERT_TRUE(question);
  PostMessageA(question, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitGone(question));
  EXPECT_TRUE(WaitEnabled(s.query));
  Settle(s.query);
  EXPECT_EQ(CountRecords(s.install), 6u);
}

// The rows, top first, in which two captures of one control differ.
std::vector<int> RowsThatDiffer(const Pixels& a, const Pixels& b) {
  std::vector<int> rows;
  if (a.width != b.width || a.height != b.height) return {-1};
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.rgb[y * a.width + x] != b.rgb[y * b.width + x]) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

Pixels CaptionDrawnAs(HWND button, const std::string& caption) {
  SetTextOf(button, caption);
  return CaptureClientSettled(button);
}

// The skip button as the skin draws it: "&S" is an underlined S, "&&" an ampersand. Wine keeps no keyboard-cue
// state (WM_QUERYUISTATE answers 0), so the cues always show here; the skin's unit tests draw them hidden.
void CheckAccessKeyDrawn(HWND skip) {
  const Pixels underlined = CaptureClientSettled(skip);
  SaveScreenshot("question-access-keys");
  const Pixels plain = CaptionDrawnAs(skip, "跳过(S)");
  const Pixels ampersand = CaptionDrawnAs(skip, "跳过(&&S)");
  const Pixels again = CaptionDrawnAs(skip, "跳过(&S)");

  const std::vector<int> line = RowsThatDiffer(underlined, plain);
  ASSERT_FALSE(line.empty()) << "no line under the key";
  EXPECT_LE(line.back() - line.front(), 1) << "more than a line under the key: rows " << line.front() << " to "
                                           << line.back();
  EXPECT_GT(RowsThatDiffer(ampersand, plain).size(), 4u) << "no ampersand drawn for \"&&\"";
  EXPECT_TRUE(RowsThatDiffer(again, underlined).empty());
}

TEST(Interop, QuestionButtonsShowTheirAccessKeysAndTheKeyChoosesTheAnswer) {
  Session s;
  ASSERT_TRUE(s.query);
  const std::string card = WorkFile("zhang.vcf");
  ASSERT_TRUE(WriteFileText(card, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张三\r\nEND:VCARD\r\n"));
  ASSERT_EQ(ImportByMenu(s, card).text, "导入完成！\r\n新增 1 位，替换 0 位，跳过 0 位，拒绝 0 位。");

  struct Press {
    const char* keys;
    const char* summary;
  };
  const Press presses[] = {
      {"alt+s", "导入完成！\r\n新增 0 位，替换 0 位，跳过 1 位，拒绝 0 位。"},
      {"Tab Tab s", "导入完成！\r\n新增 0 位，替换 0 位，跳过 1 位，拒绝 0 位。"},  // the letter, from 都保留
      {"alt+k", "导入完成！\r\n新增 1 位，替换 0 位，跳过 0 位，拒绝 0 位。"},
  };
  bool drawingChecked = false;
  for (const Press& p : presses) {
    SCOPED_TRACE(p.keys);
    ASSERT_TRUE(PickImportFile(s, card));
    HWND question = s.app.WaitWindow(kImportCaption);
    ASSERT_TRUE(question);
    HWND skip = FindChildByText(question, "跳过(&S)");
    ASSERT_TRUE(skip);
    if (!drawingChecked) {
      drawingChecked = true;
      CheckAccessKeyDrawn(skip);
    }
    ASSERT_TRUE(WaitForeground(question));
    ASSERT_TRUE(XKey(p.keys));
    EXPECT_EQ(AnswerMessageBox(s.app).text, p.summary);
  }
  EXPECT_EQ(CountRecords(s.install), 2u);
  EXPECT_TRUE(FileExists(s.install.RecordPath("张三(2)")));
}

TEST(Interop, RefusalsAreNamedAndCharactersOutsideGbkComeInAsTheyAre) {
  Session s;
  ASSERT_TRUE(s.query);
  // UTF-8: a card without any name, a name no file can have, a name outside GBK, an address outside GBK.
  const std::string file = WorkFile("refused.vcf");
  ASSERT_TRUE(WriteFileText(file,
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:x\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:a/b\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xE5\xBC\xA0\xF0\x9F\x98\x80\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xE6\x9D\x8E\xE5\x9B\x9B\r\n"
                            "ADR;TYPE=HOME:;;\xE6\x9F\x90\xC4\x80\xE8\xB7\xAF;;;;\r\nEND:VCARD\r\n"));
  ASSERT_TRUE(PickImportFile(s, file));
  EXPECT_EQ(AnswerMessageBox(s.app).text,
            "导入完成！\r\n新增 3 位，替换 0 位，跳过 0 位，拒绝 1 位。\r\n\r\n被拒绝的联系人：\r\n"
            "（无姓名）：没有姓名\r\n\r\n"
            "以下联系人的姓名不能用作文件名，已改名保存（原名记入“其他”）：\r\na／b（a/b）");
  ASSERT_EQ(s.Search("李四").caption, "");
  EXPECT_EQ(WideTextOf(s.q.at("编辑框10")), L"\u67D0\u0100\u8DEF");  // 某Ā路
  SetWideTextOf(s.q.at("编辑框11"), L"\u5F20\U0001F600");               // 张😀
  PostClick(s.q.at("按钮3"));
  EXPECT_EQ(AnswerMessageBoxIfAny(s.app, s.query).caption, "");
  EXPECT_EQ(WideTextOf(s.q.at("编辑框2")), L"\u5F20\U0001F600");
}

// Letters the file system takes as one in either case (full-width Latin, Greek, Cyrillic) are one name to the
// import too: the duplicates are asked about, and "keep both" gives them names of their own.
TEST(Interop, NamesTheFileSystemFoldsAreOneNameToTheImport) {
  Session s;
  ASSERT_TRUE(s.query);
  std::string cards;
  for (const wchar_t* name : {L"ＴＯＭ", L"ｔｏｍ", L"Ωmega", L"ωmega", L"Анна", L"АННА", L"ÀB", L"àb"}) {
    cards += Card(Utf8(name));
  }
  const std::string file = WorkFile("folded.vcf");
  ASSERT_TRUE(WriteFileText(file, cards));
  ASSERT_TRUE(PickImportFile(s, file));
  HWND question = s.app.WaitWindow(kImportCaption);
  ASSERT_TRUE(question);
  EXPECT_TRUE(FindChildByText(question, "要导入的 8 位联系人中，有 4 位的姓名已在通讯录中（或在导入的文件中重复）。\r\n"
                                        "请选择如何处理这些联系人："));
  HWND keepBoth = FindChildByText(question, "都保留(&K)");
  ASSERT_TRUE(keepBoth);
  PostClick(keepBoth);
  EXPECT_EQ(AnswerMessageBox(s.app).text, "导入完成！\r\n新增 8 位，替换 0 位，跳过 0 位，拒绝 0 位。");
  // À is not in GBK: its name is a Unicode file name.
  std::vector<std::wstring> want = {L"ＴＯＭ.ini", L"ｔｏｍ(2).ini", L"Ωmega.ini", L"ωmega(2).ini",
                                    L"Анна.ini",   L"АННА(2).ini",  L"\u00C0B.ini", L"\u00E0b(2).ini"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(MatchingFilesW(ToWide(s.install.Path("data\\联系人资料\\*"))), want);
  EXPECT_EQ(ReadFileText(s.install.RecordPath("ωmega(2)")), RecordText({"ωmega(2)", "", "", "", "", "", "", "", "", ""}));
}

// A name no file can have is stored under its nearest usable form, with the whole name as the last line of
// 其他; a final dot needs no change (the record is "<name>.ini"). A name that then meets another follows the
// question on names given twice.
TEST(Interop, NamesNoFileCanHaveAreStoredUnderTheirNearestForm) {
  Session s;
  ASSERT_TRUE(s.query);
  const std::string file = WorkFile("nearest.vcf");
  ASSERT_TRUE(WriteFileText(file, Card("Mr. John Doe Sr.", "TEL:138-0000-0001\r\n") + Card("CON") +
                                      Card("a/b", "NOTE:" + Utf8(L"第一行") + "\r\n") + Card("1:2") +
                                      Card(Utf8(L"a／b"))));
  ASSERT_TRUE(PickImportFile(s, file));
  HWND question = s.app.WaitWindow(kImportCaption);
  ASSERT_TRUE(question);
  EXPECT_TRUE(FindChildByText(question, "要导入的 5 位联系人中，有 1 位的姓名已在通讯录中（或在导入的文件中重复）。\r\n"
                                        "请选择如何处理这些联系人："));
  HWND skip = FindChildByText(question, "跳过(&S)");
  ASSERT_TRUE(skip);
  PostClick(skip);
  EXPECT_EQ(AnswerMessageBox(s.app).text,
            "导入完成！\r\n新增 4 位，替换 0 位，跳过 1 位，拒绝 0 位。\r\n\r\n"
            "以下联系人的姓名不能用作文件名，已改名保存（原名记入“其他”）：\r\nＣON（CON）\r\na／b（a/b）\r\n1：2（1:2）");
  std::vector<std::string> want = {"1：2.ini", "Mr. John Doe Sr..ini", "a／b.ini", "ＣON.ini"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(RecordFiles(s.install), want);
  EXPECT_EQ(ReadFileText(s.install.RecordPath("ＣON")), RecordText({"ＣON", "", "", "", "", "", "", "", "", "姓名：CON"}));
  EXPECT_EQ(ReadFileText(s.install.RecordPath("Mr. John Doe Sr.")),
            RecordText({"Mr. John Doe Sr.", "", "", "", "", "", "", "138-0000-0001", "", ""}));
  ASSERT_EQ(s.Search("a／b").caption, "");
  EXPECT_EQ(TextOf(s.q.at("编辑框1")), "第一行\r\n姓名：a/b");
}

// A name longer than a file name holds is cut to the longest that fits (83 Chinese characters), the whole
// name in 其他; "keep both" then gives up a character to the number.
TEST(Interop, NamesTooLongForAFileAreCutToTheLongestThatFits) {
  Session s;
  ASSERT_TRUE(s.query);
  auto zhang = [](size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += "张";
    return out;
  };
  const std::string full = zhang(150), cut = zhang(83), second = zhang(82) + "(2)";
  const std::string file = WorkFile("long.vcf");
  const std::string card = Card(Utf8(std::wstring(150, L'张')));
  ASSERT_TRUE(WriteFileText(file, card + card));
  ASSERT_TRUE(PickImportFile(s, file));
  HWND question = s.app.WaitWindow(kImportCaption);
  ASSERT_TRUE(question);
  HWND keepBoth = FindChildByText(question, "都保留(&K)");
  ASSERT_TRUE(keepBoth);
  PostClick(keepBoth);
  EXPECT_EQ(AnswerMessageBox(s.app).text,
            "导入完成！\r\n新增 2 位，替换 0 位，跳过 0 位，拒绝 0 位。\r\n\r\n"
            "以下联系人的姓名不能用作文件名，已改名保存（原名记入“其他”）：\r\n" +
                cut + "（" + full + "）\r\n" + second + "（" + full + "）");
  std::vector<std::string> want = {cut + ".ini", second + ".ini"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(RecordFiles(s.install), want);
  EXPECT_EQ(ReadFileText(s.install.RecordPath(cut)), RecordText({cut, "", "", "", "", "", "", "", "", "姓名：" + full}));
}

TEST(Interop, LongImportShowsProgressStaysResponsiveAndCancelKeepsWhatWasStored) {
  Session s;
  ASSERT_TRUE(s.query);
  constexpr int kCount = 4000;
  std::string csv = "姓名,联系电话,其他\r\n";
  for (int i = 0; i < kCount; ++i) {
    char row[96];
    wsprintfA(row, "联系人%04d,138-0000-%04d,\"第一行\r\n第二行\"\r\n", i, i);
    csv += row;
  }
  const std::string file = WorkFile("many.csv");
  ASSERT_TRUE(WriteFileText(file, csv));
  ASSERT_TRUE(PickImportFile(s, file));
  HWND progress = WaitProgress(s.app, "已保存 ");
  ASSERT_TRUE(progress);
  EXPECT_FALSE(IsWindowEnabled(s.query));
  HWND bar = nullptr;
  for (HWND h : ChildrenInZOrder(progress)) {
    if (ClassOf(h) == "msctls_progress32") bar = h;
  }
  ASSERT_TRUE(bar);
  const std::string shown = TextOf(ProgressText(progress));
  const std::string tail = " / 4000 位";
  ASSERT_GT(shown.size(), tail.size());
  EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail) << shown;
  // Responsive: it answers at once while it works, the bar moves, and the main window repaints.
  const int before = static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0));
  const DWORD start = GetTickCount();
  EXPECT_TRUE(Sync(progress, 1000));
  EXPECT_LT(GetTickCount() - start, 1000u);
  EXPECT_TRUE(Eventually([&] { return SendMessageA(bar, PBM_GETPOS, 0, 0) > before; }));
  ASSERT_TRUE(InvalidateRect(s.query, nullptr, TRUE));
  EXPECT_TRUE(Eventually([&] { return !GetUpdateRect(s.query, nullptr, FALSE); }));
  // A command posted to the disabled window meanwhile does not run: no search, no box.
  PostClick(s.q.at("按钮3"));
  EXPECT_TRUE(Settle(s.query));
  EXPECT_FALSE(s.app.FindDialogShownOrPending());
  EXPECT_TRUE(IsWindowVisible(progress));
  SaveScreenshot("import-progress");

  HWND cancel = FindChildByText(progress, "取消");
  ASSERT_TRUE(cancel);
  PostClick(cancel);
  const MessageBoxInfo summary = AnswerMessageBox(s.app, 30000);
  const std::string head = "导入已取消：已保存的联系人保留，其余的没有导入。\r\n新增 ";
  ASSERT_EQ(summary.text.substr(0, head.size()), head);
  const unsigned added = static_cast<unsigned>(atoi(summary.text.c_str() + head.size()));
  EXPECT_GT(added, 0u);
  EXPECT_LT(added, static_cast<unsigned>(kCount));
  char counts[128];
  wsprintfA(counts, "%u 位，替换 0 位，跳过 0 位，拒绝 0 位。", added);
  EXPECT_EQ(summary.text.substr(head.size()), counts);
  EXPECT_EQ(CountRecords(s.install), added);
  EXPECT_FALSE(IsWindow(progress) && IsWindowVisible(progress));
  EXPECT_TRUE(WaitEnabled(s.query));
}

// A file large enough to take its time: the window shows while it is read, and Cancel there stores nothing.
TEST(Interop, CancelWhileALargeFileIsReadStoresNothingAndSaysSo) {
  Session s;
  ASSERT_TRUE(s.query);
  std::string cards;
  const std::string note = "NOTE:" + std::string(200, 'x') + "\r\n";
  for (int i = 0; cards.size() < (24u << 20); ++i) {
    char fn[32];
    wsprintfA(fn, "Contact %06d", i);
    cards += Card(fn, note);
  }
  const std::string file = WorkFile("large.vcf");
  ASSERT_TRUE(WriteFileText(file, cards));
  ASSERT_TRUE(PickImportFile(s, file));
  HWND progress = WaitProgress(s.app, "正在读取");
  ASSERT_TRUE(progress);
  EXPECT_FALSE(IsWindowEnabled(s.query));
  HWND cancel = FindChildByText(progress, "取消");
  ASSERT_TRUE(cancel);
  PostClick(cancel);
  EXPECT_EQ(AnswerMessageBox(s.app, 120000).text, "导入已取消：没有保存任何联系人。");
  EXPECT_EQ(CountRecords(s.install), 0u);
  EXPECT_TRUE(WaitEnabled(s.query));
}

// An export cut short leaves its temporary beside the target; the next start removes it through the journal
// of that process, and only files named as its temporaries.
TEST(Interop, ExportLeftoversOfAnEndedRunAreRemovedAtStart) {
  const std::string leftover = WorkFile("all.vcf.99999999.tmp");
  const std::string other = WorkFile("all.vcf");
  ASSERT_TRUE(WriteFileText(leftover, "BEGIN:VCARD\r\n"));
  ASSERT_TRUE(WriteFileText(other, "kept"));
  {
    const Install install(CurrentTestName() + "-ended");
    const std::string journal = install.Path("data\\导出中的临时文件.99999999.txt");
    ASSERT_TRUE(WriteFileText(journal, leftover + "\r\n" + other + "\r\n"));
    const App app(install);
    ASSERT_TRUE(app.WaitWindow(kQueryCaption));
    EXPECT_TRUE(Eventually([&] { return !FileExists(leftover) && !FileExists(journal); }));
    EXPECT_EQ(ReadFileText(other), "kept");
  }

  // A finished export leaves neither a temporary nor a journal.
  Session s;
  ASSERT_TRUE(s.query);
  const std::string csv = WorkFile("three.csv");
  ASSERT_TRUE(WriteFileText(csv, kThreeCsv));
  ASSERT_EQ(ImportByMenu(s, csv).text, "导入完成！\r\n新增 3 位，替换 0 位，跳过 0 位，拒绝 0 位。");
  const std::string path = WorkFile("done.vcf");
  EXPECT_EQ(ExportAllByMenu(s, path, 0).text, "导出成功！\r\n已导出 3 位联系人到文件：\r\n" + path);
  EXPECT_FALSE(FileExists(path + "." + std::to_string(s.app.Pid()) + ".tmp"));
  EXPECT_EQ(MatchingFiles(s.install.Path("data\\导出中的临时文件.*")), std::vector<std::string>{});
}

TEST(Interop, ExportOfThreeIsReadBackByParsersOfTheirOwn) {
  Session s;
  ASSERT_TRUE(s.query);
  const std::string csv = WorkFile("three.csv");
  ASSERT_TRUE(WriteFileText(csv, kThreeCsv));
  ASSERT_EQ(ImportByMenu(s, csv).text, "导入完成！\r\n新增 3 位，替换 0 位，跳过 0 位，拒绝 0 位。");
  struct Export {
    int type;
    const char* kind;
    const char* file;
  };
  for (const Export& e : {Export{0, "vcard", "all.vcf"}, Export{1, "google", "google.csv"},
                          Export{2, "outlook", "outlook.csv"}}) {
    SCOPED_TRACE(e.kind);
    const std::string path = WorkFile(e.file);
    EXPECT_EQ(ExportAllByMenu(s, path, e.type).text, "导出成功！\r\n已导出 3 位联系人到文件：\r\n" + path);
    EXPECT_TRUE(RunShell("/usr/bin/python3 '" YSL_SOURCE_DIR "/tests/e2e/read_back.py' " + std::string(e.kind) + " '" +
                         UnixWorkFile(e.file) + "'"));
    if (e.type == 0) {
      EXPECT_TRUE(ReadBackByIcalJs("three", e.file));
    }
  }
}

TEST(Interop, VCardExportConvertsBitmapPhotosAndCountsThoseLeftOut) {
  Session s;
  ASSERT_TRUE(s.query);
  const std::string csv = WorkFile("three.csv");
  ASSERT_TRUE(WriteFileText(csv, kThreeCsv));
  ASSERT_EQ(ImportByMenu(s, csv).text, "导入完成！\r\n新增 3 位，替换 0 位，跳过 0 位，拒绝 0 位。");
  const Bytes bmp = MakeBmp(5, 3, [](int x, int y) { return RGB(40 * x, 60 * y, 200); });
  const Bytes junk = ToBytes("no picture at all");
  // A lossless WebP of 12000 x 12000 pixels of one colour, in 28 bytes: it decodes, but is too large to convert.
  const Bytes largeWebp = {0x52, 0x49, 0x46, 0x46, 0x14, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50,
                           0x38, 0x4C, 0x08, 0x00, 0x00, 0x00, 0x2F, 0xDF, 0xEE, 0xB7, 0x0B, 0x88, 0x88, 0x08};
  ASSERT_TRUE(WriteFileBytes(s.install.PhotoPath("张三"), bmp));
  ASSERT_TRUE(WriteFileBytes(s.install.PhotoPath("李四"), junk));
  ASSERT_TRUE(WriteFileBytes(s.install.PhotoPath("王五"), largeWebp));
  // A NUL in 王五's 其他, as the store keeps it: no export may write it.
  std::string record = ReadFileText(s.install.RecordPath("王五"));
  const size_t other = record.find("=a\\b;c,d");
  ASSERT_NE(other, std::string::npos) << record;
  record.replace(other, 8, "=a%x00\\b;c,d");
  ASSERT_TRUE(WriteFileText(s.install.RecordPath("王五"), record));

  const std::string path = WorkFile("photos.vcf");
  EXPECT_EQ(ExportAllByMenu(s, path, 0).text, "导出成功！\r\n已导出 3 位联系人到文件：\r\n" + path +
                                                  "\r\n其中 1 位联系人的相片已损坏或无法识别，没有导出。"
                                                  "\r\n其中 1 位联系人的相片太大，无法转换，没有导出。"
                                                  "\r\n其中 1 位联系人的资料中有无法导出的控制字符，已略去。");
  const std::string card = ReadFileText(path);
  // One photo, 张三's, as PNG: its base64 starts with the PNG signature's.
  const size_t photo = card.find("PHOTO");
  ASSERT_NE(photo, std::string::npos);
  EXPECT_EQ(card.compare(photo, 37, "PHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgo"), 0);
  EXPECT_EQ(card.find("PHOTO", photo + 1), std::string::npos);
  const size_t zhang = card.find("\r\nFN;CHARSET=UTF-8:\xE5\xBC\xA0\xE4\xB8\x89\r\n");  // the card is UTF-8
  ASSERT_NE(zhang, std::string::npos);
  EXPECT_LT(zhang, photo);
  EXPECT_GT(card.find("END:VCARD", zhang), photo);
  EXPECT_TRUE(FileBytes(s.install.PhotoPath("张三")) == bmp);
  EXPECT_TRUE(FileBytes(s.install.PhotoPath("李四")) == junk);
  EXPECT_NE(card.find("\r\nNOTE:a\\\\b;c\\,d\r\n"), std::string::npos) << "the NUL left out, the rest kept";
  EXPECT_EQ(card.find('\0'), std::string::npos);

  // Both CSV forms leave it out and say so.
  for (const int type : {1, 2}) {
    SCOPED_TRACE(type);
    const std::string table = WorkFile(type == 1 ? "google.csv" : "outlook.csv");
    EXPECT_EQ(ExportAllByMenu(s, table, type).text, "导出成功！\r\n已导出 3 位联系人到文件：\r\n" + table +
                                                        "\r\n其中 1 位联系人的资料中有无法导出的控制字符，已略去。");
    EXPECT_EQ(ReadFileText(table).find('\0'), std::string::npos);
  }
}

TEST(Interop, ImportLeavesOutPhotosThatAreNoPictureAndCountsThem) {
  Session s;
  ASSERT_TRUE(s.query);
  // Thunderbird's 4.0 data: URI with its comma escaped, and a 2.1 card whose photo is no picture.
  const std::string path = WorkFile("photos.vcf");
  ASSERT_TRUE(WriteFileText(path,
                            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:张三\r\n"
                            "PHOTO:data:image/jpeg;base64\\,/9j/4AAQSkZJRgABAQ==\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:李四\r\n"
                            "PHOTO;ENCODING=BASE64;TYPE=JPEG:aGVsbG8=\r\n\r\nEND:VCARD\r\n"));
  EXPECT_EQ(ImportByMenu(s, path).text,
            "导入完成！\r\n新增 2 位，替换 0 位，跳过 0 位，拒绝 0 位。\r\n其中 1 位联系人的相片无法识别，没有保存。");
  EXPECT_TRUE(FileBytes(s.install.PhotoPath("张三")) ==
              (Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01}));
  EXPECT_TRUE(FileExists(s.install.RecordPath("李四")));
  EXPECT_TRUE(FileBytes(s.install.PhotoPath("李四")).empty()) << "the card's bytes are not kept as a photo";
}

// What a phone's card says that has no field is kept in 其他 as labelled lines, counted in the summary, and goes
// back to its own properties on export.
TEST(Interop, DataWithoutAFieldIsKeptInOtherCountedAndExportedInPlace) {
  Session s;
  ASSERT_TRUE(s.query);
  const std::string path = WorkFile("phone.vcf");
  ASSERT_TRUE(WriteFileText(path, Card("Ann Lee ", "NICKNAME:Annie\r\nORG:Example Co\r\nTITLE:Engineer\r\n"
                                                   "BDAY:1990-01-15\r\nTEL;TYPE=CELL:\r\n  +1 650 253 0000 \r\n"
                                                   "ADR;TYPE=HOME:;;1600 Amphitheatre Pkwy;Mountain View;CA;94043;USA\r\n"
                                                   "ADR;TYPE=WORK:;;1 Main St;Springfield;IL;62701;USA\r\n"
                                                   "URL:http://example.org/ann\r\nNOTE:hello\r\n") +
                                      Card("Bob")));
  EXPECT_EQ(ImportByMenu(s, path).text,
            "导入完成！\r\n新增 2 位，替换 0 位，跳过 0 位，拒绝 0 位。\r\n"
            "其中 1 位联系人有本程序没有对应栏目的资料，已记入“其他”。");
  SYSTEMTIME now;
  GetLocalTime(&now);
  const int age = now.wYear - 1990 - (now.wMonth == 1 && now.wDay < 15 ? 1 : 0);
  EXPECT_EQ(ReadFileText(s.install.RecordPath("Ann Lee")),
            RecordText({"Ann Lee", std::to_string(age), "", "", "Annie", "", "94043", "+1 650 253 0000",
                        "1600 Amphitheatre Pkwy, Mountain View, CA, USA",
                        "hello%r%n生日：1990-01-15%r%n单位：Example Co%r%n职务：Engineer%r%n"
                        "地址：1 Main St, Springfield, IL 62701, USA%r%n网址：http://example.org/ann"}));

  const std::string out = WorkFile("out.vcf");
  ASSERT_EQ(ExportAllByMenu(s, out, 0).text, "导出成功！\r\n已导出 2 位联系人到文件：\r\n" + out);
  const std::string card = ReadFileText(out);
  for (const char* line : {"\r\nBDAY:1990-01-15\r\n", "\r\nORG:Example Co\r\n", "\r\nTITLE:Engineer\r\n",
                           "\r\nADR:;;1 Main St\\, Springfield\\, IL 62701\\, USA;;;;\r\n",
                           "\r\nURL:http://example.org/ann\r\n"}) {
    EXPECT_NE(card.find(line), std::string::npos) << line << card;
  }
  // The note, and the line of the age for programs that do not know our own property.
  EXPECT_NE(card.find("\r\nNOTE;CHARSET=UTF-8:hello\\n" + Utf8(L"年龄：") + std::to_string(age) + "\r\n"),
            std::string::npos) << card;
  EXPECT_TRUE(ReadBackByIcalJs("placed", "out.vcf"));
  EXPECT_TRUE(RunShell("/usr/bin/python3 '" YSL_SOURCE_DIR "/tests/e2e/read_back.py' placed '" + UnixWorkFile("out.vcf") +
                       "'"));
}

TEST(Interop, RoundTripThroughVCardGivesBackTheStoredBytes) {
  // The first installation: the three contacts, and one with a photo, from a card.
  Bytes photo = {0xFF, 0xD8, 0xFF, 0xE0};
  for (int i = 0; i < 3000; ++i) photo.push_back(static_cast<unsigned char>(i * 31 + 7));
  std::string base64;
  {
    static const char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    for (; i + 2 < photo.size(); i += 3) {
      const unsigned v = (photo[i] << 16) | (photo[i + 1] << 8) | photo[i + 2];
      base64 += {k[v >> 18], k[(v >> 12) & 63], k[(v >> 6) & 63], k[v & 63]};
    }
    const unsigned v = photo[i] << 16 | (i + 1 < photo.size() ? photo[i + 1] << 8 : 0);
    base64 += {k[v >> 18], k[(v >> 12) & 63]};
    base64 += i + 1 < photo.size() ? std::string{k[(v >> 6) & 63], '='} : std::string("==");
  }
  const std::string csv = WorkFile("three.csv");
  const std::string card = WorkFile("photo.vcf");
  ASSERT_TRUE(WriteFileText(csv, kThreeCsv));
  ASSERT_TRUE(WriteFileText(card, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:赵六\r\nPHOTO;ENCODING=b;TYPE=JPEG:" + base64 +
                                      "\r\nEND:VCARD\r\n"));
  const std::string exported = WorkFile("everything.vcf");
  std::vector<std::string> names = {"张三", "李四", "王五", "赵六"};
  {
    Session a("Interop.RoundTrip-first-run");
    ASSERT_TRUE(a.query);
    ASSERT_TRUE(DropFiles(a.app, a.query, {csv, card}));
    ASSERT_EQ(AnswerMessageBox(a.app).text, "导入完成！\r\n新增 4 位，替换 0 位，跳过 0 位，拒绝 0 位。");
    ASSERT_EQ(ExportAllByMenu(a, exported, 0).text, "导出成功！\r\n已导出 4 位联系人到文件：\r\n" + exported);
    EXPECT_TRUE(FileBytes(a.install.PhotoPath("赵六")) == photo);

    Session b("Interop.RoundTrip-second-run");
    ASSERT_TRUE(b.query);
    ASSERT_TRUE(DropFiles(b.app, b.query, {exported}));
    ASSERT_EQ(AnswerMessageBox(b.app).text, "导入完成！\r\n新增 4 位，替换 0 位，跳过 0 位，拒绝 0 位。");
    for (const std::string& n : names) {
      SCOPED_TRACE(n);
      const Bytes record = FileBytes(a.install.RecordPath(n));
      EXPECT_FALSE(record.empty());
      EXPECT_TRUE(FileBytes(b.install.RecordPath(n)) == record);
      EXPECT_TRUE(FileBytes(b.install.PhotoPath(n)) == FileBytes(a.install.PhotoPath(n)));
    }
    ASSERT_EQ(b.Search("张三").caption, "");
    EXPECT_EQ(b.Shown(), kZhang);
  }
}

TEST(Interop, TypedExtensionDecidesTheExportFormAndCardsAreKnownByTheirText) {
  const std::string csv = WorkFile("three.csv");
  ASSERT_TRUE(WriteFileText(csv, kThreeCsv));
  const std::string typed = WorkFile("x.csv");
  {
    Session a("Interop.TypedExtension-first-run");
    ASSERT_TRUE(a.query);
    ASSERT_EQ(ImportByMenu(a, csv).text, "导入完成！\r\n新增 3 位，替换 0 位，跳过 0 位，拒绝 0 位。");
    // x.csv typed with the vCard type left chosen: Google's CSV, as the name says.
    ASSERT_EQ(ExportAllByMenu(a, typed, 0).text, "导出成功！\r\n已导出 3 位联系人到文件：\r\n" + typed);
  }
  const std::string head = "\xEF\xBB\xBF" "First Name,";
  EXPECT_EQ(ReadFileText(typed).substr(0, head.size()), head);
  EXPECT_TRUE(RunShell("/usr/bin/python3 '" YSL_SOURCE_DIR "/tests/e2e/read_back.py' google '" +
                       UnixWorkFile("x.csv") + "'"));

  Session b("Interop.TypedExtension-second-run");
  ASSERT_TRUE(b.query);
  ASSERT_EQ(ImportByMenu(b, typed).text, "导入完成！\r\n新增 3 位，替换 0 位，跳过 0 位，拒绝 0 位。");
  ASSERT_EQ(b.Search("张三").caption, "");
  EXPECT_EQ(b.Shown(), kZhang);

  // A card saved as .csv is read as a card; one called .txt, with a mark and a blank line first, is taken
  // when dropped.
  const std::string cardCsv = WorkFile("card.csv");
  const std::string cardTxt = WorkFile("card.txt");
  ASSERT_TRUE(WriteFileText(cardCsv, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:赵六\r\nTEL:138-0000-0006\r\nEND:VCARD\r\n"));
  ASSERT_TRUE(WriteFileText(cardTxt, "\xEF\xBB\xBF\r\nbegin:vcard\r\nVERSION:3.0\r\nFN:Sun Ba\r\nend:vcard\r\n"));
  EXPECT_EQ(ImportByMenu(b, cardCsv).text, "导入完成！\r\n新增 1 位，替换 0 位，跳过 0 位，拒绝 0 位。");
  ASSERT_TRUE(DropFiles(b.app, b.query, {cardTxt}));
  EXPECT_EQ(AnswerMessageBox(b.app).text, "导入完成！\r\n新增 1 位，替换 0 位，跳过 0 位，拒绝 0 位。");
  ASSERT_EQ(b.Search("赵六").caption, "");
  EXPECT_EQ(b.Shown(), (Fields{"赵六", "", "", "", "", "", "", "138-0000-0006", "", ""}));
  EXPECT_TRUE(FileExists(b.install.RecordPath("Sun Ba")));
  EXPECT_EQ(CountRecords(b.install), 5u);
}

}  // namespace
}  // namespace e2e
