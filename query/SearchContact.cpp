// Looking a contact up by the name typed into the search box.
#include <string>

#include "platform/MessageBox.h"
#include "base/Text.h"
#include "query/QueryWindow.h"
#include "store/ContactStore.h"

namespace query {

namespace {
const char kEnterName[] = "请你输入要查询的联系人，谢谢";
const char kNotFound[] = "没有查询到此联系人，请添加后，在点击查询，谢谢";
// kUnstorableName + the characters + kUnstorableNameEnd
const char kUnstorableName[] = "没有查询到此联系人：\r\n名字里的这些字符无法保存：";
const char kUnstorableNameEnd[] = "，\r\n所以不会有这样的联系人，谢谢！";
}  // namespace

void SearchContact(platform::Window& window) {
  // A name with characters GBK cannot hold was never stored. They come back as '?', which no usable name
  // holds, so the reads below find nothing; the message then says why.
  std::wstring unstorable;
  const std::string name = window.Text(kEdit11, &unstorable);
  // Every box is written, also with the empty text, so nothing of an earlier search stays on screen.
  for (const contactview::FieldBox& f : contactview::kFieldBoxes) window.SetText(f.box, store::ReadContactField(name, *f.field));
  window.SetPicture(kPicture1, store::ReadContactPhoto(name));

  // The tests come only after all reads.
  if (name.empty()) {
    platform::ShowCommandMessage(kEnterName);
    return;
  }
  if (!unstorable.empty()) {
    platform::ShowCommandMessage(base::GbkToWide(kUnstorableName) + unstorable +
                                 base::GbkToWide(kUnstorableNameEnd));
    return;
  }
  if ((window.Text(kEdit2) + window.Text(kEdit3)).empty()) platform::ShowCommandMessage(kNotFound);
}

}  // namespace query
