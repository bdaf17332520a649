// Files that cannot go to the Recycle Bin: deleting, renaming after a change and replacing each leave the
// contact as it was and say which file stayed and why. Wine's trash is made to fail for real: with its info
// folder a plain file, Wine's shell answers success and moves nothing; with its files folder a plain file, it
// deletes the file for good, silently (the program puts it back); a file held by another program stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Layouts.h"
#include "tests/e2e/Session.h"

namespace e2e {
namespace {

const char kDeleted[] = "以成功删除此联系人信息！";
const char kNothingDeleted[] = "删除失败！\r\n此联系人的文件不存在或无法删除，\r\n没有删除任何信息，谢谢！";
const char kPartlyDeleted[] = "删除不完整！\r\n此联系人的部分文件正被使用或无法删除，谢谢！";
const char kRefused[] = "回收站无法收下此文件";
const char kNoRecycleBin[] = "回收站无法使用";
const char kInUse[] = "文件正被其他程序使用";

std::string NotRecycled(const std::string& path, const std::string& reason) {
  return "没有能移到回收站：" + path + "：" + reason;
}

const std::string kRecord = "[个人信息1]\r\n姓名=张三\r\n[个人信息2]\r\n年龄=28\r\n";
const Bytes kPhoto = MakeBmp(4, 4, [](int x, int) { return x < 2 ? RGB(255, 0, 0) : RGB(0, 0, 255); });

std::vector<std::string> Names(const std::string& dir) { return MatchingFiles(dir + "\\*"); }

// One of the trash's two folders made a plain file before the program starts, as a trash no program can
// write to.
void Spoil(const DataHome& home, const char* folder) {
  const std::string trash = UnixToWindows(home.unixPath + "/Trash");
  ASSERT_TRUE(CreateDirectoryA(trash.c_str(), nullptr));
  ASSERT_TRUE(WriteFileText(trash + "\\" + folder, "x"));
}

// A program showing 张三, stored with record and photo, its trash in a data home of its own, spoiled as
// asked (nullptr: a working trash) before the program starts.
struct ShownZhang {
  DataHome home{true};
  bool spoiled;
  Trash trash;
  Session s;
  const std::string record = s.install.RecordPath("张三"), photo = s.install.PhotoPath("张三");
  bool shown = false;
  explicit ShownZhang(const char* spoil) : spoiled(spoil && (Spoil(home, spoil), true)) {
    shown = s.query && WriteFileText(record, kRecord) && WriteFileBytes(photo, kPhoto) &&
            s.Search("张三").caption.empty();
  }
};

// Nothing more comes: the program has handled what was posted to it, and shows no box, nor is about to.
void ExpectNoFurtherBox(Session& s, HWND window) {
  Settle(window);
  const HWND box = s.app.FindDialogShownOrPending();
  EXPECT_EQ(box, nullptr) << "a box followed: " << (box ? ReadMessageBox(box).text : "");
}

TEST(RecycleBin, ADeletionTheRecycleBinDoesNotTakeLeavesWhatStayedAndSaysWhy) {
  const struct {
    const char* what;
    const char* spoiled;  // the trash folder that is a plain file, or none
    bool holdRecord;
    bool holdPhoto;
    const char* recordReason;  // why the record stayed
    const char* photoReason;   // why the photo stayed, or null when it went
    const char* message;       // the designed message after the new one
  } cases[] = {
      {"a trash that moves nothing", "info", false, false, kRefused, kRefused, kNothingDeleted},
      {"a trash that would delete for good", "files", false, false, kRefused, kRefused, kNothingDeleted},
      {"the record held by another program", nullptr, true, false, kInUse, nullptr, kPartlyDeleted},
      {"both files held", nullptr, true, true, kInUse, kInUse, kNothingDeleted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShownZhang zhang(c.spoiled);
    ASSERT_TRUE(zhang.shown);
    auto [s, trash, record, photo] = std::tie(zhang.s, zhang.trash, zhang.record, zhang.photo);

    MessageBoxInfo question, stayed, message;
    {
      Held heldRecord(c.holdRecord ? record : "", FILE_SHARE_READ);
      Held heldPhoto(c.holdPhoto ? photo : "", FILE_SHARE_READ);
      PostClick(s.q.at("按钮2"));
      question = AnswerQuestion(s.app, IDYES);
      stayed = AnswerMessageBox(s.app);
      message = AnswerMessageBox(s.app);
    }
    EXPECT_EQ(question.text, "确实要删除联系人“张三”吗？\r\n删除后可以从回收站还原。");
    std::string expected = NotRecycled(record, c.recordReason);
    if (c.photoReason) expected += "\r\n" + NotRecycled(photo, c.photoReason);
    EXPECT_EQ(stayed.caption, "温馨提示");
    EXPECT_EQ(stayed.text, expected);
    EXPECT_EQ(message.text, c.message);
    ExpectNoFurtherBox(s, s.query);

    // What stayed is whole, with nothing left beside it; what went is in the trash.
    EXPECT_TRUE(FileBytes(record) == ToBytes(kRecord));
    EXPECT_EQ(Names(s.install.Path("data\\联系人资料")), std::vector<std::string>{"张三.ini"});
    if (c.photoReason) {
      EXPECT_TRUE(FileBytes(photo) == kPhoto);
      EXPECT_EQ(Names(s.install.Path("data\\联系人相片")), std::vector<std::string>{"张三.jpg"});
      EXPECT_EQ(trash.Added(), std::vector<std::string>{});
    } else {
      EXPECT_FALSE(FileExists(photo));
      EXPECT_EQ(trash.Added(), std::vector<std::string>{"张三.jpg"});
    }
  }
}

// Wine moves a file to a trash on another file system by copying it: the file went, and nothing is said.
TEST(RecycleBin, ATrashOnAnotherFileSystemTakesTheDeletedContact) {
  DataHome home(true);
  struct Mount {
    std::string dir;
    bool mounted;
    explicit Mount(const std::string& unixDir)
        : dir(unixDir), mounted(RunShell("mount -t tmpfs -o size=4m tmpfs '" + unixDir + "'")) {}
    ~Mount() {
      if (mounted) RunShell("umount -l '" + dir + "'");
    }
  } mount(home.unixPath);
  if (!mount.mounted) GTEST_SKIP() << "this machine does not let the test mount a tmpfs (root is needed)";
  Trash trash;
  Session s;
  ASSERT_TRUE(s.query);
  ASSERT_TRUE(WriteFileText(s.install.RecordPath("张三"), kRecord));
  ASSERT_TRUE(WriteFileBytes(s.install.PhotoPath("张三"), kPhoto));
  ASSERT_EQ(s.Search("张三").caption, "");

  const Session::DeleteBoxes boxes = s.DeleteAnswering(IDYES);
  EXPECT_EQ(boxes.message.text, kDeleted);
  ExpectNoFurtherBox(s, s.query);
  EXPECT_FALSE(FileExists(s.install.RecordPath("张三")));
  EXPECT_FALSE(FileExists(s.install.PhotoPath("张三")));
  EXPECT_EQ(trash.Added(), (std::vector<std::string>{"张三.ini", "张三.jpg"}));
  EXPECT_TRUE(FileBytes(trash.File("张三.ini")) == ToBytes(kRecord));
  EXPECT_TRUE(FileBytes(trash.File("张三.jpg")) == kPhoto);
}

TEST(RecycleBin, ARenameWhoseOldFilesCannotGoKeepsTheOldContactWhole) {
  const struct {
    const char* what;
    const char* spoiled;
    bool holdPhoto;
    bool photoNamed;  // the message names the photo, else the record
    const char* reason;
  } cases[] = {
      // The record does not go: the photo is not tried.
      {"a trash that would delete for good", "files", false, false, kRefused},
      // Held: nothing is tried.
      {"the old photo held by another program", nullptr, true, true, kInUse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShownZhang zhang(c.spoiled);
    ASSERT_TRUE(zhang.shown);
    auto [s, trash, record, photo] = std::tie(zhang.s, zhang.trash, zhang.record, zhang.photo);

    // The change, from the window's own system menu (its item's access key E), under a new name.
    ASSERT_TRUE(WaitForeground(s.query));
    XKey("alt+space");
    ASSERT_TRUE(Eventually([&] { return s.app.FindWindowOfClass(L"#32768") != nullptr; })) << "no menu";
    XKey("e");
    HWND window = s.app.WaitWindow("修改联系人“张三” - 雁书笺 V1.0");
    ASSERT_TRUE(window);
    const auto controls = AddControls(window);
    SetTextOf(controls.at("编辑框2"), "张三丰");
    MessageBoxInfo stayed;
    {
      Held held(c.holdPhoto ? photo : "", FILE_SHARE_READ);
      PostClick(controls.at("按钮1"));
      EXPECT_EQ(AnswerMessageBox(s.app).text, "联系人“张三丰”已保存。");
      EXPECT_EQ(AnswerQuestion(s.app, IDYES).text, "联系人已保存为“张三丰”。\r\n要把原来的联系人“张三”移到回收站吗？");
      stayed = AnswerMessageBox(s.app);
    }
    EXPECT_EQ(stayed.caption, "温馨提示");
    EXPECT_EQ(stayed.text, NotRecycled(c.photoNamed ? photo : record, c.reason));
    ExpectNoFurtherBox(s, window);

    // The old contact as it was, beside the new one, and nothing else.
    EXPECT_TRUE(FileBytes(record) == ToBytes(kRecord));
    EXPECT_TRUE(FileBytes(photo) == kPhoto);
    EXPECT_TRUE(FileBytes(s.install.PhotoPath("张三丰")) == kPhoto);
    EXPECT_EQ(Names(s.install.Path("data\\联系人资料")), (std::vector<std::string>{"张三.ini", "张三丰.ini"}));
    EXPECT_EQ(Names(s.install.Path("data\\联系人相片")), (std::vector<std::string>{"张三.jpg", "张三丰.jpg"}));
    EXPECT_EQ(trash.Added(), std::vector<std::string>{});
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitDestroyed(window));
  }
}

TEST(RecycleBin, AReplacementWhoseCopyCannotGoReplacesNothing) {
  const struct {
    const char* what;
    bool trashFolder;     // whether the XDG data folder exists, so that Wine can make its trash
    const char* spoiled;
    const char* reason;
  } cases[] = {
      {"a trash that moves nothing", true, "info", kRefused},
      {"a trash that would delete for good", true, "files", kRefused},
      {"no trash at all", false, nullptr, kNoRecycleBin},
  };
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);  // the program's too: the same prefix and user
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DataHome home(c.trashFolder);
    if (c.spoiled) Spoil(home, c.spoiled);
    Session s;
    ASSERT_TRUE(s.query);
    const std::string record = s.install.RecordPath("张三"), photo = s.install.PhotoPath("张三");
    ASSERT_TRUE(WriteFileText(record, kRecord));
    ASSERT_TRUE(WriteFileBytes(photo, kPhoto));
    const std::vector<std::string> copyFoldersBefore = MatchingFiles(std::string(temp) + "雁书录-*");

    AddForm add(s);
    ASSERT_TRUE(add.window);
    add.Fill({"张三", "30", "女", "同事", "", "", "", "13900139000", "", ""});
    PostClick(add.c.at("按钮1"));
    EXPECT_EQ(AnswerQuestion(s.app, IDYES).text, "已有联系人“张三”，要用现在填写的内容替换它吗？");
    const MessageBoxInfo stayed = AnswerMessageBox(s.app);
    EXPECT_EQ(stayed.caption, "温馨提示");
    // Named by the stored file: the copy that did not go is gone with its folder.
    EXPECT_EQ(stayed.text, NotRecycled(record, c.reason));
    ExpectNoFurtherBox(s, add.window);

    EXPECT_TRUE(FileBytes(record) == ToBytes(kRecord));
    EXPECT_TRUE(FileBytes(photo) == kPhoto);
    EXPECT_EQ(Names(s.install.Path("data\\联系人资料")), std::vector<std::string>{"张三.ini"});
    EXPECT_EQ(Names(s.install.Path("data\\联系人相片")), std::vector<std::string>{"张三.jpg"});
    EXPECT_EQ(MatchingFiles(std::string(temp) + "雁书录-*"), copyFoldersBefore) << "the copies' folder is removed";
    add.Close();
  }
}

}  // namespace
}  // namespace e2e
