// A new record file written with one WriteFile (see RecordBytes.h).
#include <windows.h>

#include <new>

#include "base/Text.h"
#include "os/Handle.h"
#include "store/RecordBytes.h"

namespace store {

bool WriteNewRecordFile(const std::string& path, std::span<const std::string, 10> values, unsigned long* error) {
  auto fail = [&](DWORD e) {
    if (error) *error = e;
    return false;
  };
  RecordBytes record;
  try {
    record = NewRecordBytes(kContactFields, values);
  } catch (const std::bad_alloc&) {
    return fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  if (record.problem == RecordProblem::TooLong) return fail(ERROR_INVALID_DATA);
  if (record.problem == RecordProblem::NotWhole) return fail(ERROR_WRITE_FAULT);
  const std::wstring widePath = base::TextToWide(path);
  os::UniqueFile file(
      CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return fail(GetLastError());
  DWORD written = 0;
  // A record is at most ten values of kMaxStoredUnits characters, far below 4 GB: one call writes it all.
  if (!WriteFile(file.Get(), record.bytes.data(), static_cast<DWORD>(record.bytes.size()), &written, nullptr) ||
      written != record.bytes.size()) {
    const DWORD e = GetLastError();
    file.Reset();
    DeleteFileW(widePath.c_str());  // ours, created just now: no half record stays
    return fail(e ? e : ERROR_WRITE_FAULT);
  }
  if (error) *error = 0;
  return true;
}

}  // namespace store
