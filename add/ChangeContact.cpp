// Changing a stored contact: the add window, built fresh from its definition, then filled with the contact.
#include <windows.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "add/AddWindow.h"
#include "base/Text.h"
#include "platform/MessageBox.h"
#include "os/RecycleBin.h"
#include "store/ContactStore.h"

namespace add {

namespace {

// The change an add window is open for: its context. A window opened to add a new contact has none.
struct Change final : platform::WindowContext {
  explicit Change(ShownContact shown) : contact(std::move(shown)), stored(contact.values[0]) {}
  ShownContact contact;
  std::string stored;  // the name it was last stored under: at first the one it was shown under
};

Change* ChangeOf(platform::Window& window) { return dynamic_cast<Change*>(window.Context()); }

// kRename + the new name + kRenameMiddle + the old name + kRenameEnd
const char kRename[] = "联系人已保存为“";
const char kRenameMiddle[] = "”。\r\n要把原来的联系人“";
const char kRenameEnd[] = "”移到回收站吗？";

// The window says what it changes, so that a save is not taken for an added duplicate.
const char kTitle[] = "修改联系人“";
const char kTitleEnd[] = "” - ";
const char kSaveChange[] = "保存修改";

// The title names the contact as it is stored now; through the W function, as a name may hold what GBK lacks.
void ShowStoredName(platform::Window& window, const std::string& name) {
  SetWindowTextW(window.Handle(), base::TextToWide(kTitle + name + kTitleEnd + kAddWindow.caption).c_str());
}

void FillWithTheContact(platform::Window& window) {
  const Change* change = ChangeOf(window);
  if (!change) return;
  ShowStoredName(window, change->stored);
  window.SetText(kButton1, kSaveChange);
  for (size_t i = 0; i < std::size(kFieldBoxes); ++i) window.SetText(kFieldBoxes[i].box, change->contact.values[i]);
  window.SetPicture(kPicture1, change->contact.photo);
}

}  // namespace

bool SameRecord(const std::string& a, const std::string& b) {
  return lstrcmpiW(base::TextToWide(store::ContactRecordPath(a)).c_str(),
                   base::TextToWide(store::ContactRecordPath(b)).c_str()) == 0;
}

const std::string* ChangedContactName(platform::Window& window) {
  const Change* change = ChangeOf(window);
  return change ? &change->stored : nullptr;
}

std::string ChangeContact(const ShownContact& contact) {
  const auto change = std::make_shared<Change>(contact);
  platform::WindowDef filled = kAddWindow;
  filled.onCreated = FillWithTheContact;
  platform::LoadWindow(filled, nullptr, true, change);
  return change->stored;
}

void ContactStored(platform::Window& window, const std::string& name) {
  Change* change = ChangeOf(window);
  if (!change) return;
  const std::string old = change->stored;
  change->stored = name;
  ShowStoredName(window, name);
  if (SameRecord(old, name) || !store::IsUsableName(old)) return;
  // Stored under a new name: with the old one gone, it was a rename.
  const std::string oldRecord = store::ContactRecordPath(old);
  if (GetFileAttributesW(base::TextToWide(oldRecord).c_str()) == INVALID_FILE_ATTRIBUTES) return;
  if (!platform::AskCommandQuestion(kRename + name + kRenameMiddle + old + kRenameEnd)) return;
  std::vector<std::string> files{oldRecord};
  const std::string oldPhoto = store::ContactPhotoPath(old);
  if (GetFileAttributesW(base::TextToWide(oldPhoto).c_str()) != INVALID_FILE_ATTRIBUTES) files.push_back(oldPhoto);
  // The old contact goes whole or stays whole.
  const std::vector<os::NotRecycled> stayed = os::MoveToRecycleBin(files, os::RecycleMode::AllOrNone);
  if (!stayed.empty()) platform::ShowCommandMessage(os::NotRecycledMessage(stayed));
}

}  // namespace add
