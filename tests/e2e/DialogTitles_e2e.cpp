// The titles of the file dialogs: the query window's own menu names the command in its dialogs, the dialogs of
// the designed controls (the contact sheet, the add window's photo) keep the system's titles.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Layouts.h"
#include "tests/e2e/Session.h"
#include "tests/e2e/Transfer.h"

namespace e2e {
namespace {

// Cancels the file dialog and waits until it has gone and the program is done with the answer.
void CancelDialog(Session& s, HWND dialog) {
  PressDialogButton(dialog, IDCANCEL);
  EXPECT_TRUE(WaitGone(dialog));
  EXPECT_TRUE(s.app.WaitNoDialog());
}

TEST(DialogTitles, MenuCommandsNameTheirDialogsTheDesignedControlsKeepTheSystems) {
  Session s;
  ASSERT_TRUE(s.query);
  const std::string card = WorkFile("zhang.vcf");
  ASSERT_TRUE(WriteFileText(card, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张三\r\nEND:VCARD\r\n"));

  ChooseSystemMenuItem(s, "i");
  HWND dialog = s.app.WaitDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(TextOf(dialog), "导入联系人");
  Painted(dialog);
  SaveScreenshot("dialog-title-import");
  ConfirmAndWait(dialog, card);
  ASSERT_EQ(AnswerMessageBox(s.app).text, "导入完成！\r\n新增 1 位，替换 0 位，跳过 0 位，拒绝 0 位。");
  ASSERT_EQ(s.Search("张三").caption, "");  // the card item needs a shown contact

  struct Case {
    const char* key;
    const char* title;
    const char* shot;
  };
  const Case menu[] = {
      {"x", "导出全部联系人", "dialog-title-export-all"},
      {"v", "把当前联系人导出为名片", "dialog-title-export-card"},
  };
  for (const Case& c : menu) {
    SCOPED_TRACE(c.title);
    ChooseSystemMenuItem(s, c.key);
    dialog = s.app.WaitDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(TextOf(dialog), c.title);
    Painted(dialog);
    SaveScreenshot(c.shot);
    CancelDialog(s, dialog);
  }

  // The sheet's save dialog and the photo's open dialog: no title of the program's, the system's own.
  ASSERT_TRUE(WaitEnabled(s.query));
  PostClick(s.q.at("按钮1"));
  dialog = s.app.WaitDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(TextOf(dialog), "另存为");
  CancelDialog(s, dialog);

  AddForm add(s);
  ASSERT_TRUE(add.window);
  PostClick(add.c.at("按钮2"));
  dialog = s.app.WaitDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(TextOf(dialog), "打开");
  CancelDialog(s, dialog);
  add.Close();
}

}  // namespace
}  // namespace e2e
