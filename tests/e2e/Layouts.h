// The two windows as their tables describe them, written from the description of the windows,
// independently of the program's own tables: client positions, sizes, captions, settings.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/Driver.h"

namespace e2e {

// Narrow literals take the compiler's execution character set, so a comparison with a window's
// title has to use the same encoding on both sides.
inline const char kQueryCaption[] = "雁书录 V1.0";
inline const char kAddCaption[] = "雁书笺 V1.0";

// Scoped, so names as general as Edit and Label stay out of the namespace and a kind does not
// convert silently to a number.
enum class K { Edit, Label, Button, Group, Picture };

struct Font {
  // Test this first: with nullptr, as in kGui, the zero height and weight are fillers, not
  // measurements to check.
  const char* face;  // nullptr: the default GUI font
  int height;
  // On the Windows weight scale, where 400 is normal and 700 is bold.
  int weight;
};
inline const Font kBold16{"宋体", 16, 700};
inline const Font kSong16{"宋体", 16, 400};
inline const Font kSong21{"宋体", 21, 400};
inline const Font kGui{nullptr, 0, 0};

// Each value is its own bit, so a row combines them with |: kDisabled | kMultiline | kPlainBorder
// is 1 + 2 + 16 = 19. The enum is unscoped over unsigned, so the result fits Row::flags without a
// cast. A new flag needs the next free bit, 64.
enum Flags : unsigned {
  kDisabled = 1,
  kMultiline = 2,       // several lines, wrapped
  kWantReturn = 4,
  kVScroll = 8,
  kPlainBorder = 16,
  kNoBorder = 32,
};

// One control as the window's table describes it: client position (not relative to the group box).
struct Row {
  // Unique within its table, because it becomes a map key and a second row with the same name
  // could not keep its own entry.
  const char* name;
  K kind;
  // Has to be stated, since geometry does not reveal it: 按钮2 of the query window lies inside the
  // rectangle of 分组框3, yet its parent is the window. In both tables a parent's row comes after the
  // rows of its children.
  const char* parent;  // "" = the window
  // For a nested control, subtract the parent's position to get the offset inside it. 编辑框1 of the
  // query window is at 24, 512 and its parent 分组框4 at 16, 496, so the offset is 8, 16.
  int x, y, w, h;
  const char* caption;
  unsigned flags;
  // Nonzero only in Edit rows; for the other kinds the 0 is just a filler.
  int limit;  // 0: the system's maximum
  Font font;
};

// Written from the window's description, independently of the program's own table.
inline const Row kQueryRows[] = {
    {"按钮6", K::Button, "", 768, 8, 80, 40, "关于", 0, 0, kGui},
    {"按钮5", K::Button, "", 632, 8, 112, 40, "作者网站", 0, 0, kGui},
    {"按钮4", K::Button, "", 496, 8, 112, 40, "添加联系人", 0, 0, kGui},
    {"按钮2", K::Button, "", 712, 544, 120, 64, "删除联系人", 0, 0, kGui},
    {"编辑框12", K::Edit, "", 88, 672, 360, 80, "", kMultiline | kWantReturn | kVScroll, 0, kGui},
    {"按钮3", K::Button, "", 360, 8, 112, 40, "搜索", 0, 0, kGui},
    {"编辑框11", K::Edit, "", 216, 8, 128, 40, "", 0, 0, kSong21},
    {"标签10", K::Label, "", 8, 8, 208, 40, "请输入被搜索人名字：", kNoBorder, 0, kSong21},
    {"编辑框10", K::Edit, "", 112, 448, 344, 40, "", kDisabled, 0, kBold16},
    {"编辑框9", K::Edit, "", 112, 400, 152, 40, "", kDisabled, 12, kBold16},
    {"编辑框8", K::Edit, "", 112, 352, 136, 40, "", kDisabled, 6, kBold16},
    {"编辑框7", K::Edit, "", 96, 304, 152, 40, "", kDisabled, 10, kBold16},
    {"编辑框6", K::Edit, "", 96, 256, 152, 40, "", kDisabled, 0, kBold16},
    {"编辑框5", K::Edit, "", 88, 208, 128, 40, "", kDisabled, 0, kBold16},
    {"编辑框4", K::Edit, "", 88, 160, 80, 40, "", kDisabled, 1, kBold16},
    {"编辑框3", K::Edit, "", 88, 112, 80, 40, "", kDisabled, 100, kBold16},
    {"编辑框2", K::Edit, "分组框1", 88, 64, 136, 40, "", kDisabled, 4, kBold16},
    {"编辑框1", K::Edit, "分组框4", 24, 512, 512, 112, "", kDisabled | kMultiline | kPlainBorder, 0, kSong16},
    {"分组框4", K::Group, "分组框1", 16, 496, 528, 136, "其他", 0, 0, kGui},
    {"按钮1", K::Button, "分组框3", 584, 544, 120, 64, "保存信息", 0, 0, kGui},
    {"分组框3", K::Group, "分组框1", 560, 520, 280, 104, "", 0, 0, kGui},
    {"标签9", K::Label, "分组框1", 16, 256, 72, 40, "备注：", 0, 0, kBold16},
    {"标签8", K::Label, "", 16, 352, 88, 40, "邮政编码：", 0, 0, kBold16},
    {"标签7", K::Label, "", 16, 304, 72, 40, "腾讯QQ：", 0, 0, kBold16},
    {"标签6", K::Label, "", 16, 448, 88, 40, "家庭地址：", 0, 0, kBold16},
    {"标签5", K::Label, "", 16, 400, 88, 40, "联系电话：", 0, 0, kBold16},
    {"标签4", K::Label, "分组框1", 16, 208, 64, 40, "关系：", 0, 0, kBold16},
    {"标签3", K::Label, "", 16, 160, 64, 40, "性别：", 0, 0, kBold16},
    {"标签2", K::Label, "", 16, 112, 64, 40, "年龄：", 0, 0, kBold16},
    {"标签1", K::Label, "分组框1", 16, 64, 64, 40, "姓名：", 0, 0, kBold16},
    {"图片框1", K::Picture, "分组框2", 576, 80, 264, 416, "", kNoBorder, 0, kGui},
    {"分组框2", K::Group, "分组框1", 568, 64, 280, 440, "照片", 0, 0, kGui},
    {"分组框1", K::Group, "", 8, 48, 848, 592, "", 0, 0, kGui},
};

// Edit boxes 1 to 10 sit 48 pixels higher than in the query table, which keeps a strip of buttons
// on top: 编辑框2 is at y 16 here and 64 there. None is disabled here, and the limits differ for
// 编辑框1, 编辑框2 and 编辑框4, so a change in one table does not simply carry over to the other.
inline const Row kAddRows[] = {
    {"按钮4", K::Button, "", 304, 104, 144, 48, "清除照片", 0, 0, kGui},
    {"按钮3", K::Button, "分组框5", 304, 48, 144, 48, "重新输入", 0, 0, kGui},
    {"分组框5", K::Group, "分组框1", 288, 32, 176, 128, "", 0, 0, kGui},
    {"图片框1", K::Picture, "分组框2", 488, 32, 352, 400, "", kNoBorder, 0, kGui},
    {"按钮2", K::Button, "", 712, 480, 120, 64, "选择相片", 0, 0, kGui},
    {"编辑框10", K::Edit, "", 112, 400, 344, 40, "", 0, 0, kBold16},
    {"编辑框9", K::Edit, "", 112, 352, 152, 40, "", 0, 12, kBold16},
    {"编辑框8", K::Edit, "", 112, 304, 136, 40, "", 0, 6, kBold16},
    {"编辑框7", K::Edit, "", 96, 256, 152, 40, "", 0, 10, kBold16},
    {"编辑框6", K::Edit, "", 96, 208, 152, 40, "", 0, 0, kBold16},
    {"编辑框5", K::Edit, "", 88, 160, 128, 40, "", 0, 0, kBold16},
    {"编辑框4", K::Edit, "", 88, 112, 80, 40, "", 0, 0, kBold16},
    {"编辑框3", K::Edit, "", 88, 64, 80, 40, "", 0, 100, kBold16},
    {"编辑框2", K::Edit, "分组框1", 88, 16, 136, 40, "", 0, 0, kBold16},
    {"编辑框1", K::Edit, "分组框4", 24, 464, 512, 96, "", kMultiline | kWantReturn | kPlainBorder, 15000, kSong16},
    {"分组框4", K::Group, "分组框1", 16, 448, 528, 120, "其他", 0, 0, kGui},
    {"按钮1", K::Button, "分组框3", 576, 480, 120, 64, "添加联系人", 0, 0, kGui},
    {"分组框3", K::Group, "分组框1", 568, 456, 280, 104, "", 0, 0, kGui},
    {"标签9", K::Label, "分组框1", 16, 208, 72, 40, "备注：", 0, 0, kBold16},
    {"标签8", K::Label, "", 16, 304, 88, 40, "邮政编码：", 0, 0, kBold16},
    {"标签7", K::Label, "", 16, 256, 72, 40, "腾讯QQ：", 0, 0, kBold16},
    {"标签6", K::Label, "", 16, 400, 88, 40, "家庭地址：", 0, 0, kBold16},
    {"标签5", K::Label, "", 16, 352, 88, 40, "联系电话：", 0, 0, kBold16},
    {"标签4", K::Label, "分组框1", 16, 160, 64, 40, "关系：", 0, 0, kBold16},
    {"标签3", K::Label, "", 16, 112, 64, 40, "性别：", 0, 0, kBold16},
    {"标签2", K::Label, "", 16, 64, 64, 40, "年龄：", 0, 0, kBold16},
    {"标签1", K::Label, "分组框1", 16, 16, 64, 40, "姓名：", 0, 0, kBold16},
    {"分组框2", K::Group, "分组框1", 480, 16, 368, 424, "照片", 0, 0, kGui},
    {"分组框1", K::Group, "", 8, 0, 848, 584, "", 0, 0, kGui},
};

// Taking the array by reference lets the compiler deduce N, so a table can grow without a count to
// update; a plain pointer to rows would not compile.
template <size_t N>
inline std::map<std::string, HWND> Name(HWND window, const Row (&rows)[N]) {
  std::vector<Expected> layout;
  // Only name and parent are passed on, in table order. Position, caption, flags and font play no
  // part in the naming, so tests can still check them against the rows afterwards.
  for (const Row& r : rows) layout.push_back({r.name, r.parent});
  return NameControls(window, layout);
}


// The controls of the query and the add window by their names.
inline std::map<std::string, HWND> QueryControls(HWND w) { return Name(w, kQueryRows); }
// Keep this map apart from the query window's, because both tables reuse names: 按钮2 is 选择相片 here
// but 删除联系人 there.
inline std::map<std::string, HWND> AddControls(HWND w) { return Name(w, kAddRows); }

}  // namespace e2e
