// Appending the shown contact to the contact sheet and saving the sheet.
#include <windows.h>

#include <string>

#include "base/GbkText.h"
#include "base/Text.h"
#include "os/FileErrors.h"
#include "os/Files.h"
#include "platform/MessageBox.h"
#include "query/QueryWindow.h"

namespace query {

namespace {

const char kLineEnd[] = "\r\n";
const char kUtf8Mark[] = "\xEF\xBB\xBF";

const char kSaved[] = "联系人信息保存成功！";
// A failed write: kNotSaved + the path + a line that says why, as far as the system tells.
const char kNotSaved[] = "联系人信息保存失败！\r\n无法写入文件：";

}  // namespace

void ExportContactSheet(platform::Window& window) {
  // One line per field: its label, the box's text, CR LF; each box is read just before its own line goes in.
  for (const contactview::FieldBox& f : contactview::kFieldBoxes) {
    window.AppendText(kEdit12, f.sheetLabel + window.Text(f.box) + kLineEnd);
  }
  if (!window.OpenDialog(kDialog1)) return;  // cancelled: the new lines stay in the sheet

  const std::string path = window.DialogFileName(kDialog1);
  // GBK, byte for byte, while every character of the sheet has GBK bytes; else the whole sheet in UTF-8 after
  // its byte order mark, which Notepad and every editor take, so no character is lost. The sheet is written
  // whole at every save, so each appended contact keeps to the encoding its sheet needs.
  std::string sheet = window.Text(kEdit12);
  if (base::HasFourByteCode(sheet)) sheet = kUtf8Mark + base::TextToUtf8(sheet);
  unsigned long error = 0;
  if (os::WriteFileBytes(path, sheet.data(), sheet.size(), &error)) {
    platform::ShowCommandMessage(kSaved);
  } else {
    platform::ShowCommandMessage(kNotSaved + path + "\r\n" + os::DescribeFileError(error) + "，谢谢！");
  }
}

}  // namespace query
