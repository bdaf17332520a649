// Changing the shown contact from the query window's own menu (system menu, right-click): the add window
// opens filled with it, a change is stored after the replace question, a new name makes it a rename, and the
// query window then shows the contact as stored.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Layouts.h"
#include "tests/e2e/Session.h"

namespace e2e {
namespace {

const char kAdded[] = "联系人添加成功，请在雁书录查询，谢谢！";
const Fields kZhang = {"张三", "28", "男", "同学", "", "123456", "100080", "13800138000", "北京", "第一行\r\n第二行"};

// Opens the add window through the query window's own menu, with the item's access key E.
HWND OpenChangeBy(Session& s, const std::function<void()>& openMenu) {
  EXPECT_TRUE(WaitForeground(s.query));
  EXPECT_TRUE(ChooseMenuItem(s.app, openMenu, "e"));
  return s.app.WaitWindow(kAddCaption);
}

TEST(Change, TheShownContactIsChangedAndRenamedThroughTheWindowsOwnMenu) {
  DataHome home(true);
  Trash trash;
  Session s;
  ASSERT_TRUE(s.query);
  const std::string photoPath = s.install.Path("p.bmp");
  ASSERT_TRUE(WriteFileBytes(photoPath, MakeBmp(8, 8, [](int, int) { return RGB(255, 0, 0); })));
  {
    AddForm add(s);
    ASSERT_TRUE(add.window);
    add.Fill(kZhang);
    add.ChoosePhoto(photoPath);
    ASSERT_EQ(add.Create().text, kAdded);
    add.Close();
  }
  ASSERT_TRUE(WaitEnabled(s.query));
  ASSERT_EQ(s.Search("张三").caption, "");
  const Bytes photo = [&] {
    Bytes b;
    ReadFileBytes(s.install.PhotoPath("张三"), b);
    return b;
  }();

  // The system menu: filled with the shown contact and its photo.
  HWND window = OpenChangeBy(s, [] { XKey("alt+space"); });
  ASSERT_TRUE(window);
  auto c = AddControls(window);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(TextOf(c.at(kBoxes[i])), kZhang[i]) << kBoxes[i];
  EXPECT_PIXEL(c.at("图片框1"), 2, 2, RGB(255, 0, 0));
  SetTextOf(c.at("编辑框9"), "13900139000");
  PostClick(c.at("按钮1"));
  EXPECT_EQ(AnswerQuestion(s.app, IDYES).text, "已有联系人“张三”，要用现在填写的内容替换它吗？");
  EXPECT_EQ(AnswerMessageBox(s.app).text, kAdded);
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
  window = OpenChangeBy(s, [&] { XRightClick(label.left + 5, label.top + 5); });
  ASSERT_TRUE(window);
  c = AddControls(window);
  EXPECT_EQ(TextOf(c.at("编辑框9")), "13900139000");
  SetTextOf(c.at("编辑框2"), "张三丰");
  PostClick(c.at("按钮1"));
  EXPECT_EQ(AnswerMessageBox(s.app).text, kAdded);
  EXPECT_EQ(AnswerQuestion(s.app, IDYES).text, "联系人已保存为“张三丰”。\r\n要把原来的联系人“张三”移到回收站吗？");
  EXPECT_TRUE(Eventually([&] { return !FileExists(s.install.RecordPath("张三")); }));
  EXPECT_TRUE(Eventually([&] { return !FileExists(s.install.PhotoPath("张三")); }));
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
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitDestroyed(window));
  EXPECT_TRUE(Eventually([&] { return TextOf(s.q.at("编辑框2")) == "张三丰"; }));
  EXPECT_EQ(TextOf(s.q.at("编辑框11")), "张三丰");

  // "添加联系人" still opens the empty window.
  AddForm fresh(s);
  ASSERT_TRUE(fresh.window);
  EXPECT_EQ(TextOf(fresh.c.at("编辑框2")), "");
}

}  // namespace
}  // namespace e2e
