// The window in which a new contact is entered.
#pragma once

#include <array>
#include <string>

#include "contactview/FieldBoxes.h"
#include "base/Bytes.h"
#include "platform/Window.h"

namespace add {

extern const platform::WindowDef kAddWindow;

// The names of its controls. The field boxes, their labels and the photo box have the names of the query
// window's.
using namespace contactview;  // kEdit1 to kEdit10, kLabel1 to kLabel9, kPicture1, kFieldBoxes
inline constexpr char kButton1[] = "按钮1";        // 添加联系人; 保存修改 in a change
inline constexpr char kButton2[] = "按钮2";        // 选择相片
inline constexpr char kButton3[] = "按钮3";        // 重新输入
inline constexpr char kButton4[] = "按钮4";        // 清除照片
inline constexpr char kDialog1[] = "通用对话框1";  // the photo's open dialog
inline constexpr char kGroup1[] = "分组框1";
inline constexpr char kGroup2[] = "分组框2";
inline constexpr char kGroup3[] = "分组框3";
inline constexpr char kGroup4[] = "分组框4";
inline constexpr char kGroup5[] = "分组框5";

// A contact as the query window shows it: the ten values in the order of the fields, and the photo.
struct ShownContact {
  std::array<std::string, 10> values;
  base::Bytes photo;
};
// Opens the add window modally, built fresh and filled with the contact, for the user to change it; gives
// the name it was last stored under there (its own name when it was not stored).
std::string ChangeContact(const ShownContact& contact);
// Told by CreateContact after a contact was stored: in a change, a new name asks whether the contact under
// the old name goes to the Recycle Bin, which makes the change a rename.
void ContactStored(platform::Window& window, const std::string& name);
// In a window opened to change a contact, the name it was last stored under; nullptr in one that adds.
const std::string* ChangedContactName(platform::Window& window);
// Whether the two names reach one record file (its letter case aside: "Tom" and "TOM" are one file).
bool SameRecord(const std::string& a, const std::string& b);

void CreateContact(platform::Window& window);
void ChoosePhoto(platform::Window& window);
void ClearFields(platform::Window& window);
void ClearPhoto(platform::Window& window);

}  // namespace add
