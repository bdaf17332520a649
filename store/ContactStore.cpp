// The record operations: fields through the system's private-profile functions, photos as whole files.
#include "store/ContactStore.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <vector>

#include "os/Files.h"
#include "base/GbkText.h"
#include "os/Handle.h"
#include "os/RunDirectory.h"
#include "store/ContactWriteLock.h"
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

constexpr DWORD kFirstReadBuffer = 10240;
constexpr char kTemporarySuffix[] = ".tmp";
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
  for (size_t i = 0; i < stored.size(); i += base::GbkCharacterLength(stored, i)) ++units;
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

namespace {

std::string ReadFieldAt(const std::string& path, const ContactField& field);

// One field written into the record file at path, and read back.
bool WriteFieldAt(const std::string& path, const ContactField& field, const std::string& value,
                  unsigned long* error) {
  auto fail = [&](DWORD e) {
    if (error) *error = e;
    return false;
  };
  if (!IsFieldRow(field)) return fail(ERROR_INVALID_PARAMETER);  // a null key would delete the section
  // Always a text, never NULL: an empty value keeps its "key=" line.
  const std::string stored = EncodeProfileValue(value);
  // A value too long for the profile writer is never handed to it: the writer would drop, wrap or cut it,
  // or crash, and still report success.
  if (value.size() > kMaxFieldBytes || !StoredFormFits(stored)) return fail(ERROR_INVALID_DATA);
  if (!WritePrivateProfileStringA(field.section, field.key, stored.c_str(), path.c_str()))
    return fail(GetLastError());
  // The writer's success says nothing about what the file holds now: read the value back.
  if (ReadFieldAt(path, field) != value) return fail(ERROR_WRITE_FAULT);
  if (error) *error = 0;
  return true;
}

std::string ReadFieldAt(const std::string& path, const ContactField& field) {
  if (!IsFieldRow(field)) return {};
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
  best.resize(base::WholeCharacterLength(best));
  return DecodeProfileValue(best);
}

bool Replaced(os::FileReplacement& file, unsigned long* error) {
  if (file.Commit()) return true;
  if (error) *error = file.Error();
  return false;
}

bool WriteRecordWhole(const std::string& name, std::span<const std::string, 10> values, unsigned long* error) {
  const std::string path = ContactRecordPath(name);
  os::FileReplacement file(path);
  // The ten writes go to a copy, so that lines added by other means stay and a failure changes nothing.
  if (!CopyFileA(path.c_str(), file.TemporaryPath().c_str(), FALSE)) {
    const DWORD e = GetLastError();
    DeleteFileA(file.TemporaryPath().c_str());
    if (e != ERROR_FILE_NOT_FOUND) file.Fail(e);  // a missing record starts from nothing; any other failure stops
  }
  for (size_t i = 0; i < values.size() && file.Error() == 0; ++i) {
    unsigned long e = 0;
    if (!WriteFieldAt(file.TemporaryPath(), kContactFields[i], values[i], &e)) file.Fail(e ? e : ERROR_WRITE_FAULT);
  }
  return Replaced(file, error);
}

bool WritePhotoWhole(const std::string& name, const base::Bytes& bytes, unsigned long* error) {
  os::FileReplacement file(ContactPhotoPath(name));
  if (file.Create()) file.Write(bytes.data(), bytes.size());
  return Replaced(file, error);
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

bool IsTemporaryOfAnEndedProcess(const std::string& fileName) {
  DWORD pid = 0;
  return ProcessOfFileName(fileName, kTemporarySuffix, &pid) && HasEnded(pid);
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
    DeleteFileA(journal.c_str());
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
      DeleteFileA(path.c_str());
  }
  DeleteFileA(journal.c_str());
}

}  // namespace

std::string ReadContactField(const std::string& name, const ContactField& field) {
  if (!IsUsableName(name)) return {};
  return ReadFieldAt(ContactRecordPath(name), field);
}

ContactWrite WriteContact(const std::string& name, std::span<const std::string, 10> values,
                          const base::Bytes& photo, const WhileLocked& whileLocked) {
  ContactWrite done;
  if (!IsUsableName(name)) {
    done.recordError = done.photoError = ERROR_INVALID_NAME;
    return done;
  }
  const ContactWriteLock lock(name, whileLocked);
  if (!lock.Held()) {  // never written unlocked
    done.recordError = lock.Error();
    return done;
  }
  done.record = WriteRecordWhole(name, values, &done.recordError);
  // A record that was not stored keeps its old photo.
  if (!done.record) return done;
  if (photo.size() > kMaxPhotoBytes) {
    // Left out, and so is the photo of a contact the record replaced: the files never disagree.
    WritePhotoWhole(name, {}, nullptr);
    done.photoError = ERROR_FILE_TOO_LARGE;
    return done;
  }
  done.photo = WritePhotoWhole(name, photo, &done.photoError);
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
  {
    const std::string dataFolder = base::DirectoryOfPath(Root() + kJournalStem);
    WIN32_FIND_DATAA found;
    os::UniqueFind search(FindFirstFileA((Root() + kJournalStem + ".*" + kJournalSuffix).c_str(), &found));
    if (search) {
      do {
        DWORD pid = 0;
        const std::string file = found.cFileName;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && ProcessOfFileName(file, kJournalSuffix, &pid) &&
            HasEnded(pid))
          RemoveJournaledTemporaries(dataFolder + "\\" + file, pid);
      } while (FindNextFileA(search.Get(), &found));
    }
  }
  for (const std::string& folder : {Root() + "\\data\\联系人资料", Root() + "\\data\\联系人相片"}) {
    WIN32_FIND_DATAA found;
    os::UniqueFind search(FindFirstFileA((folder + "\\*" + kTemporarySuffix).c_str(), &found));
    if (!search) continue;
    do {
      const std::string file = found.cFileName;
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsTemporaryOfAnEndedProcess(file))
        DeleteFileA((folder + "\\" + file).c_str());
    } while (FindNextFileA(search.Get(), &found));
  }
}

bool ContactExists(const std::string& name) {
  if (!IsUsableName(name)) return false;
  const DWORD attributes = GetFileAttributesA(ContactRecordPath(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

base::Bytes ReadContactPhoto(const std::string& name) {
  if (!IsUsableName(name)) return {};
  return os::ReadFileBytes(ContactPhotoPath(name));
}

Deletion DeleteContactRecord(const std::string& name) {
  Deletion done;
  if (!IsUsableName(name)) return done;
  done.record = DeleteFileA(ContactRecordPath(name).c_str()) != FALSE;
  done.photo = DeleteFileA(ContactPhotoPath(name).c_str()) != FALSE;  // tried whatever the first gave
  return done;
}

}  // namespace store
