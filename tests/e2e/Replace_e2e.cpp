// Adding a contact under a name that is stored already: the same contact is written again without a
// question; another one replaces the stored contact only after Yes, with a copy of it in the Recycle Bin.
#include <gtest/gtest.h>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Layouts.h"
#include "tests/e2e/Session.h"

namespace e2e {
namespace {

const char kAdded[] = "联系人添加成功，请在雁书录查询，谢谢！";

const Fields kTom = {"Tom", "28", "男", "同学", "", "", "", "13800138000", "", "第一位"};

TEST(Replace, TheSameContactAgainAsksNothing) {
  Session s;
  ASSERT_TRUE(s.query);
  AddForm add(s);
  ASSERT_TRUE(add.window);
  add.Fill(kTom);
  EXPECT_EQ(add.Create().text, kAdded);
  EXPECT_EQ(add.Create().text, kAdded) << "a second click writes the same record again";
}

TEST(Replace, AnotherContactOfTheNameIsReplacedOnlyAfterYesAndTheOldOneIsInTheRecycleBin) {
  DataHome home(true);
  Trash trash;
  ASSERT_FALSE(trash.dir.empty());
  Session s;
  ASSERT_TRUE(s.query);
  AddForm add(s);
  ASSERT_TRUE(add.window);
  add.Fill(kTom);
  const std::string photoPath = s.install.Path("tom.bmp");
  ASSERT_TRUE(WriteFileBytes(photoPath, MakeBmp(4, 4, [](int, int) { return RGB(255, 0, 0); })));
  add.ChoosePhoto(photoPath);
  ASSERT_EQ(add.Create().text, kAdded);
  const Bytes record = FileBytes(s.install.RecordPath("Tom"));
  const Bytes photo = FileBytes(s.install.PhotoPath("Tom"));

  // Another person of the same name, in another letter case (one file on Windows): the question names the
  // stored contact. No changes nothing.
  Fields other = kTom;
  other[0] = "TOM";
  other[7] = "13900139000";
  add.Fill(other);
  PostClick(add.c.at("按钮1"));
  const MessageBoxInfo question = AnswerQuestion(s.app, IDNO);
  EXPECT_EQ(question.caption, "温馨提示");
  EXPECT_EQ(question.text, "已有联系人“Tom”，要用现在填写的内容替换它吗？");
  EXPECT_EQ(question.buttons, (std::vector<std::string>{"是(&Y)", "否(&N)"}));
  EXPECT_TRUE(question.taskModal);
  EXPECT_FALSE(s.app.WaitDialog(1000)) << "no message after No";
  EXPECT_TRUE(FileBytes(s.install.RecordPath("Tom")) == record);
  EXPECT_TRUE(FileBytes(s.install.PhotoPath("Tom")) == photo);
  EXPECT_TRUE(trash.Added().empty());

  // Yes replaces it, and the replaced contact's files are in the Recycle Bin as they were.
  PostClick(add.c.at("按钮1"));
  EXPECT_EQ(AnswerQuestion(s.app, IDYES).text, question.text);
  EXPECT_EQ(AnswerMessageBox(s.app).text, kAdded);
  EXPECT_NE(ReadFileText(s.install.RecordPath("Tom")).find("联系电话=13900139000"), std::string::npos);
  EXPECT_EQ(trash.Added(), (std::vector<std::string>{"Tom.ini", "Tom.jpg"}));
  EXPECT_TRUE(FileBytes(trash.File("Tom.ini")) == record);
  EXPECT_TRUE(FileBytes(trash.File("Tom.jpg")) == photo);
}

}  // namespace
}  // namespace e2e
