// Deleting the contact shown in the query window: asked first, and undoable through the Recycle Bin.
#include <windows.h>

#include <string>
#include <vector>

#include "base/Text.h"
#include "platform/MessageBox.h"
#include "os/RecycleBin.h"
#include "query/QueryWindow.h"
#include "store/ContactStore.h"

namespace query {

namespace {
const char kDeleted[] = "以成功删除此联系人信息！";
const char kNothingShown[] = "删除失败！\r\n现在没有显示任何联系人，\r\n请先查询要删除的联系人，谢谢！";
const char kNothingDeleted[] = "删除失败！\r\n此联系人的文件不存在或无法删除，\r\n没有删除任何信息，谢谢！";
const char kPartlyDeleted[] = "删除不完整！\r\n此联系人的部分文件正被使用或无法删除，谢谢！";
// kAsk + the shown name + kAskEnd, then kRestorable or kNotRestorable.
const char kAsk[] = "确实要删除联系人“";
const char kAskEnd[] = "”吗？\r\n";
const char kRestorable[] = "删除后可以从回收站还原。";
const char kNotRestorable[] = "删除后无法还原。";

bool Exists(const std::string& path) {
  return GetFileAttributesW(base::TextToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

void DeleteContact(platform::Window& window) {
  const std::string name = window.Text(kEdit2);
  if (name.empty()) {
    // Nothing shown: deleting would only remove stray files named ".ini" and ".jpg".
    platform::ShowCommandMessage(kNothingShown);
    return;
  }
  const std::string record = store::ContactRecordPath(name);
  const std::string photo = store::ContactPhotoPath(name);
  // Both data folders hang under one root: the record's drive stands for the photo's.
  const bool undoable = os::RecycleBinTakesFrom(record);
  if (!platform::AskCommandQuestion(kAsk + name + kAskEnd + (undoable ? kRestorable : kNotRestorable))) return;

  const bool usable = store::IsUsableName(name);
  const bool hadRecord = usable && Exists(record);
  const bool hadPhoto = usable && Exists(photo);
  store::Deletion done;
  if (!undoable) {
    done = store::DeleteContactRecord(name);
  } else {
    std::vector<std::string> files;
    if (hadRecord) files.push_back(record);
    if (hadPhoto) files.push_back(photo);
    // Which file stayed and why comes first; the message after it says what became of the contact.
    const std::vector<os::NotRecycled> stayed = os::MoveToRecycleBin(files);
    if (!stayed.empty()) platform::ShowCommandMessage(os::NotRecycledMessage(stayed));
    done.record = hadRecord && !Exists(record);
    done.photo = hadPhoto && !Exists(photo);
  }
  // The display stays as it was: the deleted contact can still be exported.
  if (!done.record && !done.photo) {
    platform::ShowCommandMessage(kNothingDeleted);
  } else if ((hadRecord && !done.record) || (hadPhoto && !done.photo)) {
    platform::ShowCommandMessage(kPartlyDeleted);
  } else {
    platform::ShowCommandMessage(kDeleted);
  }
}

}  // namespace query
