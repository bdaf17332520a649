// Changing a stored contact: the add window, built fresh from its definition, then filled with the contact.
#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include "add/AddWindow.h"
#include "platform/MessageBox.h"
#include "platform/RecycleBin.h"
#include "store/ContactStore.h"

namespace add {

namespace {

// The change the add window is open for, while it is; none when it was opened to add a new contact.
struct Change {
  const ShownContact* contact;
  std::string stored;  // the name it was last stored under: at first the one it was shown under
};
Change* g_change = nullptr;

// kRename + the new name + kRenameMiddle + the old name + kRenameEnd
const char kRename[] = "联系人已保存为“";
const char kRenameMiddle[] = "”。\r\n要把原来的联系人“";
const char kRenameEnd[] = "”移到回收站吗？";

void FillWithTheContact(platform::Window& window) {
  if (!g_change) return;
  for (size_t i = 0; i < std::size(kFieldBoxes); ++i) {
    window.SetText(kFieldBoxes[i].box, g_change->contact->values[i]);
  }
  window.SetPicture(kPicture1, g_change->contact->photo);
}

bool SameRecord(const std::string& a, const std::string& b) {
  return lstrcmpiA(store::ContactRecordPath(a).c_str(), store::ContactRecordPath(b).c_str()) == 0;
}

}  // namespace

std::string ChangeContact(const ShownContact& contact) {
  Change change{&contact, contact.values[0]};
  g_change = &change;
  platform::WindowDef filled = kAddWindow;
  filled.onCreated = FillWithTheContact;
  platform::LoadWindow(filled, nullptr, true);
  g_change = nullptr;
  return change.stored;
}

void ContactStored(const std::string& name) {
  if (!g_change) return;
  const std::string old = g_change->stored;
  g_change->stored = name;
  if (SameRecord(old, name) || !store::IsUsableName(old)) return;
  // Stored under a new name: with the old one gone, it was a rename.
  const std::string oldRecord = store::ContactRecordPath(old);
  if (GetFileAttributesA(oldRecord.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  if (!platform::AskCommandQuestion(kRename + name + kRenameMiddle + old + kRenameEnd)) return;
  std::vector<std::string> files{oldRecord};
  const std::string oldPhoto = store::ContactPhotoPath(old);
  if (GetFileAttributesA(oldPhoto.c_str()) != INVALID_FILE_ATTRIBUTES) files.push_back(oldPhoto);
  // The old contact goes whole or stays whole.
  const std::vector<platform::NotRecycled> stayed = platform::MoveToRecycleBin(files, platform::RecycleMode::AllOrNone);
  if (!stayed.empty()) platform::ShowCommandMessage(platform::NotRecycledMessage(stayed));
}

}  // namespace add
