// Appending the shown contact to the contact sheet and saving the sheet.
#include <windows.h>

#include <string>

#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "query/QueryWindow.h"

namespace query {

namespace {

// One sheet line per field, in this order: label + the box's text + CR LF. The colons are full-width.
struct SheetLine {
  const char* label;
  const char* box;
};
const SheetLine kSheetLines[] = {
    {"姓名：", "编辑框2"},     {"年龄：", "编辑框3"},     {"性别：", "编辑框4"},
    {"关系：", "编辑框5"},     {"备注：", "编辑框6"},     {"腾讯QQ：", "编辑框7"},
    {"邮政编码：", "编辑框8"}, {"联系电话：", "编辑框9"}, {"家庭地址：", "编辑框10"},
    {"其他：", "编辑框1"},
};
const char kLineEnd[] = "\r\n";
const char kSheetBox[] = "编辑框12";
const char kSheetDialog[] = "通用对话框1";

const char kSaved[] = "联系人信息保存成功！";
// A failed write: kNotSaved + the path + a line that says why, as far as the system tells.
const char kNotSaved[] = "联系人信息保存失败！\r\n无法写入文件：";

}  // namespace

void ExportContactSheet(platform::Window& window) {
  // Each box is read just before its own line goes in.
  for (const SheetLine& line : kSheetLines) {
    window.AppendText(kSheetBox, line.label + window.Text(line.box) + kLineEnd);
  }
  if (!window.OpenDialog(kSheetDialog)) return;  // cancelled: the new lines stay in the sheet

  const std::string path = window.DialogFileName(kSheetDialog);
  const std::string sheet = window.Text(kSheetBox);
  unsigned long error = 0;
  if (platform::WriteFileBytes(path, sheet.data(), sheet.size(), &error)) {
    platform::ShowCommandMessage(kSaved);
  } else {
    platform::ShowCommandMessage(kNotSaved + path + "\r\n" + platform::DescribeFileError(error) + "，谢谢！");
  }
}

}  // namespace query
