// Choosing the photo and storing the entered contact.
#include <windows.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "add/AddWindow.h"
#include "os/FileErrors.h"
#include "os/Files.h"
#include "os/Handle.h"
#include "platform/MessageBox.h"
#include "os/RecycleBin.h"
#include "base/Text.h"
#include "store/ContactStore.h"

namespace add {

namespace {

const char kEmptyName[] = "添加失败！\r\n请你输入联系的名字，\r\n不然雁书录查询无法查询，谢谢！";
const char kAdded[] = "联系人添加成功，请在雁书录查询，谢谢！";
// In a change: kSaved + the name it was saved under + kSavedEnd
const char kSaved[] = "联系人“";
const char kSavedEnd[] = "”已保存。";
const char kForbiddenCharacter[] =
    "添加失败！\r\n联系人的名字不能含有 \\ / : * ? \" < > | 这些字符，\r\n请你换一个名字，谢谢！";
const char kControlCharacter[] = "添加失败！\r\n联系人的名字不能含有换行、制表符等控制字符，\r\n请你换一个名字，谢谢！";
const char kDeviceName[] =
    "添加失败！\r\n联系人的名字不能是 CON、PRN、AUX、NUL、CONIN$、CONOUT$、COM1 至 COM9、LPT1 至 LPT9\r\n"
    "这些设备名（也不能以它们加点开头），请你换一个名字，谢谢！";
const char kNameTooLong[] =
    "添加失败！\r\n联系人的名字太长了，最多只能有 83 个汉字（或 251 个字母、数字），\r\n请你换一个短一些的名字，谢谢！";
static_assert(store::kMaxNameUtf8Bytes == 251, "the message names the limit");
// kTooLong + the field's label + kTooLongEnd
const char kTooLong[] = "添加失败！\r\n“";
const char kTooLongEnd[] =
    "”的内容太长，最多只能保存 30000 个字节（约 15000 个汉字，换行等控制字符占得更多），\r\n请你删减一些，谢谢！";
const char kNotSaved[] = "添加失败！\r\n联系人没有保存：";
const char kPartlySaved[] = "添加失败！\r\n联系人只保存了一部分（";
// Asked while another copy of the program writes a contact of this name; Cancel gives this save up.
const char kOtherCopySaving[] =
    "另一个雁书录正在保存这个联系人……\r\n请等它保存完后点“重试”；点“取消”则这次不保存，谢谢！";
const char kOtherCopyReason[] = "另一个雁书录正在保存这个联系人";
const char kPhotoTooLarge[] = "选择相片失败！\r\n此文件太大，不能用作相片（最大 64 MB），谢谢！";

static_assert(store::kMaxFieldBytes == 30000, "the message names the maximum");

// kReplace + the stored contact's name + kReplaceEnd
const char kReplace[] = "已有联系人“";
const char kReplaceEnd[] = "”，要用现在填写的内容替换它吗？";

// The name of the record file that the name reaches (its letter case may differ: one file for "Tom" and
// "TOM"); empty when there is none.
std::string StoredRecordName(const std::string& name) {
  WIN32_FIND_DATAW found;
  os::UniqueFind search(FindFirstFileW(base::TextToWide(store::ContactRecordPath(name)).c_str(), &found));
  if (!search || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  std::string file = base::WideToText(found.cFileName);
  const std::string extension = ".ini";
  if (file.size() > extension.size()) file.resize(file.size() - extension.size());
  return file;
}

bool SameAsStored(const std::string& name, std::span<const std::string, 10> values, const base::Bytes& photo) {
  for (size_t i = 0; i < values.size(); ++i) {
    if (store::ReadContactField(name, store::kContactFields[i]) != values[i]) return false;
  }
  return store::ReadContactPhoto(name) == photo;
}

std::string NotSavedMessage(unsigned long error) {
  return kNotSaved + os::DescribeFileError(error) + "，谢谢！";
}

// Copies of the stored record and photo go to the Recycle Bin, from a folder of their own (the shell
// restores a file to the folder it came from; the originals stay in place until they are replaced whole).
// False when they are not both there: the user has been told, and nothing may be replaced.
bool RecycleCopies(const std::string& name, const std::string& storedName) {
  wchar_t temp[MAX_PATH] = {};
  const DWORD n = GetTempPathW(MAX_PATH, temp);
  if (n == 0 || n >= MAX_PATH) {
    platform::ShowCommandMessage(NotSavedMessage(n == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE));
    return false;
  }
  const std::string folder = base::WideToText(std::wstring_view(temp, n)) + "雁书录-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount());
  if (!CreateDirectoryW(base::TextToWide(folder).c_str(), nullptr)) {
    platform::ShowCommandMessage(NotSavedMessage(GetLastError()));
    return false;
  }
  // Named as the stored files are ("Tom.ini" when "TOM" replaces it).
  std::vector<std::string> copies, originals;
  const std::pair<std::string, std::string> files[] = {{store::ContactRecordPath(name), storedName + ".ini"},
                                                       {store::ContactPhotoPath(name), storedName + ".jpg"}};
  DWORD copyError = ERROR_SUCCESS;
  for (const auto& [path, copyName] : files) {
    const std::string copy = folder + "\\" + copyName;
    if (CopyFileW(base::TextToWide(path).c_str(), base::TextToWide(copy).c_str(), FALSE)) {
      copies.push_back(copy);
      originals.push_back(path);
      continue;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) continue;  // a contact without a photo file has none to keep
    copyError = error;
    break;
  }
  std::vector<os::NotRecycled> stayed;
  if (copyError == ERROR_SUCCESS) stayed = os::MoveToRecycleBin(copies, os::RecycleMode::AllOrNone);
  for (const std::string& copy : copies) DeleteFileW(base::TextToWide(copy).c_str());  // what the shell left
  RemoveDirectoryW(base::TextToWide(folder).c_str());
  if (copyError != ERROR_SUCCESS) {
    platform::ShowCommandMessage(NotSavedMessage(copyError));
    return false;
  }
  if (stayed.empty()) return true;
  // Named by the stored file: the copy has gone with its folder.
  for (os::NotRecycled& file : stayed) {
    for (size_t i = 0; i < copies.size(); ++i) {
      if (file.path == copies[i]) file.path = originals[i];
    }
  }
  platform::ShowCommandMessage(os::NotRecycledMessage(stayed));
  return false;
}

// A name that has a record already, holding another contact: the user decides, and a Yes keeps a copy of
// the replaced contact in the Recycle Bin, without which nothing is replaced. The same contact again is
// written again without a question, and so is the contact a change window was opened for, stored under its
// own name: changing it is what the user chose.
bool ConfirmReplacement(platform::Window& window, const std::string& name, std::span<const std::string, 10> values,
                        const base::Bytes& photo) {
  const std::string stored = StoredRecordName(name);
  if (stored.empty() || SameAsStored(name, values, photo)) return true;
  // The contact the window changes: the user chose to change it, so nothing is asked; its old version still
  // goes to the Recycle Bin, as a Yes sends it, so that no change loses what was stored.
  if (const std::string* changed = ChangedContactName(window); changed && SameRecord(*changed, name)) {
    return RecycleCopies(name, stored);
  }
  if (!platform::AskCommandQuestion(kReplace + stored + kReplaceEnd)) return false;
  return RecycleCopies(name, stored);
}

}  // namespace

void ChoosePhoto(platform::Window& window) {
  if (!window.OpenDialog(kDialog1)) return;
  // Read whole now: the photo stored later is the file as it was when chosen.
  os::FileRead read = os::ReadFileBytesLimited(window.DialogFileName(kDialog1), store::kMaxPhotoBytes);
  if (read.status == os::ReadStatus::TooLarge) {
    window.SetPicture(kPicture1, {});
    platform::ShowCommandMessage(kPhotoTooLarge);
    return;
  }
  window.SetPicture(kPicture1, std::move(read.bytes));
}

void CreateContact(platform::Window& window) {
  std::array<std::string, std::size(kFieldBoxes)> values;
  for (size_t i = 0; i < std::size(kFieldBoxes); ++i) values[i] = window.Text(kFieldBoxes[i].box);
  const std::string& name = values[0];

  if (name.empty()) {
    platform::ShowCommandMessage(kEmptyName);
    return;
  }
  // A name that is no valid file name would store nothing: refuse it before anything is written.
  switch (store::CheckContactName(name)) {
    case store::NameProblem::None:
      break;
    case store::NameProblem::ForbiddenCharacter:
      platform::ShowCommandMessage(kForbiddenCharacter);
      return;
    case store::NameProblem::ControlCharacter:
      platform::ShowCommandMessage(kControlCharacter);
      return;
    case store::NameProblem::DeviceName:
      platform::ShowCommandMessage(kDeviceName);
      return;
    case store::NameProblem::TooLong:
      platform::ShowCommandMessage(kNameTooLong);
      return;
  }
  // A value the record file cannot hold whole is refused before anything is written, never cut.
  for (size_t i = 0; i < std::size(kFieldBoxes); ++i) {
    if (!store::FitsInRecord(values[i])) {
      platform::ShowCommandMessage(kTooLong + std::string(kFieldBoxes[i].field->key) + kTooLongEnd);
      return;
    }
  }

  const base::Bytes& photo = window.Picture(kPicture1);
  if (!ConfirmReplacement(window, name, values, photo)) return;

  const store::ContactWrite done =
      store::WriteContact(name, values, photo, [] { return platform::AskCommandRetry(kOtherCopySaving); });
  if (done.record && done.photo) {
    platform::ShowCommandMessage(ChangedContactName(window) ? kSaved + name + kSavedEnd : kAdded);
    ContactStored(window, name);
  } else if (!done.record) {  // nothing changed: the photo is written only after the record
    platform::ShowCommandMessage(done.recordError == ERROR_CANCELLED ? kNotSaved + std::string(kOtherCopyReason) + "，谢谢！"
                                                                     : NotSavedMessage(done.recordError));
  } else {
    platform::ShowCommandMessage(kPartlySaved + std::string("相片没有保存：") +
                                 os::DescribeFileError(done.photoError) + "），谢谢！");
    ContactStored(window, name);
  }
}

}  // namespace add
