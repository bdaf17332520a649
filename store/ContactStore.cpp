// The record operations: fields through the system's private-profile functions, photos as whole files.
#include "store/ContactStore.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

#include "base/GbkText.h"
#include "base/Text.h"
#include "os/Files.h"
#include "os/Handle.h"
#include "os/RunDirectory.h"
#include "store/ContactWriteLock.h"
#include "store/RecordBytes.h"
#include "store/RecordText.h"
#include "store/UnicodeText.h"
#include "store/ValueCodec.h"

namespace store {

namespace {

std::string& RootOverride() {
  static std::string root;
  return root;
}

const std::string& Root() {
  const std::string& root = RootOverride();
  return root.empty() ? os::RunDirectory() : root;
}

// Paths reach the system as UTF-16, through the W functions: a GBK path converts exactly as the A functions
// convert it (code page 936), and a name with a character GBK lacks keeps it.
std::wstring Wide(const std::string& path) { return base::TextToWide(path); }

constexpr DWORD kFirstReadBuffer = 10240;  // UTF-16 units
constexpr char kTemporarySuffix[] = ".tmp";
// A value longer than this is cut (on a character boundary); a record file that big is not ours anyway.
constexpr DWORD kLargestReadBuffer = 32u << 20;

bool IsFieldRow(const ContactField& field) { return field.section && field.key; }

// The two kinds of record. A contact whose ten values are all GBK keeps the GBK record, byte for byte what the A
// profile functions write. One with any other character has a UTF-16LE record with its byte-order mark, which
// the profile functions read and write as UTF-16 (Windows, and Wine, which looks for the mark): an ANSI record
// cannot hold the character, and its A reader would give '?' for it.
enum class RecordKind { Gbk, Unicode };

RecordKind KindOfValues(std::span<const std::string, 10> values) {
  for (const std::string& v : values)
    if (base::HasFourByteCode(v)) return RecordKind::Unicode;
  return RecordKind::Gbk;
}

// A UTF-16 byte-order mark (either order) makes the profile functions read a file as UTF-16.
bool StartsUnicode(std::string_view bytes) {
  return bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF");
}

// The kind of the record at path, from its first two bytes; a file that cannot be read is taken for GBK.
// *missing (when asked) says that there is no such file.
RecordKind KindOfFile(const std::string& path, bool* missing = nullptr) {
  const os::UniqueFile file(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (missing) {
    const DWORD e = file ? 0 : GetLastError();
    *missing = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
  }
  char head[2] = {};
  DWORD got = 0;
  if (!file || !ReadFile(file.Get(), head, sizeof head, &got, nullptr)) return RecordKind::Gbk;
  return StartsUnicode(std::string_view(head, got)) ? RecordKind::Unicode : RecordKind::Gbk;
}

// The conversions the A profile functions make inside (Windows' and Wine's), by the process's ANSI code page:
// W calls with them leave a GBK record's bytes exactly as the A calls did.
std::wstring AnsiToWide(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string WideToAnsi(std::wstring_view wide) {
  if (wide.empty() || wide.size() > INT_MAX / 2) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), size, text.data(), n, nullptr, nullptr);
  return text;
}

// A field's section and key as a record of this kind is asked for them: a GBK record's as the A functions ask,
// a Unicode record's as its new bytes hold them (RecordBytes.h: code page 936).
struct FieldNames {
  std::wstring section, key;
};
FieldNames NamesOf(const ContactField& field, RecordKind kind) {
  if (kind == RecordKind::Gbk) return {AnsiToWide(field.section), AnsiToWide(field.key)};
  return {base::TextToWide(field.section), base::TextToWide(field.key)};
}

// GetPrivateProfileStringW into a zeroed buffer of n units; the units it really wrote, up to the first NUL.
// ok is false when the buffer could not be had.
std::wstring ReadProfileUnits(const FieldNames& names, const std::wstring& path, DWORD n, bool* ok) {
  std::wstring buffer;
  try {
    buffer.assign(n, L'\0');
  } catch (const std::bad_alloc&) {
    *ok = false;
    return {};
  }
  const DWORD got = GetPrivateProfileStringW(names.section.c_str(), names.key.c_str(), L"", buffer.data(), n,
                                             path.c_str());
  *ok = true;
  buffer.resize(wcsnlen(buffer.data(), got < n ? got : n - 1));
  return buffer;
}

// Units the stored form takes in the profile functions' UTF-16 line: one per GBK character.
size_t StoredUnits(std::string_view stored) {
  size_t units = 0;
  for (size_t i = 0; i < stored.size(); i += base::GbkCharacterLength(stored, i)) ++units;
  return units;
}

bool StoredFormFits(std::string_view stored) { return StoredUnits(stored) <= kMaxStoredUnits; }

std::wstring UnitsOfUtf8(std::string_view utf8) {
  const std::u16string units = Utf8ToUnits(utf8).value_or(u"");
  return std::wstring(units.begin(), units.end());
}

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

namespace {

std::string ReadFieldAt(const std::string& path, const ContactField& field, RecordKind kind);

// One field written into the record file at path, of the kind it is, and read back.
bool WriteFieldAt(const std::string& path, const ContactField& field, const std::string& value, RecordKind kind,
                  unsigned long* error) {
  auto fail = [&](DWORD e) {
    if (error) *error = e;
    return false;
  };
  if (!IsFieldRow(field)) return fail(ERROR_INVALID_PARAMETER);  // a null key would delete the section
  // Always a text, never NULL: an empty value keeps its "key=" line.
  std::wstring stored;
  // A value too long for the profile writer is never handed to it: the writer would drop, wrap or cut it,
  // or crash, and still report success.
  if (kind == RecordKind::Gbk) {
    const std::string gbk = EncodeProfileValue(value);
    if (value.size() > kMaxFieldBytes || !StoredFormFits(gbk)) return fail(ERROR_INVALID_DATA);
    stored = AnsiToWide(gbk);
  } else {
    const std::string utf8 = base::TextToUtf8(value);
    if (!FitsInUnicodeRecord(utf8)) return fail(ERROR_INVALID_DATA);
    stored = UnitsOfUtf8(EncodeProfileValueUtf8(utf8));
  }
  const FieldNames names = NamesOf(field, kind);
  if (!WritePrivateProfileStringW(names.section.c_str(), names.key.c_str(), stored.c_str(), Wide(path).c_str()))
    return fail(GetLastError());
  // The writer's success says nothing about what the file holds now: read the value back.
  if (ReadFieldAt(path, field, kind) != value) return fail(ERROR_WRITE_FAULT);
  if (error) *error = 0;
  return true;
}

// The W reader on either kind: a GBK record's value converted back as the A reader converts it, a Unicode
// record's decoded as the UTF-8 it is (ValueCodec.h) and made program text. The A reader is never used: on a
// Unicode record it gives '?' for what GBK lacks.
std::string ReadFieldAt(const std::string& path, const ContactField& field, RecordKind kind) {
  if (!IsFieldRow(field)) return {};
  const std::wstring widePath = Wide(path);
  const FieldNames names = NamesOf(field, kind);
  // The reader cuts a long value to n-1 units and says so only by returning n-1: such a value is read again
  // with a buffer twice as large.
  std::wstring best;
  for (DWORD n = kFirstReadBuffer;; n *= 2) {
    bool ok = false;
    std::wstring got = ReadProfileUnits(names, widePath, n, &ok);
    if (!ok) break;
    if (got.size() >= best.size()) best = std::move(got);
    if (best.size() + 1 < n) break;  // whole
    if (n >= kLargestReadBuffer) {
      // Cut: not inside a surrogate pair.
      if (!best.empty() && best.back() >= 0xD800 && best.back() <= 0xDBFF) best.pop_back();
      break;
    }
  }
  if (kind == RecordKind::Gbk) return DecodeProfileValue(WideToAnsi(best));
  const std::u16string_view units(reinterpret_cast<const char16_t*>(best.data()), best.size());
  return base::Utf8ToText(DecodeProfileValueUtf8(UnitsToUtf8(units)));
}

// WriteContact's temporaries go to a small folder of their own beside the two data folders (on the same volume, so
// that their moves stay renames), "<file>.<process id>.tmp". Under Wine every look-up of a name a folder does
// not hold reads the whole folder: a temporary created beside its target in a folder of 10,000 contacts cost
// such a read each time, one in this folder costs next to nothing.
constexpr char kSavingFolder[] = "\\data\\保存中";

std::string SavingFolder() { return Root() + kSavingFolder; }

std::string FileNameOfPath(const std::string& path) {
  const size_t slash = base::FindLastBackslash(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A temporary is named for its target's folder, not for the contact ("联系人资料.<pid>.tmp"): a name at the
// longest a file name holds leaves no room for more, and a process writes one contact at a time.
std::string TemporaryInSavingFolder(const std::string& target, DWORD pid = GetCurrentProcessId()) {
  return SavingFolder() + "\\" + FileNameOfPath(base::DirectoryOfPath(target)) + "." + std::to_string(pid) +
         kTemporarySuffix;
}

// A file written under a temporary name in the saving folder, deleted unless it was handed on (Keep): moved
// into place, or left for a journal to move.
class PendingFile {
 public:
  explicit PendingFile(std::string target)
      : target_(std::move(target)), temporary_(TemporaryInSavingFolder(target_)) {}
  ~PendingFile() {
    if (!kept_) DeleteFileW(Wide(temporary_).c_str());
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const std::string& Target() const { return target_; }
  const std::string& Temporary() const { return temporary_; }
  void Keep() { kept_ = true; }

 private:
  std::string target_, temporary_;
  bool kept_ = false;
};

// Runs create, which makes a file in the saving folder; when that folder is missing it is made and create
// runs once more, and so does it after a file of a process that ended with this one's id is deleted.
template <typename Create>
bool CreateInSavingFolder(const std::string& temporary, const Create& create, unsigned long* error) {
  if (create()) return true;
  if (*error == ERROR_PATH_NOT_FOUND) {
    if (!CreateDirectoryW(Wide(SavingFolder()).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      *error = GetLastError();
      return false;
    }
  } else if (*error != ERROR_FILE_EXISTS || !DeleteFileW(Wide(temporary).c_str())) {
    return false;
  }
  return create();
}

// Which file a path names, and as what: another file in its place, or the same one written since, differs.
struct FileIdentity {
  unsigned long long index = 0, size = 0, lastWrite = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of an open file. The file index comes from NtQueryInformationFile (FileInternalInformation, on
// every NT), not GetFileInformationByHandle: that one asks the volume for its serial number too, which costs
// Wine ten times the rest of a look-up.
bool IdentityOfHandle(HANDLE file, FileIdentity* identity) {
  struct {
    LARGE_INTEGER IndexNumber;
  } internal{};
  IO_STATUS_BLOCK io{};
  FILETIME lastWrite;
  LARGE_INTEGER size;
  if (NtQueryInformationFile(file, &io, &internal, sizeof internal, FileInternalInformation) < 0 ||
      !GetFileTime(file, nullptr, nullptr, &lastWrite) || !GetFileSizeEx(file, &size))
    return false;
  *identity = {static_cast<unsigned long long>(internal.IndexNumber.QuadPart),
               static_cast<unsigned long long>(size.QuadPart),
               (static_cast<unsigned long long>(lastWrite.dwHighDateTime) << 32) | lastWrite.dwLowDateTime};
  return true;
}

// False with *error when the file cannot be opened or asked.
bool IdentityOfFile(const std::string& path, FileIdentity* identity, unsigned long* error) {
  const os::UniqueFile file(CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    *error = GetLastError();
    return false;
  }
  if (!IdentityOfHandle(file.Get(), identity)) {
    *error = ERROR_GEN_FAILURE;
    return false;
  }
  return true;
}

// Why a target cannot be replaced, from the error its move gave. Replacing needs the target's deletion: a
// target another handle holds says "access denied" as a read-only one does. Held without shared deletion,
// the deletion is refused as a sharing violation; held with it, the deletion alone would go through
// while the replacement still fails, so a target that is not read-only is taken as in use as well.
unsigned long WhyNotReplaced(const std::string& target, unsigned long error) {
  if (error != ERROR_ACCESS_DENIED) return error;
  const DWORD deletion = os::DeleteAccessError(target);
  if (deletion == ERROR_SHARING_VIOLATION) return ERROR_SHARING_VIOLATION;
  const DWORD attributes = GetFileAttributesW(Wide(target).c_str());
  if (deletion == 0 && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY))
    return ERROR_SHARING_VIOLATION;
  return error;
}

// Whether nothing else holds the target open, as its replacement needs: opened for deletion and shared with
// no one, which any other handle refuses whatever it shares. *identity is the target's then; a missing target
// is replaceable, with no identity (*known false).
bool Replaceable(const std::string& target, FileIdentity* identity, bool* known, unsigned long* error) {
  const os::UniqueFile probe(CreateFileW(Wide(target).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  const DWORD e = probe ? 0 : GetLastError();
  *known = probe && IdentityOfHandle(probe.Get(), identity);
  if (e == 0 || e == ERROR_FILE_NOT_FOUND) return true;
  *error = WhyNotReplaced(target, e);
  return false;
}

// Nothing of a contact's write is flushed or written through (no FlushFileBuffers, no MOVEFILE_WRITE_THROUGH).
// The pair is kept whatever moment the program ends at, even by a kill: what it wrote stays in the system's
// cache and reaches the disk all the same. Only the machine's own end could lose it, and the record's bytes,
// written by the profile functions as they always were, were never flushed either. Under Wine the photo's
// flush made storing a new contact 1.3 to 1.6 times as slow, and write-through changed nothing measurable.
bool MoveIntoPlace(const std::string& temporary, const std::string& target, unsigned long* error) {
  if (MoveFileExW(Wide(temporary).c_str(), Wide(target).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  *error = WhyNotReplaced(target, GetLastError());
  return false;
}

// Moves the temporary to a target that must not exist: false with *error ERROR_ALREADY_EXISTS when one does
// (whatever its letter case), the one look-up that both asks and does the work.
bool MoveToNewName(const std::string& temporary, const std::string& target, unsigned long* error) {
  if (MoveFileExW(Wide(temporary).c_str(), Wide(target).c_str(), 0)) return true;
  const DWORD e = GetLastError();
  *error = e == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : e;
  return false;
}

// The record's text in the other kind, every line kept: a GBK record's bytes decoded by code page 936 into
// UTF-16LE with its mark; a Unicode record's units as GBK bytes, but only when every character has them, else
// false.
bool RecordInKind(const std::string& bytes, RecordKind kind, std::string* out) {
  const std::u16string units = ProfileUnits(bytes, GbkProfileCodePage());
  if (kind == RecordKind::Unicode) {
    out->assign("\xFF\xFE");
    out->reserve(2 + 2 * units.size());
    for (const char16_t u : units) {
      *out += static_cast<char>(u & 0xFF);
      *out += static_cast<char>(u >> 8);
    }
    return true;
  }
  *out = base::WideToText(std::wstring_view(reinterpret_cast<const wchar_t*>(units.data()), units.size()));
  return !base::HasFourByteCode(*out);
}

// The file at path rewritten in the other kind (RecordInKind); *changed false when it cannot be.
bool RewriteInKind(const std::string& path, RecordKind kind, bool* changed, unsigned long* error) {
  *changed = false;
  const os::FileRead stored = os::ReadFileBytesLimited(path, kLargestReadBuffer);
  if (stored.status != os::ReadStatus::Ok) {
    *error = stored.status == os::ReadStatus::TooLarge ? ERROR_FILE_TOO_LARGE : ERROR_READ_FAULT;
    return false;
  }
  std::string converted;
  if (!RecordInKind(std::string(stored.bytes.begin(), stored.bytes.end()), kind, &converted)) return true;
  if (!os::WriteFileBytes(path, converted.data(), converted.size(), error)) return false;
  *changed = true;
  return true;
}

// The ten writes on a copy of the stored record in its temporary, so that lines added by other means stay
// and a failure changes nothing. A record that changes kind is rewritten whole in the other kind, every line
// kept: a GBK record before the writes, so that they keep it UTF-16; a Unicode record after them, once its
// old values (which may be what made it Unicode) are gone, and only when every character left has GBK bytes.
// One whose added lines hold a character GBK lacks stays UTF-16: a GBK record would turn it into '?'.
bool PrepareStoredRecord(const PendingFile& file, std::span<const std::string, 10> values, unsigned long* error) {
  // Over the new record's temporary, which found the name taken.
  if (!CopyFileW(Wide(file.Target()).c_str(), Wide(file.Temporary()).c_str(), FALSE)) {
    *error = GetLastError();
    return false;
  }
  const RecordKind wanted = KindOfValues(values);
  const RecordKind stored = KindOfFile(file.Temporary());
  bool changed = false;
  if (wanted == RecordKind::Unicode && stored == RecordKind::Gbk &&
      !RewriteInKind(file.Temporary(), RecordKind::Unicode, &changed, error))
    return false;
  const RecordKind kind = wanted == RecordKind::Unicode || stored == RecordKind::Unicode ? RecordKind::Unicode
                                                                                          : RecordKind::Gbk;
  for (size_t i = 0; i < values.size(); ++i) {
    unsigned long e = 0;
    if (!WriteFieldAt(file.Temporary(), kContactFields[i], values[i], kind, &e)) {
      *error = e ? e : ERROR_WRITE_FAULT;
      return false;
    }
  }
  if (wanted == RecordKind::Gbk && stored == RecordKind::Unicode) {
    if (!RewriteInKind(file.Temporary(), RecordKind::Gbk, &changed, error)) return false;
    // Read back as the GBK record it is now, as each write was.
    for (size_t i = 0; changed && i < values.size(); ++i) {
      if (ReadFieldAt(file.Temporary(), kContactFields[i], RecordKind::Gbk) != values[i]) {
        *error = ERROR_WRITE_FAULT;
        return false;
      }
    }
  }
  return true;
}

// A new record of the kind its values need, built at once (RecordBytes.h), to a file that must not exist.
bool WriteNewRecord(const std::string& path, std::span<const std::string, 10> values, unsigned long* error) {
  if (KindOfValues(values) == RecordKind::Gbk) return WriteNewRecordFile(path, values, error);
  std::array<std::string, 10> utf8;
  try {
    for (size_t i = 0; i < values.size(); ++i) {
      utf8[i] = base::TextToUtf8(values[i]);
      // A stray byte that is no character would not come back as it was: refused, as a GBK record refuses it.
      if (base::Utf8ToText(utf8[i]) != values[i]) {
        *error = FitsInUnicodeRecord(utf8[i]) ? ERROR_WRITE_FAULT : ERROR_INVALID_DATA;
        return false;
      }
    }
  } catch (const std::bad_alloc&) {
    *error = ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  return WriteNewUnicodeRecordFile(base::TextToUtf8(path), utf8, error);
}

// The photo's new bytes in its temporary (not flushed: see MoveIntoPlace).
bool PreparePhoto(const PendingFile& file, const base::Bytes& bytes, unsigned long* error) {
  os::UniqueFile out(CreateFileW(Wide(file.Temporary()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) {
    *error = GetLastError();
    return false;
  }
  for (size_t at = 0; at < bytes.size();) {
    const DWORD chunk = bytes.size() - at > (1u << 20) ? (1u << 20) : static_cast<DWORD>(bytes.size() - at);
    DWORD written = 0;
    if (!WriteFile(out.Get(), bytes.data() + at, chunk, &written, nullptr) || written != chunk) {
      *error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
      return false;
    }
    at += written;
  }
  if (!CloseHandle(out.Release())) {
    *error = GetLastError();
    return false;
  }
  return true;
}

// The process id of "<file>.<process id><suffix>"; false when the name is not so made.
bool ProcessOfFileName(const std::string& fileName, const char* suffix, DWORD* pid) {
  const size_t n = std::strlen(suffix);
  if (fileName.size() <= n || fileName.compare(fileName.size() - n, n, suffix) != 0) return false;
  const size_t end = fileName.size() - n;
  const size_t dot = fileName.rfind('.', end - 1);
  if (dot == std::string::npos || dot + 1 >= end || end - dot > 11) return false;
  unsigned long long id = 0;
  for (size_t i = dot + 1; i < end; ++i) {
    if (fileName[i] < '0' || fileName[i] > '9') return false;
    id = id * 10 + static_cast<unsigned>(fileName[i] - '0');
  }
  if (id > 0xFFFFFFFFull) return false;
  *pid = static_cast<DWORD>(id);
  return true;
}

bool HasEnded(DWORD pid) {
  if (pid == GetCurrentProcessId()) return false;
  const os::UniqueKernelObject process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  return WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
}

constexpr char kJournalStem[] = "\\data\\导出中的临时文件";
constexpr char kJournalSuffix[] = ".txt";

std::string JournalPath(DWORD pid) { return Root() + kJournalStem + "." + std::to_string(pid) + kJournalSuffix; }

std::vector<std::string> JournalLines(const std::string& journal) {
  const base::Bytes bytes = os::ReadFileBytes(journal);
  std::vector<std::string> lines;
  std::string line;
  for (const unsigned char b : bytes) {
    if (b == '\r' || b == '\n') {
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
    } else {
      line += static_cast<char>(b);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// The journal holding these lines, or none when there are none.
void WriteJournal(const std::string& journal, const std::vector<std::string>& lines) {
  if (lines.empty()) {
    DeleteFileW(Wide(journal).c_str());
    return;
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  os::WriteFileBytes(journal, text.data(), text.size());
}

// A journal's temporaries of the process that ended, and then the journal.
void RemoveJournaledTemporaries(const std::string& journal, DWORD pid) {
  std::string ours = ".";  // one append at a time: GCC 12 warns falsely on "." + std::string
  ours += std::to_string(pid);
  ours += kTemporarySuffix;
  for (const std::string& path : JournalLines(journal)) {
    // Only a temporary of that process: a journal changed by hand never deletes another file.
    if (path.size() > ours.size() && path.compare(path.size() - ours.size(), ours.size(), ours) == 0)
      DeleteFileW(Wide(path).c_str());
  }
  DeleteFileW(Wide(journal).c_str());
}

// A contact's record and photo are moved into place as a pair. Between the writing of the two temporaries and the two
// moves, the journal of the process lists them (data\保存中的联系人.<process>.txt, the program's text: each temporary, then
// its target, in the order of the moves; then the identity of the record the moves expect, as "<file index> <size>
// <last write>"), so that a write cut short between the moves is completed at the next start. A stored record goes
// last, after the photo: a photo another program holds fails before anything has moved. A new record goes first, to a
// name that must not exist: that move is what finds out whether the record is new, and the record is the one the
// identity names. A journal of the previous version has no identity line, and its temporaries beside their targets.
constexpr char kPairJournalStem[] = "\\data\\保存中的联系人";
constexpr size_t kPairMoves = 2;

struct Move {
  std::string temporary, target;
};

struct PairJournal {
  Move moves[kPairMoves];
  bool recordFirst = false;  // a new record: moves[0] is the record's
  bool identityKnown = false;
  // Record first: the new record, as it is while it takes its place. Record last: the stored one it replaces.
  FileIdentity record;
};

std::string PairJournalPath(DWORD pid) {
  return Root() + kPairJournalStem + "." + std::to_string(pid) + kJournalSuffix;
}

std::string PairJournalText(const PairJournal& journal) {
  std::string text;
  for (const Move& m : journal.moves) text += m.temporary + "\r\n" + m.target + "\r\n";
  if (journal.identityKnown)
    text += std::to_string(journal.record.index) + " " + std::to_string(journal.record.size) + " " +
            std::to_string(journal.record.lastWrite) + "\r\n";
  return text;
}

// Whether target names a file right in folder ("<folder>\<file>").
bool IsFileOf(const std::string& folder, const std::string& target) {
  const std::string prefix = folder + "\\";
  return target.size() > prefix.size() && target.compare(0, prefix.size(), prefix) == 0 &&
         target.find('\\', prefix.size()) == std::string::npos;
}

// "<index> <size> <last write>", decimal; false for anything else.
bool ParseIdentity(const std::string& line, FileIdentity* identity) {
  unsigned long long* parts[3] = {&identity->index, &identity->size, &identity->lastWrite};
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && (at >= line.size() || line[at++] != ' ')) return false;
    const size_t begin = at;
    unsigned long long v = 0;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
      if (v > (~0ull - 9) / 10) return false;
      v = v * 10 + static_cast<unsigned>(line[at] - '0');
    }
    if (at == begin) return false;
    *parts[i] = v;
  }
  return at == line.size();
}

// The journal of process pid; false when it is not one whole journal of that process (its writer ended
// while writing it, or it was changed by hand): then no move was made, and none is.
bool ReadPairJournal(const std::string& path, DWORD pid, PairJournal* journal) {
  const base::Bytes bytes = os::ReadFileBytes(path);
  const std::string text(bytes.begin(), bytes.end());
  // Only a journal whose last line has its line end was written whole.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return false;
  const std::vector<std::string> lines = JournalLines(path);
  if (lines.size() != 2 * kPairMoves && lines.size() != 2 * kPairMoves + 1) return false;
  const std::string recordFolder = Root() + "\\data\\联系人资料", photoFolder = Root() + "\\data\\联系人相片";
  std::string ours = ".";  // one append at a time: GCC 12 warns falsely on "." + std::string
  ours += std::to_string(pid);
  ours += kTemporarySuffix;
  for (size_t i = 0; i < kPairMoves; ++i) {
    Move& m = journal->moves[i];
    m = {lines[2 * i], lines[2 * i + 1]};
    // Only our own temporaries onto files of the data folders: a journal changed by hand moves nothing else.
    if (m.temporary != TemporaryInSavingFolder(m.target, pid) && m.temporary != m.target + ours) return false;
  }
  journal->recordFirst = IsFileOf(recordFolder, journal->moves[0].target);
  const std::string& photoTarget = journal->moves[journal->recordFirst ? 1 : 0].target;
  const std::string& recordTarget = journal->moves[journal->recordFirst ? 0 : 1].target;
  if (!IsFileOf(photoFolder, photoTarget) || !IsFileOf(recordFolder, recordTarget)) return false;
  journal->identityKnown = lines.size() == 2 * kPairMoves + 1;
  if (journal->identityKnown && !ParseIdentity(lines.back(), &journal->record)) return false;
  // A new record is never journaled without the identity that tells it from another copy's.
  return !journal->recordFirst || journal->identityKnown;
}

// Whether the record at path is still the one the journal expects; a record that cannot be asked is not.
bool IsJournaledRecord(const PairJournal& journal, const std::string& path) {
  FileIdentity now;
  unsigned long e = 0;
  return IdentityOfFile(path, &now, &e) && now == journal.record;
}

// Completes the moves of a journal whose writer stopped (or failed) between them, and removes the journal.
// A temporary that is gone was moved already. The second move's temporary left without the first's is never
// the trace of a move: it is deleted and the old pair stays. Nor is a pair completed over a record that
// another write has stored since: the new record's name found taken, or a stored record that is no longer
// the one the journal names; the old pair is then that write's. False with *error when a move fails again:
// the journal and what it still has to move stay.
bool FinishPair(const std::string& path, const PairJournal& journal, unsigned long* error) {
  const Move(&moves)[kPairMoves] = journal.moves;
  bool present[kPairMoves];
  for (size_t i = 0; i < kPairMoves; ++i)
    present[i] = GetFileAttributesW(Wide(moves[i].temporary).c_str()) != INVALID_FILE_ATTRIBUTES;
  const Move& record = moves[journal.recordFirst ? 0 : 1];
  const bool recordPending = present[journal.recordFirst ? 0 : 1];
  bool stale = present[0] && !present[1];
  // The record no longer the one the journal names: the new record replaced since it took its place, or the
  // stored one written since the journal was.
  const bool recordToCheck = journal.recordFirst ? !recordPending && present[1] : recordPending;
  if (!stale && journal.identityKnown && recordToCheck) stale = !IsJournaledRecord(journal, record.target);
  for (size_t i = 0; i < kPairMoves && !stale; ++i) {
    if (!present[i]) continue;
    if (journal.recordFirst && i == 0) {
      if (MoveToNewName(moves[i].temporary, moves[i].target, error)) continue;
      if (*error != ERROR_ALREADY_EXISTS) return false;
      stale = true;  // stored since by another write
    } else if (!MoveIntoPlace(moves[i].temporary, moves[i].target, error)) {
      // Without a photo folder the record goes alone, as WriteContact lets it.
      if (*error != ERROR_PATH_NOT_FOUND || &moves[i] == &record) return false;
      DeleteFileW(Wide(moves[i].temporary).c_str());
    }
  }
  if (stale) {
    for (const Move& m : moves) DeleteFileW(Wide(m.temporary).c_str());
  }
  DeleteFileW(Wide(path).c_str());
  return true;
}

// The contact a journal's record target names ("<name>.ini"), whose write lock its completion takes.
std::string ContactOfRecordTarget(const std::string& target) {
  std::string file = FileNameOfPath(target);
  return file.size() >= 4 && file.compare(file.size() - 4, 4, ".ini") == 0 ? file.substr(0, file.size() - 4) : file;
}

// The journal of this process's write, removed when it goes unless kept for a move still to be made.
class PairJournalFile {
 public:
  PairJournalFile() : path_(PairJournalPath(GetCurrentProcessId())) {}
  ~PairJournalFile() {
    if (written_ && !kept_) DeleteFileW(Wide(path_).c_str());
  }
  PairJournalFile(const PairJournalFile&) = delete;
  PairJournalFile& operator=(const PairJournalFile&) = delete;

  bool Write(const PairJournal& journal, unsigned long* error) {
    const std::string text = PairJournalText(journal);
    written_ = true;  // a part written is removed all the same
    return os::WriteFileBytes(path_, text.data(), text.size(), error);
  }
  void Remove() {
    if (written_) DeleteFileW(Wide(path_).c_str());
    written_ = false;
  }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool written_ = false, kept_ = false;
};

// The contact whose pair this process could not complete: its journal waits for the next write.
std::string& UnfinishedPairName() {
  static std::string name;
  return name;
}

// The unfinished pair of this process completed, under its contact's lock; false with *error when it still
// cannot be (the next write is refused: a new journal would hide the old one).
bool FinishUnfinishedPair(unsigned long* error) {
  std::string& name = UnfinishedPairName();
  if (name.empty()) return true;
  const ContactWriteLock lock(name, {});
  if (!lock.Held()) {
    *error = lock.Error();
    return false;
  }
  const std::string path = PairJournalPath(GetCurrentProcessId());
  PairJournal journal;
  if (!ReadPairJournal(path, GetCurrentProcessId(), &journal)) {
    DeleteFileW(Wide(path).c_str());
  } else if (!FinishPair(path, journal, error)) {
    return false;
  }
  name.clear();
  return true;
}

}  // namespace

std::string ReadContactField(const std::string& name, const ContactField& field) {
  if (!IsUsableName(name)) return {};
  const std::string path = ContactRecordPath(name);
  // A missing record reads empty without a second look-up by the profile reader: under Wine each look-up of
  // a name a folder lacks reads the whole folder.
  bool missing = false;
  const RecordKind kind = KindOfFile(path, &missing);
  return missing || !IsFieldRow(field) ? std::string() : ReadFieldAt(path, field, kind);
}

ContactWrite WriteContact(const std::string& name, std::span<const std::string, 10> values,
                          const base::Bytes& photo, const WhileLocked& whileLocked) {
  ContactWrite done;
  if (!IsUsableName(name)) {
    done.recordError = done.photoError = ERROR_INVALID_NAME;
    return done;
  }
  // Without a "\\?\" prefix the W functions take a path of fewer than MAX_PATH UTF-16 units, as Windows counts
  // them: a longer one would fail part way through the write, so none is begun.
  if (base::Utf16Length(ContactRecordPath(name)) >= MAX_PATH ||
      base::Utf16Length(ContactPhotoPath(name)) >= MAX_PATH) {
    done.recordError = done.photoError = ERROR_FILENAME_EXCED_RANGE;
    return done;
  }
  if (!FinishUnfinishedPair(&done.recordError)) return done;
  const ContactWriteLock lock(name, whileLocked);
  if (!lock.Held()) {  // never written unlocked
    done.recordError = lock.Error();
    return done;
  }
  // The record is taken for new first: built at once with the bytes the ten profile writes would leave.
  // Asking whether it exists would cost a look-up that misses for every new contact; its move to a name that
  // must not exist answers that instead.
  PendingFile record(ContactRecordPath(name));
  unsigned long e = 0;
  if (!CreateInSavingFolder(
          record.Temporary(), [&] { return WriteNewRecord(record.Temporary(), values, &e); }, &e)) {
    done.recordError = e;
    return done;
  }
  // A photo too large is left out, and so is the photo of a contact the record replaces: the files never
  // disagree.
  const bool tooLarge = photo.size() > kMaxPhotoBytes;
  PendingFile photoFile(ContactPhotoPath(name));
  if (!CreateInSavingFolder(
          photoFile.Temporary(), [&] { return PreparePhoto(photoFile, tooLarge ? base::Bytes() : photo, &e); },
          &e)) {
    done.recordError = done.photoError = e;
    return done;
  }
  auto photoStored = [&] {
    photoFile.Keep();
    done.photo = !tooLarge;
    done.photoError = tooLarge ? ERROR_FILE_TOO_LARGE : 0;
  };
  // Without a photo folder there is no photo to disagree with: the record goes alone.
  auto withoutPhotoFolder = [&] { done.photoError = tooLarge ? ERROR_FILE_TOO_LARGE : ERROR_PATH_NOT_FOUND; };
  PairJournalFile journalFile;
  PairJournal journal;
  journal.recordFirst = true;
  journal.moves[0] = {record.Temporary(), record.Target()};
  journal.moves[1] = {photoFile.Temporary(), photoFile.Target()};
  journal.identityKnown = IdentityOfFile(record.Temporary(), &journal.record, &e);
  if (!journal.identityKnown || !journalFile.Write(journal, &e)) {
    done.recordError = done.photoError = e;
    return done;
  }
  if (MoveToNewName(record.Temporary(), record.Target(), &e)) {
    record.Keep();
    done.record = true;
    if (MoveIntoPlace(photoFile.Temporary(), photoFile.Target(), &e)) {
      photoStored();
      return done;
    }
    if (e == ERROR_PATH_NOT_FOUND) {
      withoutPhotoFolder();
      return done;
    }
    // A photo another program holds: the new record goes again, and the old pair stays, a photo alone.
    if (DeleteFileW(Wide(record.Target()).c_str())) {
      done.record = false;
      done.recordError = done.photoError = e;
      return done;
    }
    // The record cannot be had back: the journal and the photo's temporary stay, for the next write or the
    // next start to complete the pair.
    photoFile.Keep();
    journalFile.Keep();
    UnfinishedPairName() = name;
    done.photoError = e;
    return done;
  }
  if (e != ERROR_ALREADY_EXISTS) {
    done.recordError = e;
    return done;
  }
  // The record is stored already: the ten profile writes go to a copy of it, so that lines added by other
  // means stay.
  journalFile.Remove();
  if (!PrepareStoredRecord(record, values, &done.recordError)) return done;
  // A record another program holds fails before the photo moves: the old pair stays.
  journal.recordFirst = false;
  journal.moves[0] = {photoFile.Temporary(), photoFile.Target()};
  journal.moves[1] = {record.Temporary(), record.Target()};
  if (!Replaceable(record.Target(), &journal.record, &journal.identityKnown, &done.recordError)) return done;
  if (!journalFile.Write(journal, &e)) {
    done.recordError = done.photoError = e;
    return done;
  }
  // The photo first: one that another program holds fails before anything has moved.
  if (!MoveIntoPlace(photoFile.Temporary(), photoFile.Target(), &e)) {
    if (e != ERROR_PATH_NOT_FOUND) {
      done.recordError = done.photoError = e;
      return done;
    }
    journalFile.Remove();  // one move is left, made in one step
    if (!MoveIntoPlace(record.Temporary(), record.Target(), &done.recordError)) return done;
    record.Keep();
    done.record = true;
    withoutPhotoFolder();
    return done;
  }
  photoStored();
  if (!MoveIntoPlace(record.Temporary(), record.Target(), &done.recordError)) {
    // The new photo is in place and the old record cannot be had back: the journal and the record's
    // temporary stay, for the next write or the next start to complete the pair.
    record.Keep();
    journalFile.Keep();
    UnfinishedPairName() = name;
    return done;
  }
  record.Keep();
  done.record = true;
  return done;
}

JournaledTemporary::JournaledTemporary(std::string temporaryPath) : temporary_(std::move(temporaryPath)) {
  const std::string journal = JournalPath(GetCurrentProcessId());
  std::vector<std::string> lines = JournalLines(journal);
  lines.push_back(temporary_);
  WriteJournal(journal, lines);
}

JournaledTemporary::~JournaledTemporary() {
  const std::string journal = JournalPath(GetCurrentProcessId());
  std::vector<std::string> lines = JournalLines(journal);
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (*it == temporary_) {
      lines.erase(it);
      break;
    }
  }
  WriteJournal(journal, lines);
}

void RemoveStaleTemporaryFiles() {
  const std::string dataFolder = base::DirectoryOfPath(Root() + kJournalStem);
  // The files of ended processes in folder matching pattern, each with what its file name says it is.
  auto forEachFileOfAnEndedProcess = [](const std::string& folder, const std::string& pattern, const char* suffix,
                                        const auto& handle) {
    WIN32_FIND_DATAW found;
    os::UniqueFind search(FindFirstFileW(Wide(folder + "\\" + pattern).c_str(), &found));
    if (!search) return;
    do {
      DWORD pid = 0;
      const std::string file = base::WideToText(found.cFileName);
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && ProcessOfFileName(file, suffix, &pid) &&
          HasEnded(pid))
        handle(folder + "\\" + file, pid);
    } while (FindNextFileW(search.Get(), &found));
  };
  const std::string exportJournals = FileNameOfPath(kJournalStem) + ".*" + kJournalSuffix;
  forEachFileOfAnEndedProcess(dataFolder, exportJournals, kJournalSuffix, RemoveJournaledTemporaries);
  // A pair cut short between its moves is completed first, under its contact's lock (a copy of the program
  // running now may be writing the same contact); one that still cannot be keeps its temporaries for the
  // start after.
  std::vector<DWORD> unfinished;
  const std::string pairJournals = FileNameOfPath(kPairJournalStem) + ".*" + kJournalSuffix;
  forEachFileOfAnEndedProcess(dataFolder, pairJournals, kJournalSuffix, [&](const std::string& path, DWORD pid) {
    PairJournal journal;
    unsigned long error = 0;
    if (!ReadPairJournal(path, pid, &journal)) {
      DeleteFileW(Wide(path).c_str());  // no move was begun: its temporaries go with the others below
      return;
    }
    const ContactWriteLock lock(ContactOfRecordTarget(journal.moves[journal.recordFirst ? 0 : 1].target), {});
    if (!lock.Held() || !FinishPair(path, journal, &error)) unfinished.push_back(pid);
  });
  // The saving folder, and the data folders, where the previous version left its temporaries.
  for (const std::string& folder : {SavingFolder(), Root() + "\\data\\联系人资料", Root() + "\\data\\联系人相片"}) {
    forEachFileOfAnEndedProcess(folder, std::string("*") + kTemporarySuffix, kTemporarySuffix,
                                [&](const std::string& path, DWORD pid) {
                                  if (std::find(unfinished.begin(), unfinished.end(), pid) == unfinished.end())
                                    DeleteFileW(Wide(path).c_str());
                                });
  }
}

bool ContactExists(const std::string& name) {
  if (!IsUsableName(name)) return false;
  const DWORD attributes = GetFileAttributesW(Wide(ContactRecordPath(name)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

base::Bytes ReadContactPhoto(const std::string& name) {
  if (!IsUsableName(name)) return {};
  return os::ReadFileBytes(ContactPhotoPath(name));
}

Deletion DeleteContactRecord(const std::string& name) {
  Deletion done;
  if (!IsUsableName(name)) return done;
  done.record = DeleteFileW(Wide(ContactRecordPath(name)).c_str()) != FALSE;
  done.photo = DeleteFileW(Wide(ContactPhotoPath(name)).c_str()) != FALSE;  // tried whatever the first gave
  return done;
}

}  // namespace store
