// A contact is stored whole or not at all: the program ended at any moment of a store, or two copies of it
// storing one name at the same time, leave each file whole, the old one or the new one.
#include <gtest/gtest.h>

#include <climits>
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

// Answers the program's boxes (a replace question with Yes, a message with OK) until it has handled the
// click and the answers and shows no more. A copy may wait for the other's write lock meanwhile.
void AnswerAll(const App& app, HWND window) {
  for (int box = 0; box < 10; ++box) {
    Settle(window, 60000);
    if (!app.FindDialogShownOrPending()) return;
    HWND shown = app.WaitDialog();
    ASSERT_TRUE(shown);
    const MessageBoxInfo info = ReadMessageBox(shown);
    PressDialogButton(shown, info.buttons.size() == 2 ? IDYES : IDOK);
    WaitGone(shown);
  }
  ADD_FAILURE() << "the boxes do not end";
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
  // The moments: while the replace question is shown (nothing written yet), then from the Yes on, every
  // tenth of the time the program takes until it says it is done, and once it has said so.
  constexpr int kWhileAsked = -1, kOnceDone = INT_MAX;
  int sawOld = 0, sawNew = 0;
  DWORD storeMs = 0;
  auto endAt = [&](int ms) {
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
      HWND question = app.WaitDialog();
      ASSERT_TRUE(question) << "the replace question";
      if (ms != kWhileAsked) {
        const DWORD yes = GetTickCount();
        PressDialogButton(question, IDYES);
        if (ms == kOnceDone) {
          ASSERT_TRUE(WaitGone(question));
          ASSERT_TRUE(app.WaitDialog(30000)) << "the message after the store";
          storeMs = GetTickCount() - yes;
        } else {
          Sleep(static_cast<DWORD>(ms));  // a moment of the store, not a wait for something
        }
      }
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
  };
  endAt(kWhileAsked);
  endAt(kOnceDone);
  for (int step = 0; step < 10; ++step) endAt(static_cast<int>(storeMs * step / 10));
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
  std::vector<HWND> windows;
  for (App* app : {&first, &second}) {
    HWND query = app->WaitWindow(kQueryCaption);
    ASSERT_TRUE(query);
    PostClick(QueryControls(query).at("按钮4"));
    HWND window = app->WaitWindow(kAddCaption);
    ASSERT_TRUE(window);
    windows.push_back(window);
    forms.push_back(AddControls(window));
  }
  for (int i = 0; i < 10; ++i) {
    SetTextOf(forms[0].at(kBoxes[i]), a[i]);
    SetTextOf(forms[1].at(kBoxes[i]), b[i]);
  }
  PostClick(forms[0].at("按钮1"));
  PostClick(forms[1].at("按钮1"));
  AnswerAll(first, windows[0]);
  AnswerAll(second, windows[1]);
  const std::string record = ReadFileText(install.RecordPath("王五"));
  EXPECT_TRUE(record == RecordBytes(a) || record == RecordBytes(b)) << record;
  EXPECT_TRUE(TemporaryFiles(install).empty());
}

}  // namespace
}  // namespace e2e
