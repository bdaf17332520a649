// Saving a contact while another copy of the program saves the same one: the program never writes past the
// other copy. It asks with a box that the user answers: Retry waits again, Cancel saves nothing and says so;
// in the add window and in an import.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Layouts.h"
#include "tests/e2e/Session.h"

namespace e2e {
namespace {

const char kOtherCopySaving[] =
    "另一个雁书录正在保存这个联系人……\r\n请等它保存完后点“重试”；点“取消”则这次不保存，谢谢！";
const char kNotSaved[] = "添加失败！\r\n联系人没有保存：另一个雁书录正在保存这个联系人，谢谢！";
const char kAdded[] = "联系人添加成功，请在雁书录查询，谢谢！";
const std::vector<std::string> kRetryCancel = {"取消", "重试(&R)"};  // in id order: IDCANCEL, IDRETRY

const Fields kLi = {"李四", "35", "女", "同事", "", "", "", "13800138000", "", "第二位"};

// Another copy of the program in the middle of saving a contact, as the program sees it: the named mutex of
// the record's path (every letter in upper case as the system maps it, then FNV-1a over the UTF-16 units), owned
// by this thread until Release.
class OtherCopySaving {
 public:
  explicit OtherCopySaving(const std::string& recordPath) {
    std::wstring path(recordPath.size(), L'\0');
    path.resize(MultiByteToWideChar(936, 0, recordPath.data(), static_cast<int>(recordPath.size()), path.data(),
                                    static_cast<int>(path.size())));
    CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    uint32_t hash = 2166136261u;
    for (const wchar_t unit : path) hash = (hash ^ static_cast<uint16_t>(unit)) * 16777619u;
    mutex_ = CreateMutexA(nullptr, TRUE, ("Local\\YanshuluContact-" + std::to_string(hash)).c_str());
    held_ = mutex_ && GetLastError() != ERROR_ALREADY_EXISTS;
  }
  ~OtherCopySaving() {
    Release();
    if (mutex_) CloseHandle(mutex_);
  }
  OtherCopySaving(const OtherCopySaving&) = delete;
  OtherCopySaving& operator=(const OtherCopySaving&) = delete;

  bool Held() const { return held_; }
  void Release() {
    if (held_) ReleaseMutex(mutex_);
    held_ = false;
  }

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};

void ExpectWaitBox(const MessageBoxInfo& box, const std::string& text) {
  EXPECT_EQ(box.caption, "温馨提示");
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.buttons, kRetryCancel);
  EXPECT_FALSE(box.hasIcon);
  EXPECT_TRUE(box.taskModal);
}

// The add window with 李四 entered, while another copy of the program saves 李四.
struct AddingWhileOtherCopySaves {
  Session s;
  AddForm add{s};
  OtherCopySaving other{s.install.RecordPath("李四")};

  AddingWhileOtherCopySaves() {
    if (add.window) add.Fill(kLi);
  }
  bool Ready() const { return add.window && other.Held(); }
  void Save() { PostClick(add.c.at("按钮1")); }
  bool NothingStored() const {
    return !FileExists(s.install.RecordPath("李四")) && !FileExists(s.install.PhotoPath("李四"));
  }
};

TEST(WriteLock, RetryWaitsAgainAndSavesOnceTheOtherCopyHasSaved) {
  AddingWhileOtherCopySaves t;
  ASSERT_TRUE(t.Ready());
  t.Save();
  ExpectWaitBox(AnswerQuestion(t.s.app, IDRETRY), kOtherCopySaving);
  // Still saving: asked again, and nothing is written meanwhile.
  ASSERT_TRUE(t.s.app.WaitDialog());
  EXPECT_TRUE(t.NothingStored());
  t.other.Release();
  ExpectWaitBox(AnswerQuestion(t.s.app, IDRETRY), kOtherCopySaving);
  EXPECT_EQ(AnswerMessageBox(t.s.app).text, kAdded);
  const std::string record = ReadFileText(t.s.install.RecordPath("李四"));
  EXPECT_EQ(record.substr(0, std::string("[个人信息1]\r\n姓名=李四\r\n").size()), "[个人信息1]\r\n姓名=李四\r\n");
  EXPECT_NE(record.find("其他=第二位\r\n"), std::string::npos) << record;
  EXPECT_TRUE(FileExists(t.s.install.PhotoPath("李四")));
}

TEST(WriteLock, CancelSavesNothingAndSaysSo) {
  AddingWhileOtherCopySaves t;
  ASSERT_TRUE(t.Ready());
  t.Save();
  ExpectWaitBox(AnswerQuestion(t.s.app, IDCANCEL), kOtherCopySaving);
  const MessageBoxInfo told = AnswerMessageBox(t.s.app);
  EXPECT_EQ(told.caption, "温馨提示");
  EXPECT_EQ(told.text, kNotSaved);
  EXPECT_EQ(told.buttons, std::vector<std::string>{"确定"});
  EXPECT_TRUE(t.NothingStored());
  EXPECT_EQ(TextOf(t.add.c.at("编辑框2")), "李四") << "the entered contact stays in the window";
  // Once the other copy is done, the same click saves at once, without a question.
  t.other.Release();
  EXPECT_EQ(t.add.Create().text, kAdded);
  EXPECT_TRUE(FileExists(t.s.install.RecordPath("李四")));
}

TEST(WriteLock, AnImportAsksForTheContactAndCancelLeavesOnlyItOut) {
  Session s;
  ASSERT_TRUE(s.query);
  const std::string file = s.install.Path("两位.csv");
  ASSERT_TRUE(WriteFileText(file, "姓名,年龄,性别,关系,备注,腾讯QQ,邮政编码,联系电话,家庭地址,其他\r\n"
                                  "李四,35,,,,,,,,\r\n王五,40,,,,,,,,\r\n"));
  OtherCopySaving other(s.install.RecordPath("李四"));
  ASSERT_TRUE(other.Held());
  ASSERT_TRUE(WaitForeground(s.query));
  ASSERT_TRUE(ChooseMenuItem(s.app, [] { XKey("alt+space"); }, "i"));  // 导入联系人
  HWND dialog = s.app.WaitDialog();
  ASSERT_TRUE(dialog);
  ConfirmFileDialog(dialog, file);
  ASSERT_TRUE(WaitGone(dialog));

  ExpectWaitBox(AnswerQuestion(s.app, IDCANCEL),
                "另一个雁书录正在保存联系人“李四”……\r\n请等它保存完后点“重试”；点“取消”则不导入这位联系人，谢谢！");
  EXPECT_EQ(AnswerMessageBox(s.app).text,
            "导入完成！\r\n新增 1 位，替换 0 位，跳过 0 位，拒绝 1 位。\r\n\r\n被拒绝的联系人：\r\n"
            "李四：无法写入：另一个雁书录正在保存这个联系人");
  EXPECT_FALSE(FileExists(s.install.RecordPath("李四")));
  EXPECT_TRUE(FileExists(s.install.RecordPath("王五")));
}

}  // namespace
}  // namespace e2e
