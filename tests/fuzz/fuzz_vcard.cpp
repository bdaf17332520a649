// The vCard reader over any bytes, and the writer over what it read: nothing may crash, hang or overrun.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "interop/VCard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const interop::VCardContacts read = interop::ReadVCardContacts(file, {2026, 6, 15});
  for (const interop::Contact& c : read.contacts) {
    const std::string again = interop::WriteVCard(c);
    if (interop::ReadVCardContacts(again, {2026, 6, 15}).contacts.size() != 1) __builtin_trap();
  }
  return 0;
}
