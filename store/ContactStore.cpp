// The record operations: fields through the system's private-profile functions, photos as whole files.
#include "store/ContactStore.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <vector>

#include "platform/Files.h"
#include "platform/GbkText.h"
#include "platform/RunDirectory.h"
#include "store/ValueCodec.h"

namespace store {

namespace {

std::string& RootOverride() {
  static std::string root;
  return root;
}

const std::string& Root() {
  const std::string& root = RootOverride();
  return root.empty() ? platform::RunDirectory() : root;
}

constexpr DWORD kFirstReadBuffer = 10240;
// A value longer than this is cut (on a character boundary); a record file that big is not ours anyway.
constexpr DWORD kLargestReadBuffer = 64u << 20;

bool IsFieldRow(const ContactField& field) { return field.section && field.key; }

// GetPrivateProfileStringA into a zeroed buffer of n bytes; the bytes it really wrote, up to the first NUL.
// ok is false when the buffer could not be had.
std::string ReadProfileString(const char* section, const char* key, const std::string& path, DWORD n, bool* ok) {
  std::vector<char> buffer;
  try {
    buffer.assign(n, '\0');
  } catch (const std::bad_alloc&) {
    *ok = false;
    return {};
  }
  const DWORD got = GetPrivateProfileStringA(section, key, "", buffer.data(), n, path.c_str());
  *ok = true;
  return std::string(buffer.data(), strnlen(buffer.data(), got < n ? got : n - 1));
}

// Units the stored form takes in the profile functions' UTF-16 line: one per GBK character.
size_t StoredUnits(std::string_view stored) {
  size_t units = 0;
  for (size_t i = 0; i < stored.size(); i += platform::GbkCharacterLength(stored, i)) ++units;
  return units;
}

bool StoredFormFits(std::string_view stored) { return StoredUnits(stored) <= kMaxStoredUnits; }

}  // namespace

bool FitsInRecord(std::string_view value) {
  return value.size() <= kMaxFieldBytes && StoredFormFits(EncodeProfileValue(value));
}

void SetRootForTesting(std::string root) { RootOverride() = std::move(root); }

std::string ContactRecordPath(const std::string& name) {
  return Root() + "\\data\\联系人资料\\" + name + ".ini";
}

std::string ContactPhotoPath(const std::string& name) {
  return Root() + "\\data\\联系人相片\\" + name + ".jpg";
}

bool WriteContactField(const std::string& name, const ContactField& field, const std::string& value,
                       unsigned long* error) {
  auto fail = [&](DWORD e) {
    if (error) *error = e;
    return false;
  };
  if (!IsUsableName(name)) return fail(ERROR_INVALID_NAME);
  if (!IsFieldRow(field)) return fail(ERROR_INVALID_PARAMETER);  // a null key would delete the section
  // Always a text, never NULL: an empty value keeps its "key=" line.
  const std::string stored = EncodeProfileValue(value);
  // A value too long for the profile writer is never handed to it: the writer would drop, wrap or cut it,
  // or crash, and still report success.
  if (value.size() > kMaxFieldBytes || !StoredFormFits(stored)) return fail(ERROR_INVALID_DATA);
  if (!WritePrivateProfileStringA(field.section, field.key, stored.c_str(), ContactRecordPath(name).c_str()))
    return fail(GetLastError());
  // The writer's success says nothing about what the file holds now: read the value back.
  if (ReadContactField(name, field) != value) return fail(ERROR_WRITE_FAULT);
  if (error) *error = 0;
  return true;
}

std::string ReadContactField(const std::string& name, const ContactField& field) {
  if (!IsUsableName(name) || !IsFieldRow(field)) return {};
  const std::string path = ContactRecordPath(name);
  // The reader cuts a long value to n-1 bytes and says so only by returning n-1. Its A form converts from
  // UTF-16: when the cut falls inside a double-byte character, the last byte is left unwritten (our zeroed
  // buffer then ends one byte early) or holds a lone lead byte. So a result of n-2 bytes or more counts as
  // cut, and the value is read again with a buffer twice as large.
  std::string best;
  for (DWORD n = kFirstReadBuffer;; n *= 2) {
    bool ok = false;
    std::string got = ReadProfileString(field.section, field.key, path, n, &ok);
    if (!ok) break;
    if (got.size() >= best.size()) best = std::move(got);
    if (best.size() + 2 < n) return DecodeProfileValue(best);  // whole
    if (n >= kLargestReadBuffer) break;
  }
  best.resize(platform::WholeCharacterLength(best));
  return DecodeProfileValue(best);
}

bool WriteContactPhoto(const std::string& name, const platform::Bytes& bytes, unsigned long* error) {
  if (!IsUsableName(name)) {
    if (error) *error = ERROR_INVALID_NAME;
    return false;
  }
  return platform::WriteFileBytes(ContactPhotoPath(name), bytes, error);
}

platform::Bytes ReadContactPhoto(const std::string& name) {
  if (!IsUsableName(name)) return {};
  return platform::ReadFileBytes(ContactPhotoPath(name));
}

Deletion DeleteContactRecord(const std::string& name) {
  Deletion done;
  if (!IsUsableName(name)) return done;
  done.record = DeleteFileA(ContactRecordPath(name).c_str()) != FALSE;
  done.photo = DeleteFileA(ContactPhotoPath(name).c_str()) != FALSE;  // tried whatever the first gave
  return done;
}

}  // namespace store
