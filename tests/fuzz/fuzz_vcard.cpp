// The vCard reader over any bytes, and the writer over what it read: nothing may crash, hang or overrun, and
// every contact read comes back from its own card as it was, field for field (and its photo, where the card
// carries it as stored).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "interop/VCard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const interop::Date today{2026, 6, 15};
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const interop::VCardContacts read = interop::ReadVCardContacts(file, today);
  for (const interop::Contact& c : read.contacts) {
    interop::CardNotes notes;
    const std::string again = interop::WriteVCard(c, &notes);
    if (notes.controlsDropped) continue;  // said: the card is not the contact (its name may be gone)
    const interop::VCardContacts back = interop::ReadVCardContacts(again, today);
    if (back.contacts.size() != 1) __builtin_trap();
    if (back.contacts[0].fields != c.fields) __builtin_trap();
    if (notes.photo == interop::PhotoOutcome::AsStored && back.contacts[0].photo != c.photo) __builtin_trap();
  }
  return 0;
}
