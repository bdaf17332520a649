// The start-up window: look-up, deletion, the contact sheet, the about box, the author page, the add window.
#pragma once

#include "add/FieldBoxes.h"
#include "platform/Window.h"

namespace query {

extern const platform::WindowDef kQueryWindow;

// The names of its controls. The ten display boxes and their labels have the names of the add window's.
using add::kEdit1;
using add::kEdit2;
using add::kEdit3;
using add::kEdit4;
using add::kEdit5;
using add::kEdit6;
using add::kEdit7;
using add::kEdit8;
using add::kEdit9;
using add::kEdit10;
using add::kLabel1;
using add::kLabel2;
using add::kLabel3;
using add::kLabel4;
using add::kLabel5;
using add::kLabel6;
using add::kLabel7;
using add::kLabel8;
using add::kLabel9;
inline constexpr char kEdit11[] = "编辑框11";      // the name to look up
inline constexpr char kEdit12[] = "编辑框12";      // the contact sheet (below the client area)
inline constexpr char kButton1[] = "按钮1";        // 保存信息
inline constexpr char kButton2[] = "按钮2";        // 删除联系人
inline constexpr char kButton3[] = "按钮3";        // 搜索
inline constexpr char kButton4[] = "按钮4";        // 添加联系人
inline constexpr char kButton5[] = "按钮5";        // 作者网站
inline constexpr char kButton6[] = "按钮6";        // 关于
inline constexpr char kPicture1[] = "图片框1";     // the photo
inline constexpr char kDialog1[] = "通用对话框1";  // the contact sheet's save dialog
inline constexpr char kLabel10[] = "标签10";
inline constexpr char kGroup1[] = "分组框1";
inline constexpr char kGroup2[] = "分组框2";
inline constexpr char kGroup3[] = "分组框3";
inline constexpr char kGroup4[] = "分组框4";

// Build-time settings of the about box and the author page.
extern const char* const kAboutText;
extern const char* const kAuthorPageAddress;

void ShowAbout(platform::Window& window);
void OpenAuthorPage(platform::Window& window);
void OpenAddWindow(platform::Window& window);
void SearchContact(platform::Window& window);
void DeleteContact(platform::Window& window);
void ExportContactSheet(platform::Window& window);
// The window's own menu (right-click and system menu).
void ChangeShownContact(platform::Window& window);
bool IsContactShown(platform::Window& window);
void ImportContacts(platform::Window& window);
void ExportAllContacts(platform::Window& window);
void ExportShownContact(platform::Window& window);
// Files dropped on the window: the .vcf and .csv among them are imported.
void ImportDroppedFiles(platform::Window& window, const std::vector<std::string>& files);

}  // namespace query
