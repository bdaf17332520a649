// A contact's ten fields from one read of its record file of either kind, parsed as the profile reader parses
// it (RecordText.h): for exports and other reads of many contacts.
#include <windows.h>

#include <climits>
#include <new>

#include "base/Text.h"
#include "os/Handle.h"
#include "store/CodePageUnits.h"
#include "store/RecordBytes.h"
#include "store/RecordText.h"
#include "store/ValueCodec.h"

namespace store {

namespace {

// A record this large is no record of ours: its fields are read with the profile functions, whose cut
// (ReadContactField's largest buffer) then applies.
constexpr DWORD kLargestWholeRead = 32u << 20;

}  // namespace

// Ill-formed bytes become what the system makes of them, as in the profile reader.
std::u16string ToUnits(UINT codePage, std::string_view bytes) {
  if (bytes.empty() || bytes.size() > INT_MAX) return {};
  const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return {};
  std::u16string units(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                      reinterpret_cast<wchar_t*>(units.data()), n);
  return units;
}

namespace {

// The profile functions convert with the process's ANSI code page (CP_ACP), not a named one: to give what
// they give, so does this reader.
class SystemCodePage final : public ProfileCodePage {
 public:
  std::u16string AnsiToUnits(std::string_view bytes) const override { return ToUnits(CP_ACP, bytes); }
  std::u16string Utf8ToUnits(std::string_view bytes) const override { return ToUnits(CP_UTF8, bytes); }
  std::string UnitsToAnsi(std::u16string_view units) const override {
    if (units.empty() || units.size() > INT_MAX / 2) return {};
    const auto* w = reinterpret_cast<const wchar_t*>(units.data());
    const int count = static_cast<int>(units.size());
    const int n = WideCharToMultiByte(CP_ACP, 0, w, count, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w, count, bytes.data(), n, nullptr, nullptr);
    return bytes;
  }
};

enum class Read { Ok, Unreadable, TooLarge };

// The whole file, shared as the profile reader shares it: an open by another writer does not stop it.
Read ReadRecordBytes(const std::string& path, std::string* bytes) {
  const os::UniqueFile file(CreateFileW(base::TextToWide(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return Read::Unreadable;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0) return Read::Unreadable;
  if (size.QuadPart > kLargestWholeRead) return Read::TooLarge;
  try {
    bytes->resize(static_cast<size_t>(size.QuadPart));
  } catch (const std::bad_alloc&) {
    return Read::TooLarge;
  }
  DWORD got = 0;
  if (!bytes->empty() && !ReadFile(file.Get(), bytes->data(), static_cast<DWORD>(bytes->size()), &got, nullptr))
    return Read::Unreadable;
  bytes->resize(got);
  return Read::Ok;
}

}  // namespace

const ProfileCodePage& SystemProfileCodePage() {
  static const SystemCodePage codePage;
  return codePage;
}

std::array<std::string, 10> ReadContactFields(const std::string& name) {
  std::array<std::string, 10> values;
  if (!IsUsableName(name)) return values;
  std::string bytes;
  switch (ReadRecordBytes(ContactRecordPath(name), &bytes)) {
    case Read::Ok: break;
    case Read::Unreadable: return values;
    case Read::TooLarge:
      for (size_t i = 0; i < values.size(); ++i) values[i] = ReadContactField(name, kContactFields[i]);
      return values;
  }
  // A Unicode record (UTF-16, its mark first) is read as the W reader reads it, never by the ANSI code page,
  // which has '?' for what GBK lacks.
  if (bytes.size() >= 2 && (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0)) {
    const std::vector<std::string> utf8 = FieldValuesUtf8(bytes, ContactFieldsUtf8(), SystemProfileCodePage());
    for (size_t i = 0; i < values.size(); ++i) values[i] = base::Utf8ToText(utf8[i]);
    return values;
  }
  const std::vector<std::string> stored = StoredFieldValues(bytes, kContactFields, SystemProfileCodePage());
  for (size_t i = 0; i < values.size(); ++i) values[i] = DecodeProfileValue(stored[i]);
  return values;
}

}  // namespace store
