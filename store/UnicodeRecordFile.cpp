// Unicode (UTF-16LE) record files: a new one written with one WriteFile, and either kind of record read as
// UTF-8 text with one ReadFile (see RecordBytes.h and RecordText.h).
#include <windows.h>

#include <array>
#include <climits>
#include <new>
#include <optional>

#include "base/Text.h"
#include "os/Handle.h"
#include "store/CodePageUnits.h"
#include "store/RecordBytes.h"
#include "store/RecordText.h"
#include "store/UnicodeText.h"

namespace store {

namespace {

// A record this large is no record of ours (RecordFile.cpp reads no more at once either).
constexpr DWORD kLargestWholeRead = 32u << 20;

// Takes the units over one for one, since wchar_t is 16 bits on Windows and a surrogate pair stays
// two elements. Ill-formed UTF-8 gives nullopt, which both callers report as
// ERROR_NO_UNICODE_TRANSLATION before they touch the disk.
std::optional<std::wstring> WidePath(const std::string& pathUtf8) {
  const std::optional<std::u16string> units = Utf8ToUnits(pathUtf8);
  if (!units) return std::nullopt;
  return std::wstring(units->begin(), units->end());
}

std::string GbkToUtf8(const char* gbk) {
  const std::wstring wide = base::TextToWide(gbk);
  return UnitsToUtf8(std::u16string(wide.begin(), wide.end()));
}

class GbkCodePage final : public ProfileCodePage {
 public:
  std::u16string AnsiToUnits(std::string_view bytes) const override { return ToUnits(base::kGbkCodePage, bytes); }
  std::u16string Utf8ToUnits(std::string_view bytes) const override { return ToUnits(CP_UTF8, bytes); }
  std::string UnitsToAnsi(std::u16string_view units) const override {
    return base::WideToGbk(std::wstring(units.begin(), units.end()));
  }
};

}  // namespace

// The returned fields point into the strings held beside them, so the table must stay where it was
// built: copying it would leave the copy's pointers on the original's strings. As a function-local
// static it is built once, on the first call, even when threads race for it.
std::span<const ContactField, 10> ContactFieldsUtf8() {
  struct Table {
    std::array<std::string, 10> sections, keys;
    ContactField fields[10];
    Table() {
      for (size_t i = 0; i < 10; ++i) {
        sections[i] = GbkToUtf8(kContactFields[i].section);
        keys[i] = GbkToUtf8(kContactFields[i].key);
        fields[i] = {kContactFields[i].number, sections[i].c_str(), keys[i].c_str()};
      }
    }
  };
  static const Table table;
  return std::span<const ContactField, 10>(table.fields);
}

const ProfileCodePage& GbkProfileCodePage() {
  static const GbkCodePage codePage;
  return codePage;
}

bool WriteNewUnicodeRecordFile(const std::string& pathUtf8, std::span<const std::string, 10> values,
                               unsigned long* error) {
  auto fail = [&](DWORD e) {
    if (error) *error = e;
    return false;
  };
  RecordBytes record;
  std::optional<std::wstring> path;
  try {
    // Everything that allocates comes before CreateFileW, so running out of memory leaves no file
    // behind.
    record = NewUnicodeRecordBytes(ContactFieldsUtf8(), values);
    path = WidePath(pathUtf8);
  } catch (const std::bad_alloc&) {
    return fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  if (record.problem == RecordProblem::TooLong) return fail(ERROR_INVALID_DATA);
  if (record.problem == RecordProblem::NotWhole) return fail(ERROR_WRITE_FAULT);
  if (!path) return fail(ERROR_NO_UNICODE_TRANSLATION);
  // CREATE_NEW makes the call fail when the path already exists, so an existing record is never
  // overwritten. Share mode 0 keeps others from opening the file while it is half written.
  os::UniqueFile file(
      CreateFileW(path->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return fail(GetLastError());
  DWORD written = 0;
  // Ten values of kMaxStoredUnits units, under 1 MB: one call writes it all.
  if (!WriteFile(file.Get(), record.bytes.data(), static_cast<DWORD>(record.bytes.size()), &written, nullptr) ||
      written != record.bytes.size()) {
    // Taken first, because closing and deleting may change the thread's last error.
    const DWORD e = GetLastError();
    // The handle shares nothing, not even deletion, so DeleteFileW would fail while it is still
    // open.
    file.Reset();
    DeleteFileW(path->c_str());  // ours, created just now: no half record stays
    return fail(e ? e : ERROR_WRITE_FAULT);
  }
  if (error) *error = 0;
  return true;
}

bool ReadRecordFileUtf8(const std::string& pathUtf8, std::array<std::string, 10>* values, unsigned long* error) {
  // Clears the values on every failure, so a caller never sees texts left from an earlier call.
  auto fail = [&](DWORD e) {
    values->fill(std::string());
    if (error) *error = e;
    return false;
  };
  try {
    const std::optional<std::wstring> path = WidePath(pathUtf8);
    if (!path) return fail(ERROR_NO_UNICODE_TRANSLATION);
    std::string bytes;
    {
      const os::UniqueFile file(CreateFileW(path->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file) return fail(GetLastError());
      LARGE_INTEGER size{};
      if (!GetFileSizeEx(file.Get(), &size)) return fail(GetLastError());
      // A file of exactly 33,554,432 bytes still passes. The bound also keeps the later cast of
      // the size to DWORD lossless.
      if (size.QuadPart < 0 || size.QuadPart > kLargestWholeRead) return fail(ERROR_FILE_TOO_LARGE);
      bytes.resize(static_cast<size_t>(size.QuadPart));
      DWORD got = 0;
      // An empty file skips the read and is parsed as empty text, not reported as an error.
      if (!bytes.empty() &&
          !ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
        return fail(GetLastError());
      // The file may have shrunk since its size was taken, as writers are let in; only the bytes
      // that arrived are parsed.
      bytes.resize(got);
    }
    const std::vector<std::string> read = FieldValuesUtf8(bytes, ContactFieldsUtf8(), GbkProfileCodePage());
    for (size_t i = 0; i < values->size(); ++i) (*values)[i] = read[i];
  } catch (const std::bad_alloc&) {
    return fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  if (error) *error = 0;
  return true;
}

}  // namespace store
