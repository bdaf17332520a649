// The CSV reader over any bytes, and both CSV writers over what it read: an export holds no control
// character a reader refuses, says so exactly when it left one out, and reads back as it reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "interop/Csv.h"

namespace {

const interop::Date kToday{2026, 6, 15};

bool HasRefusedControl(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n') return true;
  }
  return false;
}

// One contact through an export and our own import.
interop::Contact ThroughExport(interop::CsvKind kind, const interop::Contact& c, std::string* file) {
  bool dropped = false;
  *file = interop::WriteCsvHeader(kind) + interop::WriteCsvRecord(kind, c, &dropped);
  bool had = false;
  for (const std::string& f : c.fields) had = had || HasRefusedControl(f);
  if (HasRefusedControl(*file) || dropped != had) abort();
  const interop::CsvContacts back = interop::ReadCsvContacts(*file, kToday);
  if (back.error != interop::CsvError::None || back.contacts.size() != 1) abort();
  return back.contacts[0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const interop::CsvContacts read = interop::ReadCsvContacts(file, kToday);
  for (const interop::Contact& c : read.contacts) {
    // A name with a control character names no record (the store refuses it): only written, not read back.
    if (HasRefusedControl(c.fields[interop::kName])) {
      interop::WriteCsvRecord(interop::CsvKind::Google, c);
      continue;
    }
    for (const interop::CsvKind kind : {interop::CsvKind::Google, interop::CsvKind::OutlookChinese}) {
      // The first pass may normalise (Google's " ::: " splits, its '*' labels, left-out controls); what it
      // gives comes back exactly.
      std::string once, twice;
      const interop::Contact first = ThroughExport(kind, c, &once);
      const interop::Contact second = ThroughExport(kind, first, &twice);
      if (first.fields != second.fields) abort();
    }
  }
  return 0;
}
