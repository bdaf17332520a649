// Names a phone holds that GBK does not: added, found, suggested, changed, deleted to the Recycle Bin, and
// moved out and back in, each kept whole in a Unicode (UTF-16LE) record under its own Unicode file name.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Layouts.h"
#include "tests/e2e/Session.h"
#include "tests/e2e/Suggesting.h"
#include "tests/e2e/Transfer.h"

namespace e2e {
namespace {

const char kAdded[] = "联系人添加成功，请在雁书录查询，谢谢！";

struct Name {
  const wchar_t* name;
  const char* shot;     // the screenshots' name, or nullptr for none
  const char* typed;    // letters typed into the search box, or nullptr to paste the first character
};
const Name kNames[] = {
    {L"刘\u4DAE", "liuyan", "liuy"},                // 刘䶮: extension A
    {L"\U0002000B一", nullptr, "yi"},               // 𠀋一: extension B, no reading of its own
    {L"妈妈\u2764\uFE0F", "mama-heart", "mm"},      // 妈妈❤️: an emoji with its variation selector
    {L"\uAE40\uBBFC\uC900", nullptr, nullptr},      // 김민준
    {L"KMS Au\u00DFenstelle", nullptr, "kms"},      // ß
    {L"\u0100小", nullptr, "xiao"},                 // Ā小: GBK has only ā
};

// The other nine fields, all GBK: a Unicode record holds them as they are.
const Fields kOthers = {"", "28", "男", "同学", "小张", "10001", "100080", "138-0000-0001", "北京市某路1号",
                        "第一行\r\n第二行"};

std::wstring RecordPathW(const Install& install, const std::wstring& name) {
  return ToWide(install.Path("data\\联系人资料\\")) + name + L".ini";
}
std::wstring PhotoPathW(const Install& install, const std::wstring& name) {
  return ToWide(install.Path("data\\联系人相片\\")) + name + L".jpg";
}

// A Unicode record as the store writes it: the byte order mark FF FE, then the ten sections in table order,
// one key each, in UTF-16LE. Line breaks in a value are stored as %r%n.
Bytes UnicodeRecord(const std::wstring& name, const Fields& others) {
  static const wchar_t* const kKeys[10] = {L"姓名",   L"年龄",     L"性别",     L"关系",     L"备注",
                                           L"腾讯QQ", L"邮政编码", L"联系电话", L"家庭地址", L"其他"};
  std::wstring text;
  for (int i = 0; i < 10; ++i) {
    std::wstring value = i == 0 ? name : ToWide(others[i]);
    for (size_t at; (at = value.find(L"\r\n")) != std::wstring::npos;) value.replace(at, 2, L"%r%n");
    text += L"[个人信息" + std::to_wstring(i + 1) + L"]\r\n" + kKeys[i] + L"=" + value + L"\r\n";
  }
  Bytes bytes = {0xFF, 0xFE};
  for (const wchar_t u : text) {
    bytes.push_back(static_cast<unsigned char>(u & 0xFF));
    bytes.push_back(static_cast<unsigned char>(u >> 8));
  }
  return bytes;
}

void AddContact(Session& s, const std::wstring& name, const Fields& others, const char* shot = nullptr) {
  AddForm add(s);
  ASSERT_TRUE(add.window);
  add.Fill(others);
  SetWideTextOf(add.c.at("编辑框2"), name);
  if (shot) {
    ASSERT_TRUE(Settle(add.window));
    SaveScreenshot(std::string("names-add-") + shot);
  }
  EXPECT_EQ(add.Create().text, kAdded);
  add.Close();
}

// Searches for the name typed as it is; no box comes, and the query window shows the contact.
void SearchFor(Session& s, const std::wstring& name) {
  ASSERT_TRUE(WaitEnabled(s.query));
  SetWideTextOf(s.q.at("编辑框11"), name);
  PostClick(s.q.at("按钮3"));
  EXPECT_EQ(AnswerMessageBoxIfAny(s.app, s.query).caption, "");
  EXPECT_EQ(WideTextOf(s.q.at("编辑框2")), name);
}

TEST(Names, EachIsAddedFoundSuggestedAndChangedUnderItsOwnFileName) {
  Suggesting s;
  ASSERT_TRUE(s.query);
  for (const Name& n : kNames) {
    SCOPED_TRACE(testing::Message() << "name " << Utf8(n.name));
    AddContact(s, n.name, kOthers, n.shot);
    EXPECT_TRUE(FileBytesW(RecordPathW(s.install, n.name)) == UnicodeRecord(n.name, kOthers));
  }
  // The folder lists every name as it was typed.
  std::vector<std::wstring> files;
  for (const Name& n : kNames) files.push_back(std::wstring(n.name) + L".ini");
  std::sort(files.begin(), files.end());
  EXPECT_EQ(MatchingFilesW(ToWide(s.install.Path("data\\联系人资料\\*"))), files);

  for (const Name& n : kNames) {
    SCOPED_TRACE(testing::Message() << "name " << Utf8(n.name));
    SearchFor(s, n.name);
    EXPECT_EQ(s.Shown()[8], kOthers[8]);
    if (n.shot) {
      ASSERT_TRUE(Settle(s.query));
      SaveScreenshot(std::string("names-query-") + n.shot);
    }
  }

  // The suggestions: by pinyin where the name has Hanzi with a reading, else by its own letters.
  for (const Name& n : kNames) {
    SCOPED_TRACE(testing::Message() << "name " << Utf8(n.name));
    SetWideTextOf(s.box(), L"");
    s.FocusBox();
    if (n.typed) {
      std::vector<std::string> keys;
      for (const char* c = n.typed; *c; ++c) keys.push_back(std::string(1, *c));
      ASSERT_TRUE(s.Press(keys));
    } else {
      ASSERT_TRUE(PutOnClipboard(std::wstring(n.name, 1)));
      ASSERT_TRUE(XKey("ctrl+v"));
    }
    std::vector<std::wstring> lines;
    EXPECT_TRUE(Eventually([&] { return (lines = WideLinesOf(FindList(s.app))) == std::vector<std::wstring>{n.name}; }))
        << lines.size() << " lines";
    if (n.shot) SaveScreenshot(std::string("names-suggestions-") + n.shot);
    ASSERT_TRUE(XKey("Escape"));
    ASSERT_TRUE(s.WaitNoList());
  }

  // The change window takes the shown contact and is titled by its name; stored over itself, it is saved
  // without a question and the message names it.
  for (const Name& n : kNames) {
    SCOPED_TRACE(testing::Message() << "name " << Utf8(n.name));
    SearchFor(s, n.name);
    ASSERT_TRUE(WaitForeground(s.query));
    ASSERT_TRUE(ChooseMenuItem(s.app, [] { XKey("alt+space"); }, "e"));
    HWND window = s.app.WaitWindow(L"修改联系人“" + std::wstring(n.name) + L"” - 雁书笺 V1.0");
    ASSERT_TRUE(window);
    auto c = AddControls(window);
    EXPECT_EQ(WideTextOf(c.at("编辑框2")), n.name);
    SetTextOf(c.at("编辑框9"), "13900139000");
    PostClick(c.at("按钮1"));
    EXPECT_EQ(AnswerMessageBox(s.app).wideText, L"联系人“" + std::wstring(n.name) + L"”已保存。");
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitDestroyed(window));
    Fields changed = kOthers;
    changed[7] = "13900139000";
    EXPECT_TRUE(FileBytesW(RecordPathW(s.install, n.name)) == UnicodeRecord(n.name, changed));
  }
}

TEST(Names, EachIsDeletedToTheRecycleBinWhole) {
  DataHome home(true);
  Trash trash;
  Session s;
  ASSERT_TRUE(s.query);
  const std::string photoPath = s.install.Path("p.bmp");
  ASSERT_TRUE(WriteFileBytes(photoPath, MakeBmp(8, 8, [](int, int) { return RGB(0, 0, 255); })));
  for (const Name& n : kNames) {
    SCOPED_TRACE(testing::Message() << "name " << Utf8(n.name));
    AddForm add(s);
    ASSERT_TRUE(add.window);
    add.Fill(kOthers);
    SetWideTextOf(add.c.at("编辑框2"), n.name);
    add.ChoosePhoto(photoPath);
    EXPECT_EQ(add.Create().text, kAdded);
    add.Close();
    ASSERT_TRUE(FileExistsW(PhotoPathW(s.install, n.name)));
  }
  std::vector<std::wstring> trashed;
  for (const Name& n : kNames) {
    SCOPED_TRACE(testing::Message() << "name " << Utf8(n.name));
    SearchFor(s, n.name);
    const Session::DeleteBoxes boxes = s.DeleteAnswering(IDYES);
    EXPECT_EQ(boxes.question.wideText, L"确实要删除联系人“" + std::wstring(n.name) + L"”吗？\r\n删除后可以从回收站还原。");
    EXPECT_EQ(boxes.message.text, "以成功删除此联系人信息！");
    EXPECT_FALSE(FileExistsW(RecordPathW(s.install, n.name)));
    EXPECT_FALSE(FileExistsW(PhotoPathW(s.install, n.name)));
    trashed.push_back(std::wstring(n.name) + L".ini");
    trashed.push_back(std::wstring(n.name) + L".jpg");
  }
  std::sort(trashed.begin(), trashed.end());
  EXPECT_EQ(MatchingFilesW(ToWide(trash.dir + "\\files\\*")), trashed);
}

// vCard and both CSV forms: exported from one installation and imported into a fresh one, every record comes
// back byte for byte.
TEST(Names, ExportAndImportGiveBackEveryRecordByteForByte) {
  std::string cards;
  for (const Name& n : kNames) {
    cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + Utf8(n.name) + "\r\nTEL:138-0000-0001\r\nNOTE:" +
             Utf8(L"第一行\\n\U0001F3B8") + "\r\nEND:VCARD\r\n";
  }
  const std::string phone = WorkFile("phone.vcf");
  ASSERT_TRUE(WriteFileText(phone, cards));
  Session a("Names.Export-first-run");
  ASSERT_TRUE(a.query);
  ASSERT_TRUE(DropFiles(a.app, a.query, {phone}));
  ASSERT_EQ(AnswerMessageBox(a.app).text, "导入完成！\r\n新增 6 位，替换 0 位，跳过 0 位，拒绝 0 位。");
  for (const Name& n : kNames) {
    SCOPED_TRACE(testing::Message() << "name " << Utf8(n.name));
    SearchFor(a, n.name);
    EXPECT_EQ(WideTextOf(a.q.at("编辑框1")), L"第一行\r\n\U0001F3B8");
  }
  const struct {
    int type;
    const char* file;
    const char* readBack;  // tests/e2e/read_back.py's mode: the file read by parsers of their own
  } kForms[] = {{0, "all.vcf", "names-vcard"}, {1, "google.csv", "names-google"}, {2, "outlook.csv", "names-outlook"}};
  for (const auto& form : kForms) {
    SCOPED_TRACE(form.file);
    const std::string exported = WorkFile(form.file);
    ASSERT_EQ(ExportAllByMenu(a, exported, form.type).text,
              "导出成功！\r\n已导出 6 位联系人到文件：\r\n" + exported);
    EXPECT_TRUE(RunShell("/usr/bin/python3 '" YSL_SOURCE_DIR "/tests/e2e/read_back.py' " + std::string(form.readBack) +
                         " '" + UnixWorkFile(form.file) + "'"));
    if (form.type == 0) {  // and by Thunderbird's parser
      EXPECT_TRUE(RunShell("node '" YSL_SOURCE_DIR "/tests/e2e/icaljs/read_back.mjs' names '" +
                           UnixWorkFile(form.file) + "'"));
    }
    Session b(std::string("Names.Export-") + form.file);
    ASSERT_TRUE(b.query);
    ASSERT_TRUE(DropFiles(b.app, b.query, {exported}));
    ASSERT_EQ(AnswerMessageBox(b.app).text, "导入完成！\r\n新增 6 位，替换 0 位，跳过 0 位，拒绝 0 位。");
    for (const Name& n : kNames) {
      SCOPED_TRACE(testing::Message() << "name " << Utf8(n.name));
      const Bytes record = FileBytesW(RecordPathW(a.install, n.name));
      ASSERT_GE(record.size(), 2u);
      EXPECT_EQ(record[0], 0xFF);
      EXPECT_EQ(record[1], 0xFE);
      EXPECT_TRUE(FileBytesW(RecordPathW(b.install, n.name)) == record);
    }
  }
}

}  // namespace
}  // namespace e2e
