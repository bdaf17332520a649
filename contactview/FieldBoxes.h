// A contact as both windows show it: the same box and label names in both windows (field 1 in 编辑框2,
// fields 2 to 9 in 编辑框3 to 编辑框10, field 10 in 编辑框1, each with its label on the same row; field 10's
// is the caption of the group box around it; the photo in 图片框1) and the label of each line of the contact
// sheet.
#pragma once

#include <cstddef>
#include <iterator>

#include "store/ContactStore.h"

namespace contactview {

inline constexpr char kEdit1[] = "编辑框1";    // field 10, other (several lines)
inline constexpr char kEdit2[] = "编辑框2";    // field 1, name
inline constexpr char kEdit3[] = "编辑框3";    // field 2, age
inline constexpr char kEdit4[] = "编辑框4";    // field 3, sex
inline constexpr char kEdit5[] = "编辑框5";    // field 4, relation
inline constexpr char kEdit6[] = "编辑框6";    // field 5, remarks
inline constexpr char kEdit7[] = "编辑框7";    // field 6, QQ number
inline constexpr char kEdit8[] = "编辑框8";    // field 7, postal code
inline constexpr char kEdit9[] = "编辑框9";    // field 8, telephone
inline constexpr char kEdit10[] = "编辑框10";  // field 9, home address
inline constexpr char kLabel1[] = "标签1";      // 姓名：
inline constexpr char kLabel2[] = "标签2";      // 年龄：
inline constexpr char kLabel3[] = "标签3";      // 性别：
inline constexpr char kLabel4[] = "标签4";      // 关系：
inline constexpr char kLabel5[] = "标签5";      // 联系电话：
inline constexpr char kLabel6[] = "标签6";      // 家庭地址：
inline constexpr char kLabel7[] = "标签7";      // 腾讯QQ：
inline constexpr char kLabel8[] = "标签8";      // 邮政编码：
inline constexpr char kLabel9[] = "标签9";      // 备注：
inline constexpr char kPicture1[] = "图片框1";  // the photo

struct FieldBox {
  const store::ContactField* field;
  const char* box;
  const char* sheetLabel;  // the contact sheet's line: label + the box's text + CR LF (full-width colon)
};

// In the order of the fields, which is the order every command writes and reads them.
inline constexpr FieldBox kFieldBoxes[] = {
    // field                       box      sheet label
    {&store::kContactFields[0], kEdit2, "姓名："},
    {&store::kContactFields[1], kEdit3, "年龄："},
    {&store::kContactFields[2], kEdit4, "性别："},
    {&store::kContactFields[3], kEdit5, "关系："},
    {&store::kContactFields[4], kEdit6, "备注："},
    {&store::kContactFields[5], kEdit7, "腾讯QQ："},
    {&store::kContactFields[6], kEdit8, "邮政编码："},
    {&store::kContactFields[7], kEdit9, "联系电话："},
    {&store::kContactFields[8], kEdit10, "家庭地址："},
    {&store::kContactFields[9], kEdit1, "其他："},
};

constexpr bool FollowsTheFieldTable() {
  if (std::size(kFieldBoxes) != std::size(store::kContactFields)) return false;
  for (size_t i = 0; i < std::size(kFieldBoxes); ++i) {
    if (kFieldBoxes[i].field != &store::kContactFields[i]) return false;
  }
  return true;
}
static_assert(FollowsTheFieldTable(), "one box for each field, in the order of the field table");

}  // namespace contactview
