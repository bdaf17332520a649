// Deleting a contact: asked first, No changes nothing, Yes moves its files to the Recycle Bin (under Wine:
// the user's XDG trash), from where they can be restored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Session.h"

namespace e2e {
namespace {

const char kDeleted[] = "以成功删除此联系人信息！";
const char kNothingDeleted[] = "删除失败！\r\n此联系人的文件不存在或无法删除，\r\n没有删除任何信息，谢谢！";
const char kPartlyDeleted[] = "删除不完整！\r\n此联系人的部分文件正被使用或无法删除，谢谢！";

std::string Question(const std::string& name, bool restorable = true) {
  return "确实要删除联系人\xA1\xB0" + name + "\xA1\xB1吗？\r\n" + (restorable ? "删除后可以从回收站还原。" : "删除后无法还原。");
}

const std::string kRecord = "[个人信息1]\r\n姓名=张三\r\n[个人信息2]\r\n年龄=28\r\n";

// What a user sees of a question: the caption, the text, Yes and No, no icon, the program's windows disabled.
void ExpectQuestion(const MessageBoxInfo& box, const std::string& text) {
  EXPECT_EQ(box.caption, "温馨提示");
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.buttons.size(), 2u);
  EXPECT_FALSE(box.hasIcon);
  EXPECT_TRUE(box.taskModal);
}

// Wine's trash file names a trashed file by its full Unix path: UTF-8, every byte outside printable ASCII
// and a few signs as %XX.
std::string TrashInfoPath(const std::string& windowsPath) {
  std::string unix = windowsPath.substr(2);  // drive Z: is the Unix root
  for (char& c : unix) {
    if (c == '\\') c = '/';
  }
  const int wn = MultiByteToWideChar(936, 0, unix.data(), static_cast<int>(unix.size()), nullptr, 0);
  std::wstring wide(wn, L'\0');
  MultiByteToWideChar(936, 0, unix.data(), static_cast<int>(unix.size()), wide.data(), wn);
  const int un = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wn, nullptr, 0, nullptr, nullptr);
  std::string utf8(un, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wn, utf8.data(), un, nullptr, nullptr);
  std::string encoded;
  for (unsigned char c : utf8) {
    if (c <= 0x20 || c >= 0x7F || std::string("^&`{}|[]'<>\\#%\"+").find(static_cast<char>(c)) != std::string::npos) {
      const char hex[] = "0123456789ABCDEF";
      encoded += {'%', hex[c >> 4], hex[c & 15]};
    } else {
      encoded += static_cast<char>(c);
    }
  }
  return encoded;
}

// The trashed file that came from this path, with its bytes; empty name when none did.
struct Trashed {
  std::string name;
  Bytes bytes;
};
Trashed TrashedFrom(const Trash& trash, const std::string& original) {
  const std::string path = "Path=" + TrashInfoPath(original) + "\n";
  for (const std::string& name : trash.Added()) {
    const std::string info = ReadFileText(trash.Info(name));
    if (info.rfind("[Trash Info]\n" + path, 0) == 0) {
      Trashed t{name, {}};
      ReadFileBytes(trash.File(name), t.bytes);
      return t;
    }
  }
  return {};
}

TEST(Delete, YesMovesTheContactsFilesToTheRecycleBin) {
  DataHome home(true);
  Session s;
  ASSERT_TRUE(s.query);
  Trash trash;
  ASSERT_EQ(trash.dir, UnixToWindows(home.unixPath + "/Trash"));
  const Bytes photo = MakeBmp(6, 4, [](int x, int) { return x < 3 ? RGB(255, 0, 0) : RGB(0, 0, 255); });

  const struct {
    const char* what;
    std::string name;
    bool withPhoto;
    bool holdRecord;
    bool holdPhoto;
    const char* message;
  } cases[] = {
      {"record and photo", "张三", true, false, false, kDeleted},
      {"a record without photo", "李四", false, false, false, kDeleted},
      {"a name with blanks and signs", "王 五+#%", true, false, false, kDeleted},
      {"the record held by another program", "赵六", true, true, false, kPartlyDeleted},
      {"both files held", "钱七", true, true, true, kNothingDeleted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string zhang = "张三";
    const Bytes record = ToBytes(std::string(kRecord).replace(kRecord.find(zhang), zhang.size(), c.name));
    ASSERT_TRUE(WriteFileBytes(s.install.RecordPath(c.name), record));
    if (c.withPhoto) {
      ASSERT_TRUE(WriteFileBytes(s.install.PhotoPath(c.name), photo));
    }
    ASSERT_EQ(s.Search(c.name).caption, "") << "found without a message";
    const Fields shown = s.Shown();
    MessageBoxInfo question, message;
    std::string notRecycled;  // the box that names the held files, before the message
    {
      Held heldRecord(c.holdRecord ? s.install.RecordPath(c.name) : "");
      Held heldPhoto(c.holdPhoto ? s.install.PhotoPath(c.name) : "");
      const Session::DeleteBoxes boxes = s.DeleteAnswering(IDYES);
      question = boxes.question;
      message = boxes.message;
      if (c.holdRecord || c.holdPhoto) {
        notRecycled = message.text;
        message = AnswerMessageBoxIfAny(s.app, s.query);
      }
    }
    ExpectQuestion(question, Question(c.name));
    // Each held file on a line of its own, the record first.
    std::string held;
    const std::pair<bool, std::string> files[] = {{c.holdRecord, s.install.RecordPath(c.name)},
                                                  {c.holdPhoto, s.install.PhotoPath(c.name)}};
    for (const auto& [isHeld, path] : files) {
      if (!isHeld) continue;
      if (!held.empty()) held += "\r\n";
      held += "没有能移到回收站：" + path + "：文件正被其他程序使用";
    }
    EXPECT_EQ(notRecycled, held);
    EXPECT_EQ(message.caption, "温馨提示");
    EXPECT_EQ(message.text, c.message);
    EXPECT_FALSE(s.app.FindDialogShownOrPending()) << "a further box followed";
    EXPECT_EQ(s.Shown(), shown) << "the display stays as it was";

    // A moved file is in the trash with its bytes, named for its way back; a held one is in place, whole.
    const Trashed trashedRecord = TrashedFrom(trash, s.install.RecordPath(c.name));
    const Trashed trashedPhoto = TrashedFrom(trash, s.install.PhotoPath(c.name));
    Bytes left;
    if (c.holdRecord) {
      EXPECT_EQ(trashedRecord.name, "");
      EXPECT_TRUE(ReadFileBytes(s.install.RecordPath(c.name), left) && left == record);
    } else {
      EXPECT_FALSE(FileExists(s.install.RecordPath(c.name)));
      EXPECT_EQ(trashedRecord.name.rfind(c.name + ".ini", 0), 0u) << trashedRecord.name;
      EXPECT_EQ(trashedRecord.bytes, record);
    }
    if (c.holdPhoto) {
      EXPECT_EQ(trashedPhoto.name, "");
      EXPECT_TRUE(ReadFileBytes(s.install.PhotoPath(c.name), left) && left == photo);
    } else if (c.withPhoto) {
      EXPECT_FALSE(FileExists(s.install.PhotoPath(c.name)));
      EXPECT_EQ(trashedPhoto.name.rfind(c.name + ".jpg", 0), 0u) << trashedPhoto.name;
      EXPECT_EQ(trashedPhoto.bytes, photo);
    }
  }
  EXPECT_EQ(trash.Added().size(), 6u) << "two, one, two, one, none: nothing else came";
}

TEST(Delete, NoChangesNothingAndSaysNothing) {
  DataHome home(true);
  Session s;
  ASSERT_TRUE(s.query);
  Trash trash;
  const Bytes record = ToBytes(kRecord);
  const Bytes photo = MakeBmp(4, 4, [](int, int) { return RGB(0, 128, 0); });
  ASSERT_TRUE(WriteFileBytes(s.install.RecordPath("张三"), record));
  ASSERT_TRUE(WriteFileBytes(s.install.PhotoPath("张三"), photo));
  s.Search("张三");
  const Fields shown = s.Shown();

  const Session::DeleteBoxes boxes = s.DeleteAnswering(IDNO);
  ExpectQuestion(boxes.question, Question("张三"));
  EXPECT_EQ(boxes.message.caption, "") << "no message after No: " << boxes.message.text;
  Bytes now;
  EXPECT_TRUE(ReadFileBytes(s.install.RecordPath("张三"), now) && now == record);
  EXPECT_TRUE(ReadFileBytes(s.install.PhotoPath("张三"), now) && now == photo);
  EXPECT_TRUE(trash.Added().empty());
  EXPECT_EQ(s.Shown(), shown);
  EXPECT_TRUE(WaitForeground(s.query)) << "the query window is active again";

  // Asked again, Yes still deletes: No left nothing behind that gets in the way.
  EXPECT_EQ(s.DeleteAnswering(IDYES).message.text, kDeleted);
  EXPECT_FALSE(FileExists(s.install.RecordPath("张三")));
}

// Wine's shell deletes a file for good, silently, where it cannot make the trash (a home without
// ~/.local/share, here an XDG data folder that does not exist), as Windows does where a file cannot go to its
// Recycle Bin. The shell's question about the Recycle Bin fails there, so the question says so.
TEST(Delete, WithoutATrashTheQuestionSaysTheDeletionIsForGood) {
  DataHome home(false);
  Session s;
  ASSERT_TRUE(s.query);
  Trash trash;
  ASSERT_TRUE(WriteFileBytes(s.install.RecordPath("张三"), ToBytes(kRecord)));
  ASSERT_TRUE(WriteFileBytes(s.install.PhotoPath("张三"), Bytes{1, 2, 3}));
  s.Search("张三");

  const Session::DeleteBoxes boxes = s.DeleteAnswering(IDYES);
  ExpectQuestion(boxes.question, Question("张三", false));
  EXPECT_EQ(boxes.message.text, kDeleted);
  EXPECT_FALSE(FileExists(s.install.RecordPath("张三")));
  EXPECT_FALSE(FileExists(s.install.PhotoPath("张三")));
  EXPECT_TRUE(trash.Added().empty());
  EXPECT_FALSE(FileExists(trash.dir)) << "Wine made no trash";
}

}  // namespace
}  // namespace e2e
