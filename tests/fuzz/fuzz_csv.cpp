// The CSV reader over any bytes, and both CSV writers over what it read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "interop/Csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const interop::CsvContacts read = interop::ReadCsvContacts(file, {2026, 6, 15});
  for (const interop::Contact& c : read.contacts) {
    interop::WriteCsvRecord(interop::CsvKind::Google, c);
    interop::WriteCsvRecord(interop::CsvKind::OutlookChinese, c);
  }
  return 0;
}
