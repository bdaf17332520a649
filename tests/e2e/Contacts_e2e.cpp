// Entering a contact with a photo, finding it by name, deleting it; and every failure told as a failure.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Layouts.h"
#include "tests/e2e/Session.h"

namespace e2e {
namespace {

const char kAdded[] = "联系人添加成功，请在雁书录查询，谢谢！";
const char kEmptyName[] = "添加失败！\r\n请你输入联系的名字，\r\n不然雁书录查询无法查询，谢谢！";
const char kEnterName[] = "请你输入要查询的联系人，谢谢";
const char kNotFound[] = "没有查询到此联系人，请添加后，在点击查询，谢谢";
const char kDeleted[] = "以成功删除此联系人信息！";

const char* const kKeys[10] = {"姓名", "年龄", "性别", "关系", "备注", "腾讯QQ", "邮政编码", "联系电话", "家庭地址", "其他"};


const Fields kZhang = {"张三", "28", "男", "同学", "大学同窗", "123456789", "100080", "13800138000",
                       "北京市海淀区中关村大街1号", "爱好：书法"};

// The record file as the private-profile writer makes it from nothing.
std::string RecordBytes(const Fields& f) {
  std::string s;
  for (int i = 0; i < 10; ++i) s += "[个人信息" + std::to_string(i + 1) + "]\r\n" + kKeys[i] + "=" + f[i] + "\r\n";
  return s;
}

// A small picture: left half red, right half blue.
Bytes MakeBmp(int w, int h) {
  return e2e::MakeBmp(w, h, [w](int x, int) { return x < w / 2 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
}

TEST(Contacts, TypicalUseStoresTheContactAndFindsItAgain) {
  Session s;
  ASSERT_TRUE(s.query);
  const std::string photoPath = s.install.Path("照片.bmp");
  const Bytes photo = MakeBmp(40, 30);
  ASSERT_TRUE(WriteFileBytes(photoPath, photo));
  Fields zhang = kZhang;
  zhang[9] = "爱好：书法\r\n[个人信息1]\r\n姓名=李四";  // typed lines never become sections of their own

  {
    AddForm add(s);
    ASSERT_TRUE(add.window);
    add.Fill(zhang);
    add.ChoosePhoto(photoPath);
    EXPECT_PIXEL(add.c.at("图片框1"), 5, 5, RGB(255, 0, 0)) << "the chosen photo is shown";
    const MessageBoxInfo box = add.Create();
    EXPECT_EQ(box.caption, "温馨提示");
    EXPECT_EQ(box.text, kAdded);
    EXPECT_FALSE(box.hasIcon);
    EXPECT_TRUE(box.taskModal);
    // The window stays open with its contents.
    EXPECT_TRUE(IsWindow(add.window));
    EXPECT_EQ(TextOf(add.c.at("编辑框2")), "张三");
    add.Close();
  }

  // Plain values are stored byte for byte; the one with line breaks in an escaped form of one line.
  const std::string record = ReadFileText(s.install.RecordPath("张三"));
  Fields plain = zhang;
  plain[9] = "";
  std::string expectedStart = RecordBytes(plain);
  expectedStart = expectedStart.substr(0, expectedStart.size() - 2);  // up to "其他="
  EXPECT_EQ(record.substr(0, expectedStart.size()), expectedStart);
  const std::string lastLine = record.substr(expectedStart.size());
  EXPECT_EQ(lastLine.find("\r\n"), lastLine.size() - 2) << "field 10 takes exactly one line: " << lastLine;
  Bytes stored;
  ASSERT_TRUE(ReadFileBytes(s.install.PhotoPath("张三"), stored));
  EXPECT_EQ(stored, photo);

  EXPECT_TRUE(WaitEnabled(s.query));
  const MessageBoxInfo none = s.Search("张三");
  EXPECT_EQ(none.caption, "") << none.text;
  EXPECT_EQ(s.Shown(), zhang);
  // The display boxes take no input, yet show their text in their own colours, not greyed out.
  EXPECT_TRUE(Eventually([&] { return CaptureClient(s.q.at("编辑框2")).Has(RGB(0, 0, 0)); })) << "black name";
  Pixels other;
  EXPECT_TRUE(Eventually([&] {
    other = CaptureClient(s.q.at("编辑框1"));
    return other.Has(RGB(255, 0, 0));
  })) << "red text";
  EXPECT_FALSE(other.Has(RGB(0, 0, 0)));
  EXPECT_PIXEL(s.q.at("图片框1"), 2, 2, RGB(255, 0, 0)) << "photo at the top-left corner";
  EXPECT_PIXEL(s.q.at("图片框1"), 35, 25, RGB(0, 0, 255));
  EXPECT_PIXEL(s.q.at("图片框1"), 60, 60, GetSysColor(COLOR_BTNFACE)) << "background around the photo";
  SaveScreenshot("QueryWindowWithContact");
}

TEST(Contacts, SearchShowsWhatTheRecordHoldsAndTellsWhenThereIsNone) {
  Session s;
  ASSERT_TRUE(s.query);
  Fields noNameNoAge = kZhang;
  noNameNoAge[0] = noNameNoAge[1] = "";
  s.WriteRecord("无名", RecordBytes(noNameNoAge));
  Fields noName = kZhang;
  noName[0] = "";
  s.WriteRecord("只有年龄", RecordBytes(noName));
  s.WriteRecord("  ", RecordBytes(kZhang));  // a name of blanks is a name
  ASSERT_TRUE(WriteFileBytes(s.install.PhotoPath("  "), MakeBmp(4, 4)));
  const Fields empty(10, "");

  const struct {
    const char* name;
    std::string search;
    const char* message;  // nullptr: none
    Fields shown;
  } cases[] = {
      {"empty name: the display is emptied first", "", kEnterName, empty},
      {"no record", "王五", kNotFound, empty},
      {"empty name and age", "无名", kNotFound, noNameNoAge},
      {"empty name, an age", "只有年龄", nullptr, noName},
      {"a name of blanks", "  ", nullptr, kZhang},
      {"a name that is no file name", "a\\b", kNotFound, empty},
      {"a device name", "con", kNotFound, empty},
      {"the console's input", "CONIN$", kNotFound, empty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.Search("  ");  // something on screen before each search
    const MessageBoxInfo box = s.Search(c.search);
    EXPECT_EQ(box.text, c.message ? c.message : "");
    if (c.message) {
      EXPECT_EQ(box.caption, "温馨提示");
      EXPECT_EQ(box.buttons, std::vector<std::string>{"确定"});
      EXPECT_FALSE(box.hasIcon);
    }
    EXPECT_EQ(s.Shown(), c.shown);
    EXPECT_FALSE(s.app.FindDialogShownOrPending()) << "a second message followed";
  }
  // A record without photo clears the picture.
  s.Search("  ");
  EXPECT_PIXEL(s.q.at("图片框1"), 1, 1, RGB(255, 0, 0));
  s.Search("只有年龄");
  EXPECT_PIXEL(s.q.at("图片框1"), 1, 1, GetSysColor(COLOR_BTNFACE));
}

TEST(Contacts, DeletionRemovesBothFilesAndKeepsTheDisplay) {
  DataHome home(true);  // a trash of the test's own
  Session s;
  ASSERT_TRUE(s.query);
  Trash trash;  // the deleted files go there; they are removed again at the end
  s.WriteRecord("张三", RecordBytes(kZhang));
  ASSERT_TRUE(WriteFileBytes(s.install.PhotoPath("张三"), MakeBmp(4, 4)));
  Fields li = kZhang;
  li[0] = "李四";
  s.WriteRecord("李四", RecordBytes(li));  // a record without photo

  const MessageBoxInfo nothing = s.Delete();
  EXPECT_EQ(nothing.caption, "温馨提示");
  EXPECT_NE(nothing.text, kDeleted) << "nothing is shown, nothing can be deleted";
  EXPECT_NE(nothing.text.find("删除失败"), std::string::npos) << nothing.text;

  s.Search("张三");
  const Session::DeleteBoxes yes = s.DeleteAnswering(IDYES);
  EXPECT_EQ(yes.question.text, "确实要删除联系人“张三”吗？\r\n删除后可以从回收站还原。");
  EXPECT_EQ(yes.message.text, kDeleted);
  EXPECT_FALSE(FileExists(s.install.RecordPath("张三")));
  EXPECT_FALSE(FileExists(s.install.PhotoPath("张三")));
  EXPECT_EQ(s.Shown(), kZhang) << "the deleted contact stays on screen";
  const MessageBoxInfo again = s.DeleteAnswering(IDYES).message;
  EXPECT_NE(again.text.find("删除失败"), std::string::npos) << "nothing left to delete: " << again.text;
  EXPECT_EQ(s.Search("张三").text, kNotFound);
  EXPECT_EQ(s.Shown(), Fields(10, ""));

  s.Search("李四");
  EXPECT_EQ(s.DeleteAnswering(IDYES).message.text, kDeleted) << "a record without photo";
  EXPECT_FALSE(FileExists(s.install.RecordPath("李四")));
}

TEST(Contacts, EmptyNameIsRefusedAndABlankNameAccepted) {
  Session s;
  ASSERT_TRUE(s.query);
  AddForm add(s);
  ASSERT_TRUE(add.window);
  Fields f = kZhang;
  f[0] = "";
  add.Fill(f);
  EXPECT_EQ(add.Create().text, kEmptyName);
  EXPECT_FALSE(FileExists(s.install.RecordPath("")));

  // Every box but the name empty, no photo: ten keys, nine empty values, a photo file of length zero.
  Fields blank(10, "");
  blank[0] = " ";
  add.Fill(blank);
  EXPECT_EQ(add.Create().text, kAdded);
  Fields stored = blank;
  stored[0] = "%x20";  // an edge blank is kept by escaping it: the profile reader would drop it
  EXPECT_EQ(ReadFileText(s.install.RecordPath(" ")), RecordBytes(stored));
  Bytes photo{1};
  ASSERT_TRUE(ReadFileBytes(s.install.PhotoPath(" "), photo));
  EXPECT_TRUE(photo.empty());
}

TEST(Contacts, PhotoIsTheChosenBytesUnchangedEvenWhenTheFileGoesAway) {
  DataHome home(true);  // the replaced contact's copy goes to a trash of the test's own
  Session s;
  ASSERT_TRUE(s.query);
  AddForm add(s);
  ASSERT_TRUE(add.window);
  const std::string notPicture = s.install.Path("说明.txt");
  const Bytes text = ToBytes("这不是图片，只是几行字。\r\n");
  ASSERT_TRUE(WriteFileBytes(notPicture, text));
  add.Fill(kZhang);
  add.ChoosePhoto(notPicture);
  EXPECT_PIXEL(add.c.at("图片框1"), 5, 5, GetSysColor(COLOR_BTNFACE)) << "nothing shown";
  ASSERT_TRUE(DeleteFileA(notPicture.c_str()));  // gone before the contact is added
  EXPECT_EQ(add.Create().text, kAdded);
  Bytes stored;
  ASSERT_TRUE(ReadFileBytes(s.install.PhotoPath("张三"), stored));
  EXPECT_EQ(stored, text);

  // Clearing the photo stores an empty one, once the replacement is confirmed; the next opening proposes the
  // file chosen before.
  PostClick(add.c.at("按钮4"));
  Sync(add.window);
  PostClick(add.c.at("按钮1"));
  EXPECT_EQ(AnswerQuestion(s.app, IDYES).text, "已有联系人“张三”，要用现在填写的内容替换它吗？");
  EXPECT_EQ(AnswerMessageBox(s.app).text, kAdded);
  ASSERT_TRUE(ReadFileBytes(s.install.PhotoPath("张三"), stored));
  EXPECT_TRUE(stored.empty());
  PostClick(add.c.at("按钮2"));
  HWND dialog = s.app.WaitDialog();
  ASSERT_TRUE(dialog);
  std::string proposed;
  EXPECT_TRUE(Eventually([&] {
    proposed = TextOf(FileDialogNameBox(dialog));
    return proposed.find("说明.txt") != std::string::npos;
  })) << proposed;
  PressDialogButton(dialog, IDCANCEL);
  ASSERT_TRUE(s.app.WaitNoDialog());
}

TEST(Contacts, AFileTooLargeForAPhotoIsRefusedWithAMessage) {
  Session s;
  ASSERT_TRUE(s.query);
  AddForm add(s);
  ASSERT_TRUE(add.window);
  const std::string small = s.install.Path("小.bmp");
  ASSERT_TRUE(WriteFileBytes(small, MakeBmp(8, 8)));
  add.ChoosePhoto(small);
  EXPECT_PIXEL(add.c.at("图片框1"), 1, 1, RGB(255, 0, 0));
  // Cancelling the dialog changes nothing.
  PostClick(add.c.at("按钮2"));
  HWND cancelled = s.app.WaitDialog();
  ASSERT_TRUE(cancelled);
  PressDialogButton(cancelled, IDCANCEL);
  ASSERT_TRUE(s.app.WaitNoDialog());
  EXPECT_PIXEL(add.c.at("图片框1"), 1, 1, RGB(255, 0, 0));

  // 65 MB (sparse): more than a 32-bit program should ever try to hold as a photo.
  const std::string huge = s.install.Path("巨大.bmp");
  HANDLE f = CreateFileA(huge.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  size.QuadPart = 65ll << 20;
  ASSERT_TRUE(SetFilePointerEx(f, size, nullptr, FILE_BEGIN) && SetEndOfFile(f));
  CloseHandle(f);
  PostClick(add.c.at("按钮2"));
  HWND dialog = s.app.WaitDialog();
  ASSERT_TRUE(dialog);
  ConfirmFileDialog(dialog, huge);
  WaitGone(dialog);
  const MessageBoxInfo box = AnswerMessageBox(s.app);
  EXPECT_EQ(box.caption, "温馨提示");
  EXPECT_NE(box.text.find("太大"), std::string::npos) << box.text;
  Sync(add.window);
  EXPECT_TRUE(WaitForeground(add.window)) << "the add window is in front again";
  EXPECT_PIXEL(add.c.at("图片框1"), 1, 1, GetSysColor(COLOR_BTNFACE)) << "treated as unreadable: no picture";
  EXPECT_TRUE(s.app.Running());
}

TEST(Contacts, FailedWritesAreReportedNeverAsSuccess) {
  Session s;
  ASSERT_TRUE(s.query);
  AddForm add(s);
  ASSERT_TRUE(add.window);
  add.Fill(kZhang);

  // A name the store cannot use as a file name is refused before anything is written.
  const struct {
    const char* name;
    const char* says;
  } refused[] = {{"张/三", "字符"}, {"a:b", "字符"}, {"CON", "设备名"}, {"lpt1.txt", "设备名"}, {"nul ", "设备名"},
                 {"CONIN$", "设备名"}, {"conout$.x", "设备名"},
                 // 84 characters: "<name>.ini" would pass the 255 bytes a Linux file name holds
                 {"张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张"
                  "张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张张", "最多只能有 83 个汉字"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    SetTextOf(add.c.at("编辑框2"), r.name);
    const MessageBoxInfo box = add.Create();
    EXPECT_EQ(box.caption, "温馨提示");
    EXPECT_NE(box.text.find("添加失败"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(r.says), std::string::npos) << box.text;
  }
  SetTextOf(add.c.at("编辑框2"), "张三");

  // The record file held by another program: nothing is stored, and the photo is not written either.
  HANDLE held = CreateFileA(s.install.RecordPath("张三").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  PostClick(add.c.at("按钮1"));
  EXPECT_NE(AnswerQuestion(s.app, IDYES).text, "") << "a record of that name is there: replace it?";
  MessageBoxInfo box = AnswerMessageBox(s.app);
  CloseHandle(held);
  EXPECT_EQ(box.text, "添加失败！\r\n联系人没有保存：文件正被其他程序使用，谢谢！");
  EXPECT_FALSE(FileExists(s.install.PhotoPath("张三")));

}

// Both data folders missing: nothing stored, and the message says so.
TEST(Contacts, NoDataFolderStoresNothingAndSaysSo) {
  Session s("", [](const Install& install) { ASSERT_TRUE(RemoveTree(install.Path("data"))); });
  ASSERT_TRUE(s.query);
  AddForm add(s);
  ASSERT_TRUE(add.window);
  add.Fill(kZhang);
  const MessageBoxInfo box = add.Create();
  EXPECT_NE(box.text, kAdded);
  EXPECT_NE(box.text.find("没有保存"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("文件夹不存在"), std::string::npos) << box.text;
  EXPECT_FALSE(FileExists(s.install.Path("data")));
}

// The photo is written only once the record is stored: a record that fails keeps the old photo whole.
TEST(Contacts, ARecordThatCannotBeStoredKeepsTheOldPhoto) {
  Session s("", [](const Install& install) {
    ASSERT_TRUE(WriteFileText(install.PhotoPath("张三"), "old photo"));
    ASSERT_TRUE(RemoveTree(install.Path("data\\联系人资料")));
  });
  ASSERT_TRUE(s.query);
  AddForm add(s);
  ASSERT_TRUE(add.window);
  add.Fill(kZhang);
  const MessageBoxInfo box = add.Create();
  EXPECT_EQ(box.text, "添加失败！\r\n联系人没有保存：文件夹不存在，谢谢！");
  EXPECT_EQ(ReadFileText(s.install.PhotoPath("张三")), "old photo");
}

// Wine's profile writer drops a value of 32,767 UTF-16 units or more, wraps longer ones and crashes at about
// 800 KB, all with success reported: the program holds a value whole up to 30,000 bytes and refuses more.
TEST(Contacts, ALongOtherFieldIsStoredWholeOrRefusedNeverCut) {
  Session s;
  ASSERT_TRUE(s.query);
  AddForm add(s);
  ASSERT_TRUE(add.window);
  Fields f = kZhang;
  add.Fill(f);
  HWND other = add.c.at("编辑框1");

  // A paste stops at what the store holds whole: 15,000 characters, at most 30,000 bytes.
  std::wstring line = L"第一行的内容";
  std::wstring pasted;
  while (pasted.size() < 400000) pasted += line + L"\r\n";
  ASSERT_TRUE(PutOnClipboard(pasted));
  SetTextOf(other, "");
  PostMessageW(other, WM_PASTE, 0, 0);
  ASSERT_TRUE(Eventually([&] { return !WideTextOf(other).empty(); }));
  Sync(add.window);
  const std::wstring got = WideTextOf(other);
  EXPECT_EQ(got.size(), 15000u);
  EXPECT_TRUE(got == pasted.substr(0, got.size())) << "the paste's first characters";

  // 30,000 bytes with line breaks are stored and found again whole.
  std::string whole;
  while (whole.size() + 14 <= 30000) whole += "第二行的内容\r\n";
  while (whole.size() < 30000) whole += "x";
  f[9] = whole;
  SetTextOf(other, whole);
  MessageBoxInfo box = add.Create();
  EXPECT_EQ(box.text, kAdded);

  // A longer text put there by other means (not typed or pasted) is refused before anything is written.
  const std::string longer = whole + "y";
  std::string huge;
  while (huge.size() < 825000) huge += std::string(78, 'z') + "\r\n";
  const std::string refused =
      "添加失败！\r\n“其他”的内容太长，最多只能保存 30000 个字节（约 15000 个汉字，换行等控制字符占得更多），\r\n"
      "请你删减一些，谢谢！";
  for (const std::string* text : {&longer, static_cast<const std::string*>(&huge)}) {
    SetTextOf(add.c.at("编辑框2"), "李四");
    SetTextOf(other, *text);
    box = add.Create();
    EXPECT_TRUE(box.text == refused) << box.text.substr(0, 200);
    EXPECT_FALSE(FileExists(s.install.RecordPath("李四"))) << text->size();
    EXPECT_FALSE(FileExists(s.install.PhotoPath("李四"))) << text->size();
  }
  // Any field, not only the one of several lines.
  SetTextOf(other, "");
  SetTextOf(add.c.at("编辑框10"), longer);
  box = add.Create();
  EXPECT_NE(box.text.find("“家庭地址”的内容太长"), std::string::npos) << box.text;
  EXPECT_FALSE(FileExists(s.install.RecordPath("李四")));
  add.Close();

  EXPECT_TRUE(s.app.Running());
  EXPECT_TRUE(WaitEnabled(s.query));
  const MessageBoxInfo none = s.Search("张三");
  EXPECT_EQ(none.caption, "") << none.text;
  EXPECT_TRUE(s.Shown() == f) << "the 30,000 bytes are shown whole";
}

// Characters outside GBK (emoji, Korean, ß, a character beyond the BMP, ™, and "Ā", whose nearest look-alike
// "ā" GBK has) are stored as they are, and the search gives back every one: none is refused, none turned into
// another.
TEST(Contacts, CharactersBeyondGbkAreStoredAndShownAsTheyAre) {
  Session s;
  ASSERT_TRUE(s.query);
  const std::wstring note = L"\u0100\u5C0F";  // Ā小
  const std::wstring other = L"\U0001F600 \uD55C\uAD6D\uC5B4 \u00DF \U0002000B \u2122 \U0001F600";
  {
    AddForm add(s);
    ASSERT_TRUE(add.window);
    add.Fill(kZhang);
    SetWideTextOf(add.c.at("编辑框6"), note);
    SetWideTextOf(add.c.at("编辑框1"), other);
    const MessageBoxInfo box = add.Create();
    EXPECT_EQ(box.text, "联系人添加成功，请在雁书录查询，谢谢！");
    add.Close();
  }
  EXPECT_TRUE(WaitEnabled(s.query));
  ASSERT_EQ(s.Search("张三").caption, "");
  EXPECT_EQ(WideTextOf(s.q.at("编辑框6")), note);
  EXPECT_EQ(WideTextOf(s.q.at("编辑框1")), other);
  EXPECT_EQ(TextOf(s.q.at("编辑框9")), kZhang[7]);
}

}  // namespace
}  // namespace e2e
