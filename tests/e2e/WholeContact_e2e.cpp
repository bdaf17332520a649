// A contact is stored whole or not at all: the program ended at any moment of a store, or two copies of it
// storing one name at the same time, leave each file whole, the old one or the new one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Layouts.h"
#include "tests/e2e/Session.h"

namespace e2e {
namespace {

const char* const kKeys[10] = {"姓名", "年龄", "性别", "关系", "备注", "腾讯QQ", "邮政编码", "联系电话", "家庭地址", "其他"};

// The record file as the ten writes make it from nothing.
std::string RecordBytes(const Fields& f) {
  std::string s;
  for (int i = 0; i < 10; ++i) s += "[个人信息" + std::to_string(i + 1) + "]\r\n" + kKeys[i] + "=" + f[i] + "\r\n";
  return s;
}

Fields Person(const std::string& phone, const std::string& other) {
  return {"王五", "40", "男", "同事", "", "", "", phone, "上海", other};
}

std::vector<std::string> TemporaryFiles(const Install& install) {
  std::vector<std::string> found;
  for (const char* folder : {"data\\联系人资料\\*.tmp", "data\\联系人相片\\*.tmp"}) {
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA(install.Path(folder).c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) continue;
    do found.push_back(d.cFileName);
    while (FindNextFileA(h, &d));
    FindClose(h);
  }
  return found;
}

// Answers the program's boxes (a replace question with Yes, a message with OK) until none comes.
void AnswerAll(const App& app) {
  while (HWND box = app.WaitDialog(1500)) {
    const MessageBoxInfo info = ReadMessageBox(box);
    PressDialogButton(box, info.buttons.size() == 2 ? IDYES : IDOK);
    WaitGone(box);
  }
}

TEST(WholeContact, TheProgramEndedAtAnyMomentOfAStoreLeavesTheOldOrTheNewFiles) {
  DataHome home(true);  // the copies of the replaced contact go to a trash of the test's own
  const Fields oldPerson = Person("111", "旧的");
  const Fields newPerson = Person("222", std::string(20000, 'n'));
  const Bytes oldPhoto(300000, 0x11);
  const Bytes newPhoto(8000000, 0x22);
  Install install;
  const std::string newPhotoFile = install.Path("new.bin");
  ASSERT_TRUE(WriteFileBytes(newPhotoFile, newPhoto));
  int sawOld = 0, sawNew = 0;
  for (int ms = 0; ms <= 200; ms += 10) {
    SCOPED_TRACE("ended after " + std::to_string(ms) + " ms");
    ASSERT_TRUE(WriteFileText(install.RecordPath("王五"), RecordBytes(oldPerson)));
    ASSERT_TRUE(WriteFileBytes(install.PhotoPath("王五"), oldPhoto));
    {
      App app(install);
      HWND query = app.WaitWindow(kQueryCaption);
      ASSERT_TRUE(query);
      PostClick(QueryControls(query).at("按钮4"));
      HWND window = app.WaitWindow(kAddCaption);
      ASSERT_TRUE(window);
      auto c = AddControls(window);
      for (int i = 0; i < 10; ++i) SetTextOf(c.at(kBoxes[i]), newPerson[i]);
      PostClick(c.at("按钮2"));
      HWND dialog = app.WaitDialog();
      ASSERT_TRUE(dialog);
      ConfirmFileDialog(dialog, newPhotoFile);
      ASSERT_TRUE(app.WaitNoDialog());
      PostClick(c.at("按钮1"));
      if (HWND question = app.WaitDialog()) PressDialogButton(question, IDYES);
      Sleep(ms);
      app.Kill();
    }
    const std::string record = ReadFileText(install.RecordPath("王五"));
    Bytes photo;
    ReadFileBytes(install.PhotoPath("王五"), photo);
    EXPECT_TRUE(record == RecordBytes(oldPerson) || record == RecordBytes(newPerson)) << record.substr(0, 120);
    EXPECT_TRUE(photo == oldPhoto || photo == newPhoto) << photo.size() << " bytes";
    if (record == RecordBytes(newPerson)) {
      ++sawNew;
    } else {
      ++sawOld;
      EXPECT_TRUE(photo == oldPhoto) << "the photo is written only after the record";
    }
  }
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
  // What the ends left behind goes at the next start.
  App again(install);
  ASSERT_TRUE(again.WaitWindow(kQueryCaption));
  EXPECT_TRUE(Eventually([&] { return TemporaryFiles(install).empty(); }));
}

TEST(WholeContact, TwoCopiesStoringOneNameLeaveOneWholeContact) {
  Install install;
  const Fields a = Person("333", "甲"), b = Person("444", "乙");
  App first(install), second(install);
  std::vector<std::map<std::string, HWND>> forms;
  for (App* app : {&first, &second}) {
    HWND query = app->WaitWindow(kQueryCaption);
    ASSERT_TRUE(query);
    PostClick(QueryControls(query).at("按钮4"));
    HWND window = app->WaitWindow(kAddCaption);
    ASSERT_TRUE(window);
    forms.push_back(AddControls(window));
  }
  for (int i = 0; i < 10; ++i) {
    SetTextOf(forms[0].at(kBoxes[i]), a[i]);
    SetTextOf(forms[1].at(kBoxes[i]), b[i]);
  }
  PostClick(forms[0].at("按钮1"));
  PostClick(forms[1].at("按钮1"));
  AnswerAll(first);
  AnswerAll(second);
  const std::string record = ReadFileText(install.RecordPath("王五"));
  EXPECT_TRUE(record == RecordBytes(a) || record == RecordBytes(b)) << record;
  EXPECT_TRUE(TemporaryFiles(install).empty());
}

}  // namespace
}  // namespace e2e
