// Changing the shown contact: the add window opens filled with it, and afterwards the query window shows
// the contact as it was stored.
#include "add/AddWindow.h"
#include "platform/MessageBox.h"
#include "query/QueryWindow.h"

namespace query {

namespace {
const char kNothingShown[] = "修改失败！\r\n现在没有显示任何联系人，\r\n请先查询要修改的联系人，谢谢！";
}  // namespace

bool IsContactShown(platform::Window& window) { return !window.Text(kEdit2).empty(); }

void ChangeShownContact(platform::Window& window) {
  if (!IsContactShown(window)) {
    platform::ShowCommandMessage(kNothingShown);
    return;
  }
  add::ShownContact shown;
  for (size_t i = 0; i < shown.values.size(); ++i) shown.values[i] = window.Text(contactview::kFieldBoxes[i].box);
  shown.photo = window.Picture(kPicture1);
  const std::string stored = add::ChangeContact(shown);
  window.SetText(kEdit11, stored);
  SearchContact(window);
}

}  // namespace query
