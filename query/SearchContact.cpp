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
}  // namespace

void SearchContact(platform::Window& window) {
  const std::string name = window.Text(kEdit11);
  // Every box is written, also with the empty text, so nothing of an earlier search stays on screen.
  for (const contactview::FieldBox& f : contactview::kFieldBoxes) window.SetText(f.box, store::ReadContactField(name, *f.field));
  window.SetPicture(kPicture1, store::ReadContactPhoto(name));

  // The tests come only after all reads.
  if (name.empty()) {
    platform::ShowCommandMessage(kEnterName);
    return;
  }
  if ((window.Text(kEdit2) + window.Text(kEdit3)).empty()) platform::ShowCommandMessage(kNotFound);
}

}  // namespace query
