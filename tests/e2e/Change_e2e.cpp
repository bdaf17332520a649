// Changing the shown contact from the query window's own menu (system menu, right-click): the add window
// opens filled with it and says so in its title and button, the contact is stored over itself without a
// question, a new name makes it a rename, the name of another stored contact asks before replacing it, and
// the query window then shows the contact as stored.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Layouts.h"
#include "tests/e2e/Session.h"

namespace e2e {
namespace {

const char kAdded[] = "联系人添加成功，请在雁书录查询，谢谢！";
const Fields kZhang = {"张三", "28", "男", "同学", "", "123456", "100080", "13800138000", "北京", "第一行\r\n第二行"};
const Fields kLi = {"李四", "30", "女", "同事", "", "654321", "200030", "13700137000", "上海", ""};

std::string ChangeTitle(const std::string& name) { return "修改联系人“" + name + "” - 雁书笺 V1.0"; }
std::string Saved(const std::string& name) { return "联系人“" + name + "”已保存。"; }

// Opens the add window through the query window's own menu, with the item's access key E; it is titled
// with the name the contact is stored under.
HWND OpenChangeBy(Session& s, const std::function<void()>& openMenu, const std::string& name) {
  EXPECT_TRUE(WaitForeground(s.query));
  EXPECT_TRUE(ChooseMenuItem(s.app, openMenu, "e"));
  return s.app.WaitWindow(ChangeTitle(name));
}

// Waits for the program's box and saves the screen with it.
void ShootBox(Session& s, const std::string& name) {
  HWND box = s.app.WaitDialog();
  ASSERT_TRUE(box);
  ASSERT_TRUE(Settle(box));
  SaveScreenshot(name);
}

void AddContact(Session& s, const Fields& fields, const std::string& photoPath = "") {
  AddForm add(s);
  ASSERT_TRUE(add.window);
  add.Fill(fields);
  if (!photoPath.empty()) add.ChoosePhoto(photoPath);
  ASSERT_EQ(add.Create().text, kAdded);
  add.Close();
}

TEST(Change, TheShownContactIsChangedAndRenamedThroughTheWindowsOwnMenu) {
  DataHome home(true);
  Trash trash;
  Session s;
  ASSERT_TRUE(s.query);
  const std::string photoPath = s.install.Path("p.bmp");
  ASSERT_TRUE(WriteFileBytes(photoPath, MakeBmp(8, 8, [](int, int) { return RGB(255, 0, 0); })));
  AddContact(s, kZhang, photoPath);
  AddContact(s, kLi);
  const Bytes liRecord = [&] {
    Bytes b;
    ReadFileBytes(s.install.RecordPath("李四"), b);
    return b;
  }();
  ASSERT_TRUE(WaitEnabled(s.query));
  ASSERT_EQ(s.Search("张三").caption, "");
  const Bytes photo = [&] {
    Bytes b;
    ReadFileBytes(s.install.PhotoPath("张三"), b);
    return b;
  }();

  // The system menu: filled with the shown contact and its photo, titled by its name, the button a save.
  HWND window = OpenChangeBy(s, [] { XKey("alt+space"); }, "张三");
  ASSERT_TRUE(window);
  auto c = AddControls(window);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(TextOf(c.at(kBoxes[i])), kZhang[i]) << kBoxes[i];
  EXPECT_PIXEL(c.at("图片框1"), 2, 2, RGB(255, 0, 0));
  EXPECT_EQ(TextOf(c.at("按钮1")), "保存修改");
  ASSERT_TRUE(Settle(window));
  SaveScreenshot("change-window");
  // Stored over itself: no replace question, the message names it, and the old version is in the Recycle Bin.
  SetTextOf(c.at("编辑框9"), "13900139000");
  PostClick(c.at("按钮1"));
  ShootBox(s, "change-saved");
  MessageBoxInfo box = AnswerMessageBox(s.app);
  EXPECT_EQ(box.text, Saved("张三"));
  EXPECT_EQ(box.buttons.size(), 1u);
  ASSERT_TRUE(Settle(window));
  EXPECT_EQ(s.app.FindDialogShownOrPending(), nullptr);
  EXPECT_EQ(trash.Added(), (std::vector<std::string>{"张三.ini", "张三.jpg"}));
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitDestroyed(window));
  // The query window shows the stored contact again: the new number, the same photo.
  EXPECT_TRUE(Eventually([&] { return TextOf(s.q.at("编辑框9")) == "13900139000"; }));
  EXPECT_EQ(TextOf(s.q.at("编辑框2")), "张三");
  EXPECT_PIXEL(s.q.at("图片框1"), 2, 2, RGB(255, 0, 0));

  // The right-click menu, and a new name: stored under it, the old one goes to the Recycle Bin after Yes.
  ASSERT_TRUE(WaitEnabled(s.query));
  RECT label;
  GetWindowRect(s.q.at("标签2"), &label);
  window = OpenChangeBy(s, [&] { XRightClick(label.left + 5, label.top + 5); }, "张三");
  ASSERT_TRUE(window);
  c = AddControls(window);
  EXPECT_EQ(TextOf(c.at("编辑框9")), "13900139000");
  SetTextOf(c.at("编辑框2"), "张三丰");
  PostClick(c.at("按钮1"));
  EXPECT_EQ(AnswerMessageBox(s.app).text, Saved("张三丰"));
  EXPECT_EQ(AnswerQuestion(s.app, IDYES).text, "联系人已保存为“张三丰”。\r\n要把原来的联系人“张三”移到回收站吗？");
  EXPECT_TRUE(Eventually([&] { return !FileExists(s.install.RecordPath("张三")); }));
  EXPECT_TRUE(Eventually([&] { return !FileExists(s.install.PhotoPath("张三")); }));
  // The window now changes the contact under its new name.
  EXPECT_EQ(s.app.FindWindowByCaption(ChangeTitle("张三丰")), window);
  // The copy kept when the number changed, and now the files themselves (the trash tells equal names apart).
  std::vector<std::string> trashed;
  Eventually([&] { return (trashed = trash.Added()).size() == 4u; });
  ASSERT_EQ(trashed.size(), 4u);
  for (const char* start : {"张三.ini", "张三.jpg"}) {
    EXPECT_EQ(std::count_if(trashed.begin(), trashed.end(), [&](const std::string& n) { return n.rfind(start, 0) == 0; }),
              2) << start;
  }
  Bytes moved;
  ReadFileBytes(s.install.PhotoPath("张三丰"), moved);
  EXPECT_TRUE(moved == photo);

  // The name of another stored contact: that one is asked for, and No leaves it as it was.
  SetTextOf(c.at("编辑框2"), "李四");
  PostClick(c.at("按钮1"));
  ShootBox(s, "change-other-question");
  EXPECT_EQ(AnswerQuestion(s.app, IDNO).text, "已有联系人“李四”，要用现在填写的内容替换它吗？");
  EXPECT_EQ(s.app.FindDialogShownOrPending(), nullptr);
  Bytes li;
  ReadFileBytes(s.install.RecordPath("李四"), li);
  EXPECT_TRUE(li == liRecord);
  EXPECT_EQ(s.app.FindWindowByCaption(ChangeTitle("张三丰")), window);
  // Back to its own name: its own record again, without a question.
  SetTextOf(c.at("编辑框2"), "张三丰");
  SetTextOf(c.at("编辑框4"), "女");
  PostClick(c.at("按钮1"));
  EXPECT_EQ(AnswerMessageBox(s.app).text, Saved("张三丰"));
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitDestroyed(window));
  EXPECT_TRUE(Eventually([&] { return TextOf(s.q.at("编辑框2")) == "张三丰"; }));
  EXPECT_EQ(TextOf(s.q.at("编辑框11")), "张三丰");

  EXPECT_EQ(TextOf(s.q.at("编辑框4")), "女");

  // "添加联系人" still opens the empty window, as it was designed.
  AddForm fresh(s);
  ASSERT_TRUE(fresh.window);
  EXPECT_EQ(TextOf(fresh.c.at("编辑框2")), "");
  EXPECT_EQ(TextOf(fresh.c.at("按钮1")), "添加联系人");
}

// Another letter case reaches the same record file: it is the same contact, saved without a question and
// without a rename.
TEST(Change, AnotherLetterCaseOfTheNameIsTheSameContact) {
  DataHome home(true);
  Trash trash;
  Session s;
  ASSERT_TRUE(s.query);
  Fields tom = kLi;
  tom[0] = "Tom";
  AddContact(s, tom);
  ASSERT_TRUE(WaitEnabled(s.query));
  ASSERT_EQ(s.Search("Tom").caption, "");
  HWND window = OpenChangeBy(s, [] { XKey("alt+space"); }, "Tom");
  ASSERT_TRUE(window);
  auto c = AddControls(window);
  SetTextOf(c.at("编辑框2"), "TOM");
  SetTextOf(c.at("编辑框5"), "朋友");
  PostClick(c.at("按钮1"));
  EXPECT_EQ(AnswerMessageBox(s.app).text, Saved("TOM"));
  ASSERT_TRUE(Settle(window));
  EXPECT_EQ(s.app.FindDialogShownOrPending(), nullptr);
  EXPECT_EQ(trash.Added(), (std::vector<std::string>{"Tom.ini", "Tom.jpg"}));  // the old version, as stored
  EXPECT_EQ(MatchingFiles(s.install.Path("data\\联系人资料\\*")).size(), 1u);
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitDestroyed(window));
  EXPECT_TRUE(Eventually([&] { return TextOf(s.q.at("编辑框5")) == "朋友"; }));
}

}  // namespace
}  // namespace e2e
