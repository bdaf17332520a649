// The definition of the add window, read like its control table.
#include "add/AddWindow.h"

#include <commdlg.h>

#include <span>

#include "contactview/ShowWholePhoto.h"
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

// The box of several lines takes no more than the store holds whole: a character is at most two bytes.
constexpr int kOtherLimit = static_cast<int>(store::kMaxFieldBytes / 2);

// Positions are relative to the parent (the window's client area, or the group box named).
const ControlDef kControls[] = {
  // name      kind              parent      x    y    w    h   caption       settings
  {kButton4,   Kind::Button,     nullptr,  304, 104, 144,  48, "清除照片",   {.icon = res::kIconClearPhoto, .onClick = ClearPhoto}},
  {kButton3,   Kind::Button,     kGroup5,   16,  16, 144,  48, "重新输入",   {.icon = res::kIconRetype, .onClick = ClearFields}},
  {kGroup5,    Kind::GroupBox,   kGroup1,  280,  32, 176, 128, nullptr,      {}},
  {kPicture1,  Kind::PicBox,     kGroup2,    8,  16, 352, 400, nullptr,      {.onDoubleClick = contactview::ShowWholePhoto}},
  {kDialog1,   Kind::CommonDlg,  kGroup1,  304, 184,  88,  72, nullptr,      {.dialog = &kPhotoDialog}},
  {kButton2,   Kind::Button,     nullptr,  712, 480, 120,  64, "选择相片",   {.icon = res::kIconCamera, .onClick = ChoosePhoto}},
  {kEdit10,    Kind::EditBox,    nullptr,  112, 400, 344,  40, nullptr,      {}},
  {kEdit9,     Kind::EditBox,    nullptr,  112, 352, 152,  40, nullptr,      {.limit = 12}},
  {kEdit8,     Kind::EditBox,    nullptr,  112, 304, 136,  40, nullptr,      {.limit = 6}},
  {kEdit7,     Kind::EditBox,    nullptr,   96, 256, 152,  40, nullptr,      {.limit = 10}},
  {kEdit6,     Kind::EditBox,    nullptr,   96, 208, 152,  40, nullptr,      {}},
  {kEdit5,     Kind::EditBox,    nullptr,   88, 160, 128,  40, nullptr,      {}},
  {kEdit4,     Kind::EditBox,    nullptr,   88, 112,  80,  40, nullptr,      {}},
  {kEdit3,     Kind::EditBox,    nullptr,   88,  64,  80,  40, nullptr,      {.limit = 100}},
  {kEdit2,     Kind::EditBox,    kGroup1,   80,  16, 136,  40, nullptr,      {}},
  {kEdit1,     Kind::EditBox,    kGroup4,    8,  16, 512,  96, nullptr,      {.limit = kOtherLimit, .multiline = true, .wantReturn = true, .border = Border::Plain, .font = &kSong16, .textColor = RGB(255, 0, 0)}},
  {kGroup4,    Kind::GroupBox,   kGroup1,    8, 448, 528, 120, "其他",       {}},
  {kButton1,   Kind::Button,     kGroup3,    8,  24, 120,  64, "添加联系人", {.icon = res::kIconPeople, .onClick = CreateContact}},
  {kGroup3,    Kind::GroupBox,   kGroup1,  560, 456, 280, 104, nullptr,      {}},
  {kLabel9,    Kind::Label,      kGroup1,    8, 208,  72,  40, "备注：",     {}},
  {kLabel8,    Kind::Label,      nullptr,   16, 304,  88,  40, "邮政编码：", {}},
  {kLabel7,    Kind::Label,      nullptr,   16, 256,  72,  40, "腾讯QQ：",   {}},
  {kLabel6,    Kind::Label,      nullptr,   16, 400,  88,  40, "家庭地址：", {}},
  {kLabel5,    Kind::Label,      nullptr,   16, 352,  88,  40, "联系电话：", {}},
  {kLabel4,    Kind::Label,      kGroup1,    8, 160,  64,  40, "关系：",     {}},
  {kLabel3,    Kind::Label,      nullptr,   16, 112,  64,  40, "性别：",     {}},
  {kLabel2,    Kind::Label,      nullptr,   16,  64,  64,  40, "年龄：",     {}},
  {kLabel1,    Kind::Label,      kGroup1,    8,  16,  64,  40, "姓名：",     {}},
  {kGroup2,    Kind::GroupBox,   kGroup1,  472,  16, 368, 424, "照片",       {}},
  {kGroup1,    Kind::GroupBox,   nullptr,    8,   0, 848, 584, nullptr,      {}},
};

}  // namespace

const platform::WindowDef kAddWindow{
    .caption = "雁书笺 V1.0",
    .width = 867,
    .height = 615,
    .icon = res::kProgramIcon,
    .onCreated = nullptr,
    .initialFocus = kEdit2,
    .controls = kControls,
};

// Field 10 first, then fields 1 to 9: the boxes 编辑框1 to 编辑框10 in the order of their numbers.
void ClearFields(platform::Window& window) {
  window.SetText(kFieldBoxes[9].box, "");
  for (const FieldBox& f : std::span(kFieldBoxes).first(9)) window.SetText(f.box, "");
}

void ClearPhoto(platform::Window& window) { window.SetPicture(kPicture1, {}); }

}  // namespace add
