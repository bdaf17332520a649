// Exporting contacts: all of them as vCard 3.0 or one of the two CSV forms, or the shown one as a card.
#include <windows.h>
#include <commdlg.h>

#include <array>
#include <string>
#include <vector>

#include "platform/FileDialog.h"
#include "os/FileErrors.h"
#include "platform/MessageBox.h"
#include "query/FormatCounts.h"
#include "query/QueryWindow.h"
#include "store/ContactListing.h"
#include "store/ContactStore.h"
#include "transfer/ContactTransfer.h"

namespace query {

namespace {

// Each export runs the same way: refuse early when there is nothing to export, ask for a path in a
// save dialog, let the transfer functions write the file, then report the outcome in one message.
// ExportAllContacts only gathers the stored names and passes them to ExportNamedContacts, which
// also serves a selection. ExportShownContact instead takes its values and picture from the
// window. A cancelled dialog ends an export silently.
const platform::DialogSpec kExportAllDialog{
    platform::DialogKind::Save, nullptr,
    "vCard 3.0 (*.vcf)|*.vcf|CSV，用于 Excel 和 Google 通讯录 (*.csv)|*.csv|"
    "CSV，用于中文 Windows 的 Outlook，GB18030 编码 (*.csv)|*.csv",
    ".vcf", OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, "导出全部联系人",
};
// Shares the filter of kExportAllDialog, so a type number means the same format in both dialogs;
// that spec must stay defined above this one.
const platform::DialogSpec kExportSelectedDialog{
    platform::DialogKind::Save, nullptr, kExportAllDialog.filter, ".vcf",
    OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, "导出选中的联系人",
};
const platform::DialogSpec kExportCardDialog{
    platform::DialogKind::Save, nullptr, "vCard 3.0 (*.vcf)|*.vcf", ".vcf",
    OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, "把当前联系人导出为名片",
};

const char kAllFileName[] = "联系人";
const char kNothingToExport[] = "通讯录中还没有联系人，没有可导出的内容。";
const char kNothingShown[] = "导出失败！\r\n现在没有显示任何联系人，\r\n请先查询要导出的联系人，谢谢！";
// The path is appended after the count is formatted, so a percent sign in a file name is not read
// as a format.
const char kExported[] = "导出成功！\r\n已导出 %u 位联系人到文件：\r\n";
const char kPhotosDamaged[] = "\r\n其中 %u 位联系人的相片已损坏或无法识别，没有导出。";
const char kPhotosTooLarge[] = "\r\n其中 %u 位联系人的相片太大，无法转换，没有导出。";
const char kControlsDropped[] = "\r\n其中 %u 位联系人的资料中有无法导出的控制字符，已略去。";
// A failed write: as the contact sheet reports it.
const char kNotExported[] = "导出失败！\r\n无法写入文件：";

// What was left out, after the count of the contacts exported.
std::string LeftOut(const transfer::ExportResult& r) {
  // A count of zero adds nothing: with 2 damaged photos and the other counts 0, the result is the
  // one line for damaged photos. Each line brings its own leading line break, since it follows the
  // path.
  std::string text;
  if (r.photosDamaged) text += FormatCounts(kPhotosDamaged, r.photosDamaged);
  if (r.photosTooLarge) text += FormatCounts(kPhotosTooLarge, r.photosTooLarge);
  if (r.controlsDropped) text += FormatCounts(kControlsDropped, r.controlsDropped);
  return text;
}

void ReportFailure(const std::string& path, unsigned long error) {
  platform::ShowCommandMessage(kNotExported + path + "\r\n" + os::DescribeFileError(error) + "，谢谢！");
}

}  // namespace

void ExportAllContacts(platform::Window& window) {
  const std::vector<std::string> names = store::ListContactNames();
  if (names.empty()) {
    platform::ShowCommandMessage(kNothingToExport);
    return;
  }
  ExportNamedContacts(window.Handle(), names, false);
}

void ExportNamedContacts(HWND owner, const std::vector<std::string>& names, bool selected) {
  // The format goes in as the dialog's type number and choice.type is cast back to it below, so
  // the values of ExportFormat must follow the order of the filter's entries.
  platform::FileChoice choice{kAllFileName, static_cast<int>(transfer::ExportFormat::VCard)};
  if (!platform::ChooseFile(owner, selected ? kExportSelectedDialog : kExportAllDialog, &choice)) return;

  // A typed .vcf or .csv decides over the type left chosen in the dialog.
  const transfer::ExportFormat format =
      transfer::ExportFormatFor(choice.path, static_cast<transfer::ExportFormat>(choice.type));
  const transfer::ExportResult r = transfer::WriteContactsFile(choice.path, format, names);
  if (!r.written) {
    ReportFailure(choice.path, r.error);
    return;
  }
  // The count is of all names passed in, including contacts whose photo was left out.
  platform::ShowCommandMessage(FormatCounts(kExported, static_cast<unsigned>(names.size())) + choice.path + LeftOut(r));
}

void ExportShownContact(platform::Window& window) {
  if (!IsContactShown(window)) {
    platform::ShowCommandMessage(kNothingShown);
    return;
  }
  std::array<std::string, 10> values;
  // Values keep the order of kFieldBoxes, and the first one becomes the suggested file name.
  for (size_t i = 0; i < values.size(); ++i) values[i] = window.Text(contactview::kFieldBoxes[i].box);
  platform::FileChoice choice{values[0], 1};
  if (!platform::ChooseFile(window.Handle(), kExportCardDialog, &choice)) return;

  const transfer::ExportResult r = transfer::WriteCardFile(choice.path, values, window.Picture(kPicture1));
  if (!r.written) {
    ReportFailure(choice.path, r.error);
    return;
  }
  platform::ShowCommandMessage(FormatCounts(kExported, 1) + choice.path + LeftOut(r));
}

}  // namespace query
