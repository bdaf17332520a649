// Exporting contacts: all of them as vCard 3.0 or one of the two CSV forms, or the shown one as a card.
// The file is written whole to a temporary file beside the target, which replaces the target only when
// complete.
#include <windows.h>
#include <commdlg.h>

#include <array>
#include <string>
#include <vector>

#include "interop/Charset.h"
#include "interop/Csv.h"
#include "interop/VCard.h"
#include "platform/FileDialog.h"
#include "platform/FileErrors.h"
#include "platform/Handle.h"
#include "platform/MessageBox.h"
#include "query/QueryWindow.h"
#include "store/ContactStore.h"

namespace query {

namespace {

enum ExportType { kVCard = 1, kGoogleCsv = 2, kOutlookCsv = 3 };  // the dialog's file types, in order

const platform::DialogSpec kExportAllDialog{
    platform::DialogKind::Save, nullptr,
    "vCard 3.0 (*.vcf)|*.vcf|CSV，用于 Excel 和 Google 通讯录 (*.csv)|*.csv|CSV，用于中文 Windows 的 Outlook (*.csv)|*.csv",
    ".vcf", OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
};
const platform::DialogSpec kExportCardDialog{
    platform::DialogKind::Save, nullptr, "vCard 3.0 (*.vcf)|*.vcf", ".vcf",
    OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
};

const char kAllFileName[] = "联系人";
const char kNothingToExport[] = "通讯录中还没有联系人，没有可导出的内容。";
const char kNothingShown[] = "导出失败！\r\n现在没有显示任何联系人，\r\n请先查询要导出的联系人，谢谢！";
const char kExported[] = "导出成功！\r\n已导出 %u 位联系人到文件：\r\n";
const char kPhotosLeftOut[] = "\r\n其中 %u 位联系人的相片是 BMP、PCX 或图标格式，手机不能显示，没有导出。";
// A failed write: as the contact sheet reports it.
const char kNotExported[] = "导出失败！\r\n无法写入文件：";

// The file as it is being written: a temporary file beside the target, deleted unless Commit succeeds.
class ExportFile {
 public:
  explicit ExportFile(const std::string& target)
      : target_(target), temporary_(target + "." + std::to_string(GetCurrentProcessId()) + ".tmp") {
    file_.Reset(CreateFileA(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (!file_) error_ = GetLastError();
  }
  ~ExportFile() {
    if (file_ || !committed_) {
      file_.Reset();
      DeleteFileA(temporary_.c_str());
    }
  }
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  void Write(const std::string& bytes) {
    size_t at = 0;
    while (error_ == 0 && at < bytes.size()) {
      const DWORD chunk = bytes.size() - at > (1u << 20) ? (1u << 20) : static_cast<DWORD>(bytes.size() - at);
      DWORD written = 0;
      if (!WriteFile(file_.Get(), bytes.data() + at, chunk, &written, nullptr) || written != chunk) {
        error_ = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
      }
      at += written;
    }
  }
  // Closes the file and puts it in the target's place; false with Error() when anything failed.
  bool Commit() {
    if (error_ == 0 && !FlushFileBuffers(file_.Get())) error_ = GetLastError();
    file_.Reset();
    if (error_ == 0 && !MoveFileExA(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      error_ = GetLastError();
    }
    committed_ = error_ == 0;
    return committed_;
  }
  unsigned long Error() const { return error_; }

 private:
  std::string target_, temporary_;
  platform::UniqueFile file_;
  unsigned long error_ = 0;
  bool committed_ = false;
};

interop::Contact ContactFromGbk(const std::array<std::string, 10>& values, platform::Bytes photo) {
  interop::Contact c;
  for (size_t i = 0; i < values.size(); ++i) c.fields[i] = interop::GbkToUtf8(values[i]);
  c.photo = std::move(photo);
  return c;
}

interop::Contact StoredContact(const std::string& name) {
  std::array<std::string, 10> values;
  for (size_t i = 0; i < values.size(); ++i) values[i] = store::ReadContactField(name, store::kContactFields[i]);
  return ContactFromGbk(values, store::ReadContactPhoto(name));
}

std::string Format(const char* pattern, unsigned n) {
  char text[256];
  wsprintfA(text, pattern, n);
  return text;
}

void ReportFailure(const std::string& path, unsigned long error) {
  platform::ShowCommandMessage(kNotExported + path + "\r\n" + platform::DescribeFileError(error) + "，谢谢！");
}

}  // namespace

void ExportAllContacts(platform::Window& window) {
  const std::vector<std::string> names = store::ListContactNames();
  if (names.empty()) {
    platform::ShowCommandMessage(kNothingToExport);
    return;
  }
  platform::FileChoice choice{kAllFileName, kVCard};
  if (!platform::ChooseFile(window.Handle(), kExportAllDialog, &choice)) return;

  ExportFile file(choice.path);
  unsigned photosLeftOut = 0;
  if (choice.type == kGoogleCsv) {
    file.Write("\xEF\xBB\xBF" + interop::WriteCsvHeader(interop::CsvKind::Google));
  } else if (choice.type == kOutlookCsv) {
    file.Write(interop::Utf8ToGbk(interop::WriteCsvHeader(interop::CsvKind::OutlookChinese)));
  }
  for (const std::string& name : names) {
    if (choice.type == kGoogleCsv || choice.type == kOutlookCsv) {
      std::array<std::string, 10> values;
      for (size_t i = 0; i < values.size(); ++i) values[i] = store::ReadContactField(name, store::kContactFields[i]);
      const interop::Contact c = ContactFromGbk(values, {});
      if (choice.type == kGoogleCsv) {
        file.Write(interop::WriteCsvRecord(interop::CsvKind::Google, c));
      } else {
        file.Write(interop::Utf8ToGbk(interop::WriteCsvRecord(interop::CsvKind::OutlookChinese, c)));
      }
    } else {
      bool leftOut = false;
      file.Write(interop::WriteVCard(StoredContact(name), &leftOut));
      photosLeftOut += leftOut;
    }
  }
  if (!file.Commit()) {
    ReportFailure(choice.path, file.Error());
    return;
  }
  std::string text = Format(kExported, static_cast<unsigned>(names.size())) + choice.path;
  if (photosLeftOut) text += Format(kPhotosLeftOut, photosLeftOut);
  platform::ShowCommandMessage(text);
}

void ExportShownContact(platform::Window& window) {
  if (!IsContactShown(window)) {
    platform::ShowCommandMessage(kNothingShown);
    return;
  }
  std::array<std::string, 10> values;
  for (size_t i = 0; i < values.size(); ++i) values[i] = window.Text(add::kFieldBoxes[i].box);
  platform::FileChoice choice{values[0], 1};
  if (!platform::ChooseFile(window.Handle(), kExportCardDialog, &choice)) return;

  bool leftOut = false;
  ExportFile file(choice.path);
  file.Write(interop::WriteVCard(ContactFromGbk(values, window.Picture(kPicture1)), &leftOut));
  if (!file.Commit()) {
    ReportFailure(choice.path, file.Error());
    return;
  }
  std::string text = Format(kExported, 1) + choice.path;
  if (leftOut) text += Format(kPhotosLeftOut, 1);
  platform::ShowCommandMessage(text);
}

}  // namespace query
