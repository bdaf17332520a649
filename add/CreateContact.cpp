// Choosing the photo and storing the entered contact.
#include <windows.h>

#include <string>

#include "add/AddWindow.h"
#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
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
// kUnstorable + the characters + " （" + the fields' labels + kUnstorableEnd
const char kUnstorable[] = "添加失败！\r\n以下字符无法保存：";
const char kUnstorableEnd[] = "），\r\n请你换一种写法，谢谢！";
// kTooLong + the field's label + kTooLongEnd
const char kTooLong[] = "添加失败！\r\n“";
const char kTooLongEnd[] =
    "”的内容太长，最多只能保存 30000 个字节（约 15000 个汉字，换行等控制字符占得更多），\r\n请你删减一些，谢谢！";
const char kNotSaved[] = "添加失败！\r\n联系人没有保存：";
const char kPartlySaved[] = "添加失败！\r\n联系人只保存了一部分（";
const char kPhotoTooLarge[] = "选择相片失败！\r\n此文件太大，不能用作相片（最大 64 MB），谢谢！";
const char kLabelSeparator[] = "、";

static_assert(store::kMaxFieldBytes == 30000, "the message names the maximum");

// A 32-bit process must never try to hold a file of gigabytes.
constexpr size_t kMaxPhotoBytes = 64u << 20;

}  // namespace

void ChoosePhoto(platform::Window& window) {
  if (!window.OpenDialog(kDialog1)) return;
  // Read whole now: the photo stored later is the file as it was when chosen.
  platform::FileRead read = platform::ReadFileBytesLimited(window.DialogFileName(kDialog1), kMaxPhotoBytes);
  if (read.status == platform::ReadStatus::TooLarge) {
    window.SetPicture(kPicture1, {});
    platform::ShowCommandMessage(kPhotoTooLarge);
    return;
  }
  window.SetPicture(kPicture1, std::move(read.bytes));
}

void CreateContact(platform::Window& window) {
  // The boxes are read once, as Unicode, so that a character GBK cannot hold is seen, not turned into '?'.
  std::string values[std::size(kFieldBoxes)];
  std::wstring unstorable;
  std::string unstorableIn;  // the labels of the fields that hold such characters
  for (size_t i = 0; i < std::size(kFieldBoxes); ++i) {
    std::wstring lost;
    values[i] = window.Text(kFieldBoxes[i].box, &lost);
    if (lost.empty()) continue;
    for (size_t at = 0; at < lost.size();) {  // each character once, surrogate pairs kept together
      const size_t n = IS_HIGH_SURROGATE(lost[at]) && at + 1 < lost.size() ? 2 : 1;
      const std::wstring_view c(lost.data() + at, n);
      if (unstorable.find(c) == std::wstring::npos) unstorable += c;
      at += n;
    }
    if (!unstorableIn.empty()) unstorableIn += kLabelSeparator;
    unstorableIn += kFieldBoxes[i].field->key;
  }
  const std::string& name = values[0];

  if (name.empty()) {  // a name of characters GBK cannot hold is not empty: it is refused below
    platform::ShowCommandMessage(kEmptyName);
    return;
  }
  if (!unstorable.empty()) {
    platform::ShowCommandMessage(platform::GbkToWide(kUnstorable) + unstorable + platform::GbkToWide(" （") +
                                 platform::GbkToWide(unstorableIn) + platform::GbkToWide(kUnstorableEnd));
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
  // A value the record file cannot hold whole is refused before anything is written, never cut.
  for (size_t i = 0; i < std::size(kFieldBoxes); ++i) {
    if (!store::FitsInRecord(values[i])) {
      platform::ShowCommandMessage(kTooLong + std::string(kFieldBoxes[i].field->key) + kTooLongEnd);
      return;
    }
  }

  int fieldsWritten = 0;
  unsigned long fieldError = 0;
  for (size_t i = 0; i < std::size(kFieldBoxes); ++i) {
    unsigned long error = 0;
    if (store::WriteContactField(name, *kFieldBoxes[i].field, values[i], &error)) {
      ++fieldsWritten;
    } else if (!fieldError) {
      fieldError = error;
    }
  }
  unsigned long photoError = 0;
  const bool photoWritten = store::WriteContactPhoto(name, window.Picture(kPicture1), &photoError);

  constexpr int kAllFields = static_cast<int>(std::size(kFieldBoxes));
  if (fieldsWritten == kAllFields && photoWritten) {
    platform::ShowCommandMessage(kAdded);
    return;
  }
  // Each part that failed, with its reason; one reason when nothing was saved for one and the same reason.
  const std::string fieldReason = platform::DescribeFileError(fieldError);
  const std::string photoReason = platform::DescribeFileError(photoError);
  if (fieldsWritten == 0 && !photoWritten) {
    const std::string why =
        fieldReason == photoReason ? fieldReason : "资料：" + fieldReason + "；相片：" + photoReason;
    platform::ShowCommandMessage(kNotSaved + why + "，谢谢！");
    return;
  }
  std::string message = kPartlySaved;
  if (fieldsWritten < kAllFields) message += "资料没有保存：" + fieldReason;
  if (fieldsWritten < kAllFields && !photoWritten) message += "；";
  if (!photoWritten) message += "相片没有保存：" + photoReason;
  platform::ShowCommandMessage(message + "），谢谢！");
}

}  // namespace add
