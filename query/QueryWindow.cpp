// The definition of the start-up window, read like its control table.
#include "query/QueryWindow.h"

#include <commdlg.h>

#include "contactview/ShowWholePhoto.h"
#include "query/ContactListWindow.h"
#include "query/ContactSuggestions.h"
#include "resources/Resources.h"

namespace query {

using platform::Border;
using platform::ControlDef;
using platform::DialogKind;
using platform::DialogSpec;
using platform::FontSpec;
using platform::Kind;

namespace {

// The control table keeps the address of this font, not a copy, so it has to outlive every window
// built from the table; at namespace scope it does, and a local would not. Two entries share it,
// the search box kEdit11 and its label kLabel10, so a new size changes both. The label has no room
// to grow: it starts at 8 and is 208 wide, so it ends at 216, exactly where kEdit11 begins. A
// larger size means moving the box and the buttons to its right as well.
const FontSpec kSong21{"宋体", 21, FW_NORMAL};
// Used by kEdit1 alone, the red text inside kGroup4. That box is multiline with a fixed height of
// 112 and asks for no scroll bar, unlike kEdit12, so a larger size here leaves fewer lines in view
// at once.
const FontSpec kSong16{"宋体", 16, FW_NORMAL};
// A named object of this file, because .font takes an address that must stay valid as long as the
// table. Only kEdit12 points to it, so giving it another value here leaves the entries without a
// .font as they are.
const FontSpec kGuiFont = platform::kDefaultGuiFont;

// The sheet may go to a new file; an existing one is replaced only after the system's question.
const DialogSpec kSheetDialog{
    DialogKind::Save, "联系人信息", ".txt|*.txt", ".txt",
    OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
};

// Positions are relative to the parent (the window's client area, or the group box named).
const ControlDef kControls[] = {
  // name      kind              parent      x    y    w    h   caption                settings
  {kButton6,   Kind::Button,     nullptr,  768,   8,  80,  40, "关于",              {.icon = res::kIconAbout, .onClick = ShowAbout}},
  {kButton5,   Kind::Button,     nullptr,  632,   8, 112,  40, "作者网站",          {.icon = res::kIconWeb, .onClick = OpenAuthorPage}},
  {kButton4,   Kind::Button,     nullptr,  496,   8, 112,  40, "添加联系人",        {.icon = res::kIconPeople, .onClick = OpenAddWindow}},
  {kButton2,   Kind::Button,     nullptr,  712, 544, 120,  64, "删除联系人",        {.icon = res::kIconDelete, .onClick = DeleteContact}},
  {kDialog1,   Kind::CommonDlg,  kGroup1,  424, 240,  48,  32, nullptr,             {.dialog = &kSheetDialog}},
  {kEdit12,    Kind::EditBox,    nullptr,   88, 672, 360,  80, nullptr,             {.multiline = true, .wantReturn = true, .vscroll = true, .font = &kGuiFont}},
  {kButton3,   Kind::Button,     nullptr,  360,   8, 112,  40, "搜索",              {.icon = res::kIconSearch, .onClick = SearchContact}},
  {kEdit11,    Kind::EditBox,    nullptr,  216,   8, 128,  40, nullptr,             {.font = &kSong21, .textColor = RGB(0, 96, 192), .suggest = &kContactSuggestions}},
  {kLabel10,   Kind::Label,      nullptr,    8,   8, 208,  40, "请输入被搜索人名字：", {.border = Border::None, .font = &kSong21}},
  {kEdit10,    Kind::EditBox,    nullptr,  112, 448, 344,  40, nullptr,             {.disabled = true}},
  {kEdit9,     Kind::EditBox,    nullptr,  112, 400, 152,  40, nullptr,             {.disabled = true, .limit = 12}},
  {kEdit8,     Kind::EditBox,    nullptr,  112, 352, 136,  40, nullptr,             {.disabled = true, .limit = 6}},
  {kEdit7,     Kind::EditBox,    nullptr,   96, 304, 152,  40, nullptr,             {.disabled = true, .limit = 10}},
  {kEdit6,     Kind::EditBox,    nullptr,   96, 256, 152,  40, nullptr,             {.disabled = true}},
  {kEdit5,     Kind::EditBox,    nullptr,   88, 208, 128,  40, nullptr,             {.disabled = true}},
  {kEdit4,     Kind::EditBox,    nullptr,   88, 160,  80,  40, nullptr,             {.disabled = true, .limit = 1}},
  {kEdit3,     Kind::EditBox,    nullptr,   88, 112,  80,  40, nullptr,             {.disabled = true, .limit = 100}},
  {kEdit2,     Kind::EditBox,    kGroup1,   80,  16, 136,  40, nullptr,             {.disabled = true, .limit = 4}},
  {kEdit1,     Kind::EditBox,    kGroup4,    8,  16, 512, 112, nullptr,             {.disabled = true, .multiline = true, .border = Border::Plain, .font = &kSong16, .textColor = RGB(255, 0, 0), .backColor = platform::kButtonFace}},
  {kGroup4,    Kind::GroupBox,   kGroup1,    8, 448, 528, 136, "其他",              {}},
  {kButton1,   Kind::Button,     kGroup3,   24,  24, 120,  64, "保存信息",          {.icon = res::kIconSave, .onClick = ExportContactSheet}},
  {kGroup3,    Kind::GroupBox,   kGroup1,  552, 472, 280, 104, nullptr,             {}},
  {kLabel9,    Kind::Label,      kGroup1,    8, 208,  72,  40, "备注：",            {}},
  {kLabel8,    Kind::Label,      nullptr,   16, 352,  88,  40, "邮政编码：",        {}},
  {kLabel7,    Kind::Label,      nullptr,   16, 304,  72,  40, "腾讯QQ：",          {}},
  {kLabel6,    Kind::Label,      nullptr,   16, 448,  88,  40, "家庭地址：",        {}},
  {kLabel5,    Kind::Label,      nullptr,   16, 400,  88,  40, "联系电话：",        {}},
  {kLabel4,    Kind::Label,      kGroup1,    8, 160,  64,  40, "关系：",            {}},
  {kLabel3,    Kind::Label,      nullptr,   16, 160,  64,  40, "性别：",            {}},
  {kLabel2,    Kind::Label,      nullptr,   16, 112,  64,  40, "年龄：",            {}},
  {kLabel1,    Kind::Label,      kGroup1,    8,  16,  64,  40, "姓名：",            {}},
  {kPicture1,  Kind::PicBox,     kGroup2,    8,  16, 264, 416, nullptr,             {.onDoubleClick = contactview::ShowWholePhoto}},
  {kGroup2,    Kind::GroupBox,   kGroup1,  560,  16, 280, 440, "照片",              {}},
  {kGroup1,    Kind::GroupBox,   nullptr,    8,  48, 848, 592, nullptr,             {}},
};

// Not controls of the window: its right-click menu and the end of its system menu.
const platform::MenuItemDef kMenu[] = {
    {"全部联系人(&A)…", OpenContactList, nullptr, nullptr, 'L'},
    {"修改当前联系人(&E)…", ChangeShownContact, IsContactShown},
    {"导入联系人(&I)…", ImportContacts},
    {"导出全部联系人(&X)…", ExportAllContacts},
    {"把当前联系人导出为名片(&V)…", ExportShownContact, IsContactShown},
    {"在手机上扫码保存(&Q)…", ShowContactQr, IsContactShown},
    {"大相片缩小显示(&F)", ToggleLargePhotoFit, nullptr, AreLargePhotosFitted},
};

}  // namespace

// Ties the tables above to their handlers; they are reached by pointer and must keep static
// lifetime. Designated initialisers have to follow the member order of WindowDef, so a new setting
// goes in at its declared place. initialFocus must name an entry of kControls, here the search
// box. Dropped files and the menu's import item meet in ImportContactFiles, so a change there
// affects both; the drop handler first leaves out files that are not contact files. The size has
// to hold the layout: kGroup1 ends at 8 + 848 = 856 across and 48 + 592 = 640 down, within 867 by
// 674.
const platform::WindowDef kQueryWindow{
    .caption = "雁书录 V1.0",
    .width = 867,
    .height = 674,
    .icon = res::kProgramIcon,
    .onCreated = nullptr,  // the program binds the skin step (app/WinMain.cpp)
    .initialFocus = kEdit11,
    .controls = kControls,
    .menu = kMenu,
    .onDropFiles = ImportDroppedFiles,
};

}  // namespace query
