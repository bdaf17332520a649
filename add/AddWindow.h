// The window in which a new contact is entered.
#pragma once

#include "add/FieldBoxes.h"
#include "platform/Window.h"

namespace add {

extern const platform::WindowDef kAddWindow;

// The names of its controls (the field boxes kEdit1 to kEdit10 and their labels kLabel1 to kLabel9 are in
// add/FieldBoxes.h).
inline constexpr char kButton1[] = "按钮1";        // 添加联系人
inline constexpr char kButton2[] = "按钮2";        // 选择相片
inline constexpr char kButton3[] = "按钮3";        // 重新输入
inline constexpr char kButton4[] = "按钮4";        // 清除照片
inline constexpr char kPicture1[] = "图片框1";     // the photo
inline constexpr char kDialog1[] = "通用对话框1";  // the photo's open dialog
inline constexpr char kGroup1[] = "分组框1";
inline constexpr char kGroup2[] = "分组框2";
inline constexpr char kGroup3[] = "分组框3";
inline constexpr char kGroup4[] = "分组框4";
inline constexpr char kGroup5[] = "分组框5";

void CreateContact(platform::Window& window);
void ChoosePhoto(platform::Window& window);
void ClearFields(platform::Window& window);
void ClearPhoto(platform::Window& window);

}  // namespace add
