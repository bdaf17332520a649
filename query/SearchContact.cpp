// Looking a contact up by the name typed into the search box.
#include <array>
#include <string>

#include "platform/MessageBox.h"
#include "query/QueryWindow.h"
#include "store/ContactStore.h"
#include "store/RecordText.h"

namespace query {

namespace {
const char kEnterName[] = "请你输入要查询的联系人，谢谢";
const char kNotFound[] = "没有查询到此联系人，请添加后，在点击查询，谢谢";
}  // namespace

void SearchContact(platform::Window& window) {
  const std::string name = window.Text(kEdit11);
  // Every box is written, also with the empty text, so nothing of an earlier search stays on screen. One read
  // of the record gives each field exactly what its own read would, all from the same version of the file.
  const std::array<std::string, 10> values = store::ReadContactFields(name);
  for (const contactview::FieldBox& f : contactview::kFieldBoxes) {
    window.SetText(f.box, values[static_cast<size_t>(f.field - store::kContactFields)]);
  }
  window.SetPicture(kPicture1, store::ReadContactPhoto(name));

  // The tests come only after all reads.
  if (name.empty()) {
    platform::ShowCommandMessage(kEnterName);
    return;
  }
  if ((window.Text(kEdit2) + window.Text(kEdit3)).empty()) platform::ShowCommandMessage(kNotFound);
}

}  // namespace query
