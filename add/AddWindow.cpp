// The definition of the add window, read like its control table.
#include "add/AddWindow.h"

#include <commdlg.h>

#include "resources/Resources.h"

namespace add {

using platform::Border;
using platform::ControlDef;
using platform::DialogKind;
using platform::DialogSpec;
using platform::FontSpec;
using platform::Kind;

namespace {

const FontSpec kSong16{"宋体", 16, FW_NORMAL};

// Every setting at the platform's default: no filter, no name, every file listed.
const DialogSpec kPhotoDialog{
    DialogKind::Open, nullptr, nullptr, nullptr,
    OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
};

// Positions are relative to the parent (the window's client area, or the group box named).
const ControlDef kControls[] = {
  // name         kind             parent      x    y    w    h   caption       settings
  {"按钮4",       Kind::Button,    nullptr,  304, 104, 144,  48, "清除照片",   {.icon = res::kIconClearPhoto, .onClick = ClearPhoto}},
  {"按钮3",       Kind::Button,    "分组框5",  16,  16, 144,  48, "重新输入",   {.icon = res::kIconRetype, .onClick = ClearFields}},
  {"分组框5",     Kind::GroupBox,  "分组框1", 280,  32, 176, 128, nullptr,      {}},
  {"图片框1",     Kind::PicBox,    "分组框2",   8,  16, 352, 400, nullptr,      {}},
  {"通用对话框1", Kind::CommonDlg, "分组框1", 304, 184,  88,  72, nullptr,      {.dialog = &kPhotoDialog}},
  {"按钮2",       Kind::Button,    nullptr,  712, 480, 120,  64, "选择相片",   {.icon = res::kIconCamera, .onClick = ChoosePhoto}},
  {"编辑框10",    Kind::EditBox,   nullptr,  112, 400, 344,  40, nullptr,      {}},
  {"编辑框9",     Kind::EditBox,   nullptr,  112, 352, 152,  40, nullptr,      {.limit = 12}},
  {"编辑框8",     Kind::EditBox,   nullptr,  112, 304, 136,  40, nullptr,      {.limit = 6}},
  {"编辑框7",     Kind::EditBox,   nullptr,   96, 256, 152,  40, nullptr,      {.limit = 10}},
  {"编辑框6",     Kind::EditBox,   nullptr,   96, 208, 152,  40, nullptr,      {}},
  {"编辑框5",     Kind::EditBox,   nullptr,   88, 160, 128,  40, nullptr,      {}},
  {"编辑框4",     Kind::EditBox,   nullptr,   88, 112,  80,  40, nullptr,      {}},
  {"编辑框3",     Kind::EditBox,   nullptr,   88,  64,  80,  40, nullptr,      {.limit = 100}},
  {"编辑框2",     Kind::EditBox,   "分组框1",  80,  16, 136,  40, nullptr,      {}},
  {"编辑框1",     Kind::EditBox,   "分组框4",   8,  16, 512,  96, nullptr,      {.multiline = true, .wantReturn = true, .border = Border::Plain, .font = &kSong16, .textColor = RGB(255, 0, 0)}},
  {"分组框4",     Kind::GroupBox,  "分组框1",   8, 448, 528, 120, "其他",       {}},
  {"按钮1",       Kind::Button,    "分组框3",   8,  24, 120,  64, "添加联系人", {.icon = res::kIconPeople, .onClick = CreateContact}},
  {"分组框3",     Kind::GroupBox,  "分组框1", 560, 456, 280, 104, nullptr,      {}},
  {"标签9",       Kind::Label,     "分组框1",   8, 208,  72,  40, "备注：",     {}},
  {"标签8",       Kind::Label,     nullptr,   16, 304,  88,  40, "邮政编码：", {}},
  {"标签7",       Kind::Label,     nullptr,   16, 256,  72,  40, "腾讯QQ：",   {}},
  {"标签6",       Kind::Label,     nullptr,   16, 400,  88,  40, "家庭地址：", {}},
  {"标签5",       Kind::Label,     nullptr,   16, 352,  88,  40, "联系电话：", {}},
  {"标签4",       Kind::Label,     "分组框1",   8, 160,  64,  40, "关系：",     {}},
  {"标签3",       Kind::Label,     nullptr,   16, 112,  64,  40, "性别：",     {}},
  {"标签2",       Kind::Label,     nullptr,   16,  64,  64,  40, "年龄：",     {}},
  {"标签1",       Kind::Label,     "分组框1",   8,  16,  64,  40, "姓名：",     {}},
  {"分组框2",     Kind::GroupBox,  "分组框1", 472,  16, 368, 424, "照片",       {}},
  {"分组框1",     Kind::GroupBox,  nullptr,    8,   0, 848, 584, nullptr,      {}},
};

}  // namespace

const platform::WindowDef kAddWindow{
    .caption = "雁书笺 V1.0",
    .width = 867,
    .height = 615,
    .icon = res::kProgramIcon,
    .onCreated = nullptr,
    .initialFocus = "编辑框2",
    .controls = kControls,
};

// The ten boxes in the order of the fields: 10, 1, 2, ..., 9.
void ClearFields(platform::Window& window) {
  static const char* const kBoxes[] = {"编辑框1", "编辑框2", "编辑框3", "编辑框4", "编辑框5",
                                       "编辑框6", "编辑框7", "编辑框8", "编辑框9", "编辑框10"};
  for (const char* box : kBoxes) window.SetText(box, "");
}

void ClearPhoto(platform::Window& window) { window.SetPicture("图片框1", {}); }

}  // namespace add
