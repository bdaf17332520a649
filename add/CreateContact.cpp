// Choosing the photo and storing the entered contact.
#include <windows.h>

#include <string>

#include "add/AddWindow.h"
#include "add/FieldBoxes.h"
#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "store/ContactStore.h"

namespace add {

namespace {

const char kEmptyName[] = "添加失败！\r\n请你输入联系的名字，\r\n不然雁书录查询无法查询，谢谢！";
const char kAdded[] = "联系人添加成功，请在雁书录查询，谢谢！";
const char kForbiddenCharacter[] =
    "添加失败！\r\n联系人的名字不能含有 \\ / : * ? \" < > | 这些字符，\r\n请你换一个名字，谢谢！";
const char kControlCharacter[] = "添加失败！\r\n联系人的名字不能含有换行、制表符等控制字符，\r\n请你换一个名字，谢谢！";
const char kDeviceName[] =
    "添加失败！\r\n联系人的名字不能是 CON、PRN、AUX、NUL、COM1 至 COM9、LPT1 至 LPT9\r\n"
    "这些设备名（也不能以它们加点开头），请你换一个名字，谢谢！";
const char kNotSaved[] = "添加失败！\r\n联系人没有保存：";
const char kPartlySaved[] = "添加失败！\r\n联系人只保存了一部分（";
const char kPhotoTooLarge[] = "选择相片失败！\r\n此文件太大，不能用作相片（最大 64 MB），谢谢！";

// A 32-bit process must never try to hold a file of gigabytes.
constexpr size_t kMaxPhotoBytes = 64u << 20;

}  // namespace

void ChoosePhoto(platform::Window& window) {
  if (!window.OpenDialog("通用对话框1")) return;
  // Read whole now: the photo stored later is the file as it was when chosen.
  platform::FileRead read = platform::ReadFileBytesLimited(window.DialogFileName("通用对话框1"), kMaxPhotoBytes);
  if (read.status == platform::ReadStatus::TooLarge) {
    window.SetPicture("图片框1", {});
    platform::ShowCommandMessage(kPhotoTooLarge);
    return;
  }
  window.SetPicture("图片框1", std::move(read.bytes));
}

void CreateContact(platform::Window& window) {
  const std::string name = window.Text("编辑框2");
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
  }

  int fieldsWritten = 0;
  unsigned long fieldError = 0;
  for (int i = 0; i < 10; ++i) {
    unsigned long error = 0;
    if (store::WriteContactField(name, store::kContactFields[i], window.Text(kFieldBoxes[i]), &error)) {
      ++fieldsWritten;
    } else if (!fieldError) {
      fieldError = error;
    }
  }
  unsigned long photoError = 0;
  const bool photoWritten = store::WriteContactPhoto(name, window.Picture("图片框1"), &photoError);

  if (fieldsWritten == 10 && photoWritten) {
    platform::ShowCommandMessage(kAdded);
    return;
  }
  if (fieldsWritten == 0 && !photoWritten) {
    platform::ShowCommandMessage(kNotSaved + platform::DescribeFileError(fieldError) + "，谢谢！");
    return;
  }
  std::string message = kPartlySaved;
  if (fieldsWritten < 10) {
    message += "资料没有保存：" + platform::DescribeFileError(fieldError);
  } else {
    message += "相片没有保存：" + platform::DescribeFileError(photoError);
  }
  platform::ShowCommandMessage(message + "），谢谢！");
}

}  // namespace add
