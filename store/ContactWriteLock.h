// The lock a copy of the program holds while it writes a contact, so that two copies writing the same name
// leave the record and the photo of one of them, the last, and never write at the same time.
#pragma once

#include <windows.h>

#include <string>

#include "os/Handle.h"
#include "store/ContactStore.h"

namespace store {

// One named mutex for each record file (its path with the letter case folded as the file system folds it),
// owned while the object holds it. A mutex belongs to the thread that took it: the lock is released by that
// thread, so it is never handed to another.
class ContactWriteLock {
 public:
  // Waits for the lock of the contact's record. While another copy holds it, whileLocked is asked after
  // each short wait (an empty one gives up at once); never before the first wait has run out.
  ContactWriteLock(const std::string& name, const WhileLocked& whileLocked);

  bool Held() const { return static_cast<bool>(owned_); }
  // Why it is not held: ERROR_CANCELLED when the wait was given up, else the system's error.
  unsigned long Error() const { return error_; }

 private:
  os::UniqueOwnedMutex owned_;
  unsigned long error_ = 0;
};

}  // namespace store
