// A contact is stored whole or not at all: the program ended at any moment of a store leaves, once the program
// has started again, the old record and photo or the new pair, never one of each; two copies of it storing one
// name at the same time leave one whole contact.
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
  for (int i = 0; i < 10; ++i) {
    s += "[个人信息";  // one append at a time: GCC 12 warns falsely on "…" + std::string
    s += std::to_string(i + 1) + "]\r\n" + kKeys[i] + "=" + f[i] + "\r\n";
  }
  return s;
}

Fields Person(const std::string& phone, const std::string& other) {
  return {"王五", "40", "男", "同事", "", "", "", phone, "上海", other};
}

// The temporaries of the saving folder and of the two data folders, and the journals of writes in progress.
std::vector<std::string> TemporaryFiles(const Install& install) {
  std::vector<std::string> found;
  for (const char* folder : {"data\\保存中\\*.tmp", "data\\联系人资料\\*.tmp", "data\\联系人相片\\*.tmp",
                             "data\\保存中的联系人.*.txt"}) {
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

TEST(WholeContact, TheProgramEndedAtAnyMomentOfAStoreLeavesTheOldOrTheNewPair) {
  DataHome home(true);  // the copies of the replaced contact go to a trash of the test's own
  const Fields oldPerson = Person("111", "旧的");
  const Fields newPerson = Person("222", std::string(20000, 'n'));
  const Bytes oldPhoto(300000, 0x11);
  const Bytes newPhoto(20000000, 0x22);  // long enough to write that the end falls inside the store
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
      ASSERT_TRUE(app.WaitNoDialog(30000));
      PostClick(c.at("按钮1"));
      HWND question = app.WaitDialog();
      ASSERT_TRUE(question) << "the replace question";
      if (ms != kWhileAsked) {
        const DWORD yes = GetTickCount();
        PressDialogButton(question, IDYES);
        if (ms == kOnceDone) {
          ASSERT_TRUE(WaitGone(question));
          ASSERT_TRUE(app.WaitDialog(60000)) << "the message after the store";
          storeMs = GetTickCount() - yes;
        } else {
          Sleep(static_cast<DWORD>(ms));  // a moment of the store, not a wait for something
        }
      }
      app.Kill();
    }
    Bytes photo;
    // The photo moves into place before the record: a new record never has the old photo, even before the
    // next start has completed what the end cut short.
    if (ReadFileText(install.RecordPath("王五")) == RecordBytes(newPerson)) {
      ReadFileBytes(install.PhotoPath("王五"), photo);
      EXPECT_TRUE(photo == newPhoto) << photo.size() << " bytes";
    }
    {
      App again(install);
      ASSERT_TRUE(again.WaitWindow(kQueryCaption));
      // What the end left behind is completed or removed at the start.
      EXPECT_TRUE(Eventually([&] { return TemporaryFiles(install).empty(); }, 30000));
    }
    const std::string record = ReadFileText(install.RecordPath("王五"));
    photo.clear();
    ReadFileBytes(install.PhotoPath("王五"), photo);
    if (record == RecordBytes(newPerson)) {
      ++sawNew;
      EXPECT_TRUE(photo == newPhoto) << "the new record with a photo of " << photo.size() << " bytes";
    } else {
      ++sawOld;
      EXPECT_EQ(record, RecordBytes(oldPerson)) << record.substr(0, 120);
      EXPECT_TRUE(photo == oldPhoto) << "the old record with a photo of " << photo.size() << " bytes";
    }
  };
  endAt(kWhileAsked);
  endAt(kOnceDone);
  for (int step = 0; step < 10; ++step) endAt(static_cast<int>(storeMs * step / 10));
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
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
