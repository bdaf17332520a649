// The record operations: fields through the system's private-profile functions, photos as whole files.
#include "store/ContactStore.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "os/Files.h"
#include "base/GbkText.h"
#include "os/Handle.h"
#include "os/RunDirectory.h"
#include "store/ContactWriteLock.h"
#include "store/RecordBytes.h"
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

// A file written under a temporary name beside its target (os::TemporaryPathBeside), deleted unless it was
// handed on (Keep): moved into place, or left for a journal to move.
class PendingFile {
 public:
  explicit PendingFile(std::string target)
      : target_(std::move(target)), temporary_(os::TemporaryPathBeside(target_)) {}
  ~PendingFile() {
    if (!kept_) DeleteFileA(temporary_.c_str());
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

// Why a target cannot be replaced, from the error its move gave. Replacing needs the target's deletion: a
// target another handle holds says "access denied" as a read-only one does. Held without shared deletion,
// the deletion is refused as a sharing violation; held with it, the deletion alone would go through
// while the replacement still fails, so a target that is not read-only is taken as in use as well.
unsigned long WhyNotReplaced(const std::string& target, unsigned long error) {
  if (error != ERROR_ACCESS_DENIED) return error;
  const DWORD deletion = os::DeleteAccessError(target);
  if (deletion == ERROR_SHARING_VIOLATION) return ERROR_SHARING_VIOLATION;
  const DWORD attributes = GetFileAttributesA(target.c_str());
  if (deletion == 0 && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY))
    return ERROR_SHARING_VIOLATION;
  return error;
}

// Whether nothing else holds the target open, as its replacement needs: opened for deletion and shared with
// no one, which any other handle refuses whatever it shares. A missing target is replaceable.
bool Replaceable(const std::string& target, unsigned long* error) {
  const os::UniqueFile probe(
      CreateFileA(target.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  const DWORD e = probe ? 0 : GetLastError();
  if (e == 0 || e == ERROR_FILE_NOT_FOUND) return true;
  *error = WhyNotReplaced(target, e);
  return false;
}

bool MoveIntoPlace(const std::string& temporary, const std::string& target, unsigned long* error) {
  if (MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  *error = WhyNotReplaced(target, GetLastError());
  return false;
}

// The record's new bytes in its temporary: the ten writes go to a copy, so that lines added by other means
// stay and a failure changes nothing. *existed says whether there was a record to copy.
bool PrepareRecord(const PendingFile& file, std::span<const std::string, 10> values, bool* existed,
                   unsigned long* error) {
  *existed = CopyFileA(file.Target().c_str(), file.Temporary().c_str(), FALSE) != FALSE;
  if (!*existed) {
    const DWORD e = GetLastError();
    DeleteFileA(file.Temporary().c_str());
    // A missing record starts from nothing, built at once with the bytes the profile writes would leave;
    // any other failure stops.
    if (e != ERROR_FILE_NOT_FOUND) {
      *error = e;
      return false;
    }
    return WriteNewRecordFile(file.Temporary(), values, error);
  }
  for (size_t i = 0; i < values.size(); ++i) {
    unsigned long e = 0;
    if (!WriteFieldAt(file.Temporary(), kContactFields[i], values[i], &e)) {
      *error = e ? e : ERROR_WRITE_FAULT;
      return false;
    }
  }
  return true;
}

// The photo's new bytes in its temporary, flushed.
bool PreparePhoto(const PendingFile& file, const base::Bytes& bytes, unsigned long* error) {
  os::UniqueFile out(CreateFileA(file.Temporary().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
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
  if (!FlushFileBuffers(out.Get()) || !CloseHandle(out.Release())) {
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

// A contact's record and photo are moved into place as a pair, in this order: the photo, then the record.
// Between the writing of the two temporaries and the two moves, the journal of the process lists them
// (data\保存中的联系人.<process>.txt, GBK, four lines: each temporary, then its target), so that a write cut
// short between the moves is completed at the next start.
constexpr char kPairJournalStem[] = "\\data\\保存中的联系人";
constexpr size_t kPairMoves = 2;

struct Move {
  std::string temporary, target;
};

std::string PairJournalPath(DWORD pid) {
  return Root() + kPairJournalStem + "." + std::to_string(pid) + kJournalSuffix;
}

std::string PairJournalText(const Move (&moves)[kPairMoves]) {
  std::string text;
  for (const Move& m : moves) text += m.temporary + "\r\n" + m.target + "\r\n";
  return text;
}

// Whether target names a file right in folder ("<folder>\<file>").
bool IsFileOf(const std::string& folder, const std::string& target) {
  const std::string prefix = folder + "\\";
  return target.size() > prefix.size() && target.compare(0, prefix.size(), prefix) == 0 &&
         target.find('\\', prefix.size()) == std::string::npos;
}

// The two moves a journal of process pid lists; false when it is not one whole journal of that process (its
// writer ended while writing it, or it was changed by hand): then no move was made, and none is.
bool ReadPairJournal(const std::string& journal, DWORD pid, Move (&moves)[kPairMoves]) {
  const base::Bytes bytes = os::ReadFileBytes(journal);
  const std::string text(bytes.begin(), bytes.end());
  // Only a journal whose last line has its line end was written whole.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return false;
  const std::vector<std::string> lines = JournalLines(journal);
  if (lines.size() != 2 * kPairMoves) return false;
  const std::string folders[kPairMoves] = {Root() + "\\data\\联系人相片", Root() + "\\data\\联系人资料"};
  for (size_t i = 0; i < kPairMoves; ++i) {
    moves[i] = {lines[2 * i], lines[2 * i + 1]};
    // Only our own temporaries onto files of the data folders: a journal changed by hand moves nothing else.
    if (!IsFileOf(folders[i], moves[i].target) ||
        moves[i].temporary != moves[i].target + "." + std::to_string(pid) + kTemporarySuffix)
      return false;
  }
  return true;
}

// Completes the moves of a journal whose writer stopped (or failed) between them, and removes the journal.
// A temporary that is gone was moved already. The photo's temporary left without the record's is never the
// trace of a move: it is deleted and the old pair stays. False with *error when a move fails again: the
// journal and what it still has to move stay.
bool FinishPair(const std::string& journal, const Move (&moves)[kPairMoves], unsigned long* error) {
  bool present[kPairMoves];
  for (size_t i = 0; i < kPairMoves; ++i)
    present[i] = GetFileAttributesA(moves[i].temporary.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (present[0] && !present[1]) {
    DeleteFileA(moves[0].temporary.c_str());
  } else {
    for (size_t i = 0; i < kPairMoves; ++i) {
      if (present[i] && !MoveIntoPlace(moves[i].temporary, moves[i].target, error)) return false;
    }
  }
  DeleteFileA(journal.c_str());
  return true;
}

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
  const DWORD pid = GetCurrentProcessId();
  Move moves[kPairMoves];
  if (!ReadPairJournal(PairJournalPath(pid), pid, moves)) {
    DeleteFileA(PairJournalPath(pid).c_str());
  } else if (!FinishPair(PairJournalPath(pid), moves, error)) {
    return false;
  }
  name.clear();
  return true;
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
  if (!FinishUnfinishedPair(&done.recordError)) return done;
  const ContactWriteLock lock(name, whileLocked);
  if (!lock.Held()) {  // never written unlocked
    done.recordError = lock.Error();
    return done;
  }
  PendingFile record(ContactRecordPath(name));
  bool replacing = false;
  if (!PrepareRecord(record, values, &replacing, &done.recordError)) return done;
  // A record another program holds fails before the photo moves: the old pair stays.
  if (replacing && !Replaceable(record.Target(), &done.recordError)) return done;
  // A photo too large is left out, and so is the photo of a contact the record replaces: the files never
  // disagree.
  const bool tooLarge = photo.size() > kMaxPhotoBytes;
  PendingFile photoFile(ContactPhotoPath(name));
  unsigned long e = 0;
  if (!PreparePhoto(photoFile, tooLarge ? base::Bytes() : photo, &e)) {
    if (e != ERROR_PATH_NOT_FOUND) {
      done.recordError = done.photoError = e;
      return done;
    }
    // Without a photo folder there is no photo to disagree with: the record goes alone.
    if (!MoveIntoPlace(record.Temporary(), record.Target(), &done.recordError)) return done;
    record.Keep();
    done.record = true;
    done.photoError = tooLarge ? ERROR_FILE_TOO_LARGE : e;
    return done;
  }
  const std::string journal = PairJournalPath(GetCurrentProcessId());
  const std::string text =
      PairJournalText({{photoFile.Temporary(), photoFile.Target()}, {record.Temporary(), record.Target()}});
  if (!os::WriteFileBytes(journal, text.data(), text.size(), &e)) {
    DeleteFileA(journal.c_str());
    done.recordError = done.photoError = e;
    return done;
  }
  // The photo first: one that another program holds fails before anything has moved.
  if (!MoveIntoPlace(photoFile.Temporary(), photoFile.Target(), &e)) {
    DeleteFileA(journal.c_str());
    done.recordError = done.photoError = e;
    return done;
  }
  photoFile.Keep();
  done.photo = !tooLarge;
  done.photoError = tooLarge ? ERROR_FILE_TOO_LARGE : 0;
  if (!MoveIntoPlace(record.Temporary(), record.Target(), &done.recordError)) {
    // The new photo is in place and the old record cannot be had back: the journal and the record's
    // temporary stay, for the next write or the next start to complete the pair.
    record.Keep();
    UnfinishedPairName() = name;
    return done;
  }
  record.Keep();
  DeleteFileA(journal.c_str());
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
  // The journals of ended processes under the data folder, each with what its file name says it is.
  auto forEachJournalOfAnEndedProcess = [&](const char* stem, const auto& handle) {
    WIN32_FIND_DATAA found;
    os::UniqueFind search(FindFirstFileA((Root() + stem + ".*" + kJournalSuffix).c_str(), &found));
    if (!search) return;
    do {
      DWORD pid = 0;
      const std::string file = found.cFileName;
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && ProcessOfFileName(file, kJournalSuffix, &pid) &&
          HasEnded(pid))
        handle(dataFolder + "\\" + file, pid);
    } while (FindNextFileA(search.Get(), &found));
  };
  forEachJournalOfAnEndedProcess(kJournalStem, RemoveJournaledTemporaries);
  // A pair cut short between its moves is completed first; one that still cannot be keeps its temporaries
  // for the start after.
  std::vector<DWORD> unfinished;
  forEachJournalOfAnEndedProcess(kPairJournalStem, [&](const std::string& journal, DWORD pid) {
    Move moves[kPairMoves];
    unsigned long error = 0;
    if (!ReadPairJournal(journal, pid, moves)) {
      DeleteFileA(journal.c_str());  // no move was begun: its temporaries go with the others below
    } else if (!FinishPair(journal, moves, &error)) {
      unfinished.push_back(pid);
    }
  });
  for (const std::string& folder : {Root() + "\\data\\联系人资料", Root() + "\\data\\联系人相片"}) {
    WIN32_FIND_DATAA found;
    os::UniqueFind search(FindFirstFileA((folder + "\\*" + kTemporarySuffix).c_str(), &found));
    if (!search) continue;
    do {
      DWORD pid = 0;
      const std::string file = found.cFileName;
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && ProcessOfFileName(file, kTemporarySuffix, &pid) &&
          HasEnded(pid) && std::find(unfinished.begin(), unfinished.end(), pid) == unfinished.end())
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
