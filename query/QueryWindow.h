// The start-up window: look-up, deletion, the contact sheet, the about box, the author page, the add window.
#pragma once

#include "contactview/FieldBoxes.h"
#include "platform/Window.h"

namespace query {

extern const platform::WindowDef kQueryWindow;

// The names of its controls. The ten display boxes, their labels and the photo box have the names of the
// add window's.
using namespace contactview;  // kEdit1 to kEdit10, kLabel1 to kLabel9, kPicture1, kFieldBoxes
inline constexpr char kEdit11[] = "编辑框11";      // the name to look up
inline constexpr char kEdit12[] = "编辑框12";      // the contact sheet (below the client area)
inline constexpr char kButton1[] = "按钮1";        // 保存信息
inline constexpr char kButton2[] = "按钮2";        // 删除联系人
inline constexpr char kButton3[] = "按钮3";        // 搜索
inline constexpr char kButton4[] = "按钮4";        // 添加联系人
inline constexpr char kButton5[] = "按钮5";        // 作者网站
inline constexpr char kButton6[] = "按钮6";        // 关于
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
void ShowContactQr(platform::Window& window);
// The named contacts, to a file the user chooses in the save dialog of 导出全部联系人 (selected: titled
// 导出选中的联系人), with its message after.
void ExportNamedContacts(HWND owner, const std::vector<std::string>& names, bool selected);
void ToggleLargePhotoFit(platform::Window& window);
bool AreLargePhotosFitted(platform::Window& window);
// At start: the user's last choice of 大相片缩小显示 for every photo box.
void RestoreLargePhotoChoice();
// Files dropped on the window: the .vcf and .csv among them are imported.
void ImportDroppedFiles(platform::Window& window, const std::vector<std::string>& files);

}  // namespace query
