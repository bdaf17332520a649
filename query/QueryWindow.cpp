// The definition of the start-up window, read like its control table.
#include "query/QueryWindow.h"

#include <commdlg.h>

#include "app/SkinSetup.h"
#include "resources/Resources.h"

namespace query {

using platform::Border;
using platform::ControlDef;
using platform::DialogKind;
using platform::DialogSpec;
using platform::FontSpec;
using platform::Kind;

namespace {

const FontSpec kSong21{"宋体", 21, FW_NORMAL};
const FontSpec kSong16{"宋体", 16, FW_NORMAL};
const FontSpec kGuiFont = platform::kDefaultGuiFont;

// The sheet may go to a new file; an existing one is replaced only after the system's question.
const DialogSpec kSheetDialog{
    DialogKind::Save, "联系人信息", ".txt|*.txt", ".txt",
    OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
};

// Positions are relative to the parent (the window's client area, or the group box named).
const ControlDef kControls[] = {
  // name         kind             parent      x    y    w    h   caption                settings
  {"按钮6",       Kind::Button,    nullptr,  768,   8,  80,  40, "关于",              {.icon = res::kIconAbout, .onClick = ShowAbout}},
  {"按钮5",       Kind::Button,    nullptr,  632,   8, 112,  40, "作者网站",          {.icon = res::kIconWeb, .onClick = OpenAuthorPage}},
  {"按钮4",       Kind::Button,    nullptr,  496,   8, 112,  40, "添加联系人",        {.icon = res::kIconPeople, .onClick = OpenAddWindow}},
  {"按钮2",       Kind::Button,    nullptr,  712, 544, 120,  64, "删除联系人",        {.icon = res::kIconDelete, .onClick = DeleteContact}},
  {"通用对话框1", Kind::CommonDlg, "分组框1", 424, 240,  48,  32, nullptr,             {.dialog = &kSheetDialog}},
  {"编辑框12",    Kind::EditBox,   nullptr,   88, 672, 360,  80, nullptr,             {.multiline = true, .wantReturn = true, .vscroll = true, .font = &kGuiFont}},
  {"按钮3",       Kind::Button,    nullptr,  360,   8, 112,  40, "搜索",              {.icon = res::kIconSearch, .onClick = SearchContact}},
  {"编辑框11",    Kind::EditBox,   nullptr,  216,   8, 128,  40, nullptr,             {.font = &kSong21, .textColor = RGB(0, 96, 192)}},
  {"标签10",      Kind::Label,     nullptr,    8,   8, 208,  40, "请输入被搜索人名字：", {.border = Border::None, .font = &kSong21}},
  {"编辑框10",    Kind::EditBox,   nullptr,  112, 448, 344,  40, nullptr,             {.disabled = true}},
  {"编辑框9",     Kind::EditBox,   nullptr,  112, 400, 152,  40, nullptr,             {.disabled = true, .limit = 12}},
  {"编辑框8",     Kind::EditBox,   nullptr,  112, 352, 136,  40, nullptr,             {.disabled = true, .limit = 6}},
  {"编辑框7",     Kind::EditBox,   nullptr,   96, 304, 152,  40, nullptr,             {.disabled = true, .limit = 10}},
  {"编辑框6",     Kind::EditBox,   nullptr,   96, 256, 152,  40, nullptr,             {.disabled = true}},
  {"编辑框5",     Kind::EditBox,   nullptr,   88, 208, 128,  40, nullptr,             {.disabled = true}},
  {"编辑框4",     Kind::EditBox,   nullptr,   88, 160,  80,  40, nullptr,             {.disabled = true, .limit = 1}},
  {"编辑框3",     Kind::EditBox,   nullptr,   88, 112,  80,  40, nullptr,             {.disabled = true, .limit = 100}},
  {"编辑框2",     Kind::EditBox,   "分组框1",  80,  16, 136,  40, nullptr,             {.disabled = true, .limit = 4}},
  {"编辑框1",     Kind::EditBox,   "分组框4",   8,  16, 512, 112, nullptr,             {.disabled = true, .multiline = true, .border = Border::Plain, .font = &kSong16, .textColor = RGB(255, 0, 0), .backColor = platform::kButtonFace}},
  {"分组框4",     Kind::GroupBox,  "分组框1",   8, 448, 528, 136, "其他",              {}},
  {"按钮1",       Kind::Button,    "分组框3",  24,  24, 120,  64, "保存信息",          {.icon = res::kIconSave, .onClick = ExportContactSheet}},
  {"分组框3",     Kind::GroupBox,  "分组框1", 552, 472, 280, 104, nullptr,             {}},
  {"标签9",       Kind::Label,     "分组框1",   8, 208,  72,  40, "备注：",            {}},
  {"标签8",       Kind::Label,     nullptr,   16, 352,  88,  40, "邮政编码：",        {}},
  {"标签7",       Kind::Label,     nullptr,   16, 304,  72,  40, "腾讯QQ：",          {}},
  {"标签6",       Kind::Label,     nullptr,   16, 448,  88,  40, "家庭地址：",        {}},
  {"标签5",       Kind::Label,     nullptr,   16, 400,  88,  40, "联系电话：",        {}},
  {"标签4",       Kind::Label,     "分组框1",   8, 160,  64,  40, "关系：",            {}},
  {"标签3",       Kind::Label,     nullptr,   16, 160,  64,  40, "性别：",            {}},
  {"标签2",       Kind::Label,     nullptr,   16, 112,  64,  40, "年龄：",            {}},
  {"标签1",       Kind::Label,     "分组框1",   8,  16,  64,  40, "姓名：",            {}},
  {"图片框1",     Kind::PicBox,    "分组框2",   8,  16, 264, 416, nullptr,             {}},
  {"分组框2",     Kind::GroupBox,  "分组框1", 560,  16, 280, 440, "照片",              {}},
  {"分组框1",     Kind::GroupBox,  nullptr,    8,  48, 848, 592, nullptr,             {}},
};

}  // namespace

const platform::WindowDef kQueryWindow{
    .caption = "雁书录 V1.0",
    .width = 867,
    .height = 674,
    .icon = res::kProgramIcon,
    .onCreated = app::SkinSetup,
    .initialFocus = "编辑框11",
    .controls = kControls,
};

}  // namespace query
