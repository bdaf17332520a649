// Reading and writing contact files.
#include "transfer/ContactTransfer.h"

#include <windows.h>

#include <algorithm>
#include <new>

#include "base/Text.h"
#include "interop/Ascii.h"
#include "interop/Charset.h"
#include "interop/Csv.h"
#include "interop/VCard.h"
#include "interop/VCardPieces.h"
#include "os/Files.h"
#include "os/Handle.h"
#include "store/ContactStore.h"
#include "store/RecordText.h"

namespace transfer {

namespace {

// A file larger than this is refused before it is read (10,000 contacts with 20 KB photos take about 280 MB).
constexpr size_t kMaxImportBytes = 400u << 20;
// The texts that Refuse and ReadCsv put into *reason. A stop has none: it empties the string,
// which is how a caller tells it from a failure.
const char kUnreadable[] = "无法读取文件";
// The figure repeats kMaxImportBytes; change the two together.
const char kTooLarge[] = "文件太大（超过 400 MB）";
const char kNoCard[] = "文件中没有名片（不是 vCard 文件）";
const char kTruncated[] = "文件不完整：最后一张名片没有结束";
const char kBinary[] = "不是文本文件";
const char kCsvMalformed[] = "CSV 格式错误：引号没有成对";
const char kCsvNoHeader[] = "CSV 文件的第一行没有可以识别的列名";

// Position i of the store's values becomes field i, and ToStoredTexts goes back by the same index,
// so both sides must keep one order of the ten fields.
interop::Contact ContactFromGbk(const std::array<std::string, 10>& values, base::Bytes photo) {
  interop::Contact c;
  for (size_t i = 0; i < values.size(); ++i) c.fields[i] = interop::GbkToUtf8(values[i]);
  c.photo = std::move(photo);
  return c;
}

// Each comparison adds 0 or 1, so the photo totals count contacts as long as this is called once
// for each card written.
void Count(const interop::CardNotes& notes, ExportResult* result) {
  result->photosDamaged += notes.photo == interop::PhotoOutcome::Damaged;
  result->photosTooLarge += notes.photo == interop::PhotoOutcome::TooLarge;
  result->controlsDropped += notes.controlsDropped;
}

// One read of the record for its ten fields (an export reads many).
interop::Contact StoredContact(const std::string& name) {
  return ContactFromGbk(store::ReadContactFields(name), store::ReadContactPhoto(name));
}

// FILE_SHARE_READ alone keeps others from writing, renaming or deleting the file while the handle
// lives; the opening also fails when someone already has it open for writing. Callers must test
// the result.
os::UniqueFile OpenToRead(const std::string& path) {
  return os::UniqueFile(CreateFileW(base::TextToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

// The name is tried first, so a .vcf or .csv is taken without being opened. Any other file is
// judged by its first 4096 bytes.
bool IsContactFile(const std::string& path) {
  if (interop::EndsWithNoCase(path, ".vcf") || interop::EndsWithNoCase(path, ".csv")) return true;
  const os::UniqueFile file = OpenToRead(path);
  if (!file) return false;
  char head[kCardSniffBytes];
  DWORD got = 0;
  if (!ReadFile(file.Get(), head, sizeof head, &got, nullptr)) return false;
  return BeginsAsVCard(std::string_view(head, got));
}

// Reads one file's contacts; false with the reason when the file cannot be used at all.
uint64_t ContactFileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExW(base::TextToWide(path).c_str(), GetFileExInfoStandard, &a)) return 0;
  // Widened before the shift, which a 32-bit value could not take: high 1 and low 1073741824 make
  // 5 GiB. An empty file gives 0 like one that cannot be asked.
  return (static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

namespace {

enum class ReadResult { Ok, Unreadable, TooLarge, Stopped };


// The size of an open file, checked against what the import takes.
ReadResult CheckSize(HANDLE file, uint64_t* bytes) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) return ReadResult::Unreadable;
  if (static_cast<unsigned long long>(size.QuadPart) > kMaxImportBytes) return ReadResult::TooLarge;
  *bytes = static_cast<uint64_t>(size.QuadPart);
  return ReadResult::Ok;
}

// n bytes from `at`, fewer only at the end of the file.
bool ReadAt(HANDLE file, uint64_t at, char* to, size_t n, size_t* got) {
  *got = 0;
  LARGE_INTEGER where;
  where.QuadPart = static_cast<LONGLONG>(at);
  // The position is set on each call, because the readers share one handle and its single file
  // pointer.
  if (!SetFilePointerEx(file, where, nullptr, FILE_BEGIN)) return false;
  while (*got < n) {
    DWORD read = 0;
    // ReadFile counts in a DWORD, so a long request is cut at 16 MiB: 40 MiB are asked for as 16,
    // 16 and 8.
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(n - *got, 1u << 24));
    if (!ReadFile(file, to + *got, piece, &read, nullptr)) return false;
    // Success with no bytes is the end of the file: the answer stays true and *got tells how much
    // there was.
    if (read == 0) break;
    *got += read;
  }
  return true;
}

// The whole file in pieces, so that a large one shows its progress and can be stopped.
ReadResult ReadWhole(HANDLE file, uint64_t size, const FileReading& reading, std::string* bytes) {
  constexpr DWORD kPiece = 1u << 20;
  const size_t want = static_cast<size_t>(size);
  try {
    // A size within the limit may still find no memory; that is answered as too large instead of
    // letting the exception out.
    bytes->resize(want);
  } catch (const std::bad_alloc&) {
    return ReadResult::TooLarge;
  }
  LARGE_INTEGER start{};
  // ImportFile::Read has already read the head through this handle; without going back, those
  // bytes would be missing.
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return ReadResult::Unreadable;
  size_t got = 0;
  while (got < want) {
    // Reported before each piece, so the first report is 0 done: 2.5 MiB give 0, 1 and 2 MiB here
    // and the full size after the loop. An empty file gets only that last report.
    if (reading.read && !reading.read(got, want)) return ReadResult::Stopped;
    DWORD n = 0;
    const DWORD piece = want - got < kPiece ? static_cast<DWORD>(want - got) : kPiece;
    if (!ReadFile(file, bytes->data() + got, piece, &n, nullptr)) return ReadResult::Unreadable;
    if (n == 0) break;  // the file got shorter: keep what arrived
    got += n;
  }
  bytes->resize(got);
  if (reading.read && !reading.read(got, want)) return ReadResult::Stopped;
  return ReadResult::Ok;
}

// True means nothing is refused and the caller goes on, with *reason left as it was.
bool Refuse(ReadResult r, std::string* reason) {
  switch (r) {
    case ReadResult::Ok: return true;
    case ReadResult::Stopped: reason->clear(); return false;
    case ReadResult::TooLarge: *reason = kTooLarge; return false;
    case ReadResult::Unreadable: *reason = kUnreadable; return false;
  }
  return false;
}

// False with the reason for a vCard file that cannot be used.
bool Refuse(interop::VCardError e, std::string* reason) {
  switch (e) {
    case interop::VCardError::None: return true;
    case interop::VCardError::Cancelled: reason->clear(); return false;
    case interop::VCardError::NoCard: *reason = kNoCard; return false;
    case interop::VCardError::Truncated: *reason = kTruncated; return false;
    case interop::VCardError::Binary: *reason = kBinary; return false;
    case interop::VCardError::Unreadable: *reason = kUnreadable; return false;
  }
  return false;
}

// *contacts and *nameless are touched only once the error is sorted out, so a refused table leaves
// them as they were.
bool ReadCsv(std::string_view bytes, interop::Date today, std::vector<interop::Contact>* contacts, size_t* nameless,
             std::string* reason, const FileReading& reading) {
  interop::CsvContacts r = interop::ReadCsvContacts(bytes, today, reading.keepParsing);
  switch (r.error) {
    case interop::CsvError::None: break;
    case interop::CsvError::Cancelled: reason->clear(); return false;
    case interop::CsvError::Malformed: *reason = kCsvMalformed; return false;
    case interop::CsvError::NoHeader: *reason = kCsvNoHeader; return false;
    case interop::CsvError::Binary: *reason = kBinary; return false;
  }
  *nameless += r.nameless;
  for (interop::Contact& c : r.contacts) contacts->push_back(std::move(c));
  return true;
}

// An open file's bytes for the vCard reader; while `reading` is set, each piece is reported to it first, and a
// false answer stops the reading (stopped).
class FileSource : public interop::vcard::ByteSource {
 public:
  FileSource(HANDLE file, uint64_t size) : file_(file), size_(size) {}
  bool Read(uint64_t at, char* to, size_t n, size_t* got) override {
    if (reading && reading->read && !reading->read(std::min(at, size_), size_)) {
      stopped = true;
      return false;
    }
    return ReadAt(file_, at, to, n, got);
  }
  // Borrowed from the caller of ImportFile::Read, which sets it back to null before taking out the
  // contacts, since TakePhoto goes on using this source later.
  const FileReading* reading = nullptr;
  // The vCard reader gets the same false for a stop and for a failed read; this flag tells them
  // apart.
  bool stopped = false;

 private:
  HANDLE file_;
  uint64_t size_;
};

}  // namespace

bool ReadContactFile(const std::string& path, interop::Date today, std::vector<interop::Contact>* contacts,
                    size_t* nameless, std::string* reason, const FileReading& reading) {
  const os::UniqueFile file(OpenToRead(path));
  if (!file) return Refuse(ReadResult::Unreadable, reason);
  uint64_t size = 0;
  std::string read;
  if (!Refuse(CheckSize(file.Get(), &size), reason) || !Refuse(ReadWhole(file.Get(), size, reading, &read), reason)) {
    return false;
  }
  if (reading.parsing) reading.parsing();
  const std::string_view bytes(read);
  // The content overrules a .csv name, so a vCard called card.csv is read as one. Files of other
  // names go to the vCard reader, whatever they hold.
  if (interop::EndsWithNoCase(path, ".csv") && !BeginsAsVCard(bytes)) {
    return ReadCsv(bytes, today, contacts, nameless, reason, reading);
  }
  interop::VCardContacts r = interop::ReadVCardContacts(bytes, today, reading.keepParsing);
  if (!Refuse(r.error, reason)) return false;
  *nameless += r.nameless;
  for (interop::Contact& c : r.contacts) contacts->push_back(std::move(c));
  return true;
}

// Members are destroyed from the last up, so photos goes before the source it reads, and source
// before the handle it borrows; keep that order. Read does not reset photos, next or failed, so
// each file needs an ImportFile of its own.
struct ImportFile::State {
  os::UniqueFile file;
  uint64_t size = 0;
  interop::Date today{};
  std::unique_ptr<FileSource> source;
  std::vector<bool> hasPhoto;  // by contact, in the order Read gave them
  std::unique_ptr<interop::VCardContactReader> photos;  // the second reading
  size_t next = 0;  // the index of the contact the second reading gives next
  bool failed = false;
};

ImportFile::ImportFile() : state_(std::make_unique<State>()) {}
// Defined here because deleting State needs its full type, which the header does not have.
ImportFile::~ImportFile() = default;

bool ImportFile::Read(const std::string& path, interop::Date today, std::vector<interop::Contact>* contacts,
                      size_t* nameless, std::string* reason, const FileReading& reading) {
  State& s = *state_;
  s.file = OpenToRead(path);
  if (!s.file) return Refuse(ReadResult::Unreadable, reason);
  if (!Refuse(CheckSize(s.file.Get(), &s.size), reason)) return false;
  s.today = today;
  std::string head(static_cast<size_t>(std::min<uint64_t>(s.size, kCardSniffBytes)), '\0');
  size_t got = 0;
  if (!ReadAt(s.file.Get(), 0, head.data(), head.size(), &got)) return Refuse(ReadResult::Unreadable, reason);
  head.resize(got);
  // The head gives the same answer that ReadContactFile gets from the whole file, as BeginsAsVCard
  // looks at no more than kCardSniffBytes.
  if (interop::EndsWithNoCase(path, ".csv") && !BeginsAsVCard(head)) {
    std::string bytes;
    if (!Refuse(ReadWhole(s.file.Get(), s.size, reading, &bytes), reason)) return false;
    if (reading.parsing) reading.parsing();
    std::vector<interop::Contact> read;
    if (!ReadCsv(bytes, today, &read, nameless, reason, reading)) return false;
    // All false, so TakePhoto gives empty photos and does not reach source, which this branch
    // never sets.
    s.hasPhoto.assign(read.size(), false);
    for (interop::Contact& c : read) contacts->push_back(std::move(c));
    return true;
  }
  // The first reading: the parts and whether it is text, shown as the file's reading; then the contacts.
  s.source = std::make_unique<FileSource>(s.file.Get(), s.size);
  s.source->reading = &reading;
  interop::VCardContactReader reader(*s.source, today);
  const interop::VCardError scanned = reader.Scan();
  // Looked at before scanned, since the reader knows only that a read failed, and a stop must
  // leave no reason.
  if (s.source->stopped) return Refuse(ReadResult::Stopped, reason);
  if (!Refuse(scanned, reason)) return false;
  if (reading.read && !reading.read(s.size, s.size)) return Refuse(ReadResult::Stopped, reason);
  // The later reads through this source must not be reported as progress again, and the pointer
  // must not outlive the caller's object.
  s.source->reading = nullptr;
  if (reading.parsing) reading.parsing();
  std::vector<interop::Contact> read;
  std::vector<bool> hasPhoto;
  interop::Contact c;
  while (reader.Next(&c, reading.keepParsing)) {
    // Noted before the swap empties the photo. The place in this list is the index TakePhoto
    // takes, counted within this file even when *contacts already held others.
    hasPhoto.push_back(!c.photo.empty());
    base::Bytes().swap(c.photo);  // its memory too: the photo is taken again when the contact is stored
    read.push_back(std::move(c));
  }
  // Next answers false at the end, on an error and on a stop alike; Result tells which, and the
  // caller's lists are filled only after it.
  if (!Refuse(reader.Result(), reason)) return false;
  *nameless += reader.Nameless();
  s.hasPhoto = std::move(hasPhoto);
  for (interop::Contact& k : read) contacts->push_back(std::move(k));
  return true;
}

bool ImportFile::TakePhoto(size_t index, base::Bytes* photo) {
  State& s = *state_;
  photo->clear();
  // Answered without touching the file: the second reading starts when a photo is really wanted.
  // An index past the end counts as no photo.
  if (index >= s.hasPhoto.size() || !s.hasPhoto[index]) return true;
  if (!s.photos && !s.failed) {
    s.photos = std::make_unique<interop::VCardContactReader>(*s.source, s.today);
    s.failed = s.photos->Scan() != interop::VCardError::None;
  }
  interop::Contact c;
  // Asked for 0 and then 4, it takes contact 0, later makes and drops 1 to 3, keeps 4 and leaves
  // next at 5. An index already passed skips the loop and gets false.
  while (!s.failed && s.next <= index) {
    if (!s.photos->Next(&c)) {
      s.failed = true;
      break;
    }
    if (s.next++ == index) {
      *photo = std::move(c.photo);
      return true;
    }
  }
  return false;
}

// A contact's texts as the store takes them: nothing is lost (base/Text.h).
StoredTexts ToStoredTexts(interop::Contact& c) {
  StoredTexts p;
  for (size_t i = 0; i < p.values.size(); ++i) p.values[i] = interop::Utf8ToGbk(c.fields[i]);
  p.photo = std::move(c.photo);
  return p;
}

ExportResult WriteContactsFile(const std::string& path, ExportFormat format, const std::vector<std::string>& names) {
  ExportResult result;
  const store::JournaledTemporary journaled(os::TemporaryPathBeside(path));  // outlives the temporary
  os::FileReplacement file(path);
  file.Create();
  // A table's header is written even when names is empty; a vCard file has none. Google's form is
  // UTF-8 with its mark, Outlook's GB18030 without one.
  if (format == ExportFormat::GoogleCsv) {
    file.Write("\xEF\xBB\xBF" + interop::WriteCsvHeader(interop::CsvKind::Google));
  } else if (format == ExportFormat::OutlookCsv) {
    file.Write(interop::Utf8ToGb18030(interop::WriteCsvHeader(interop::CsvKind::OutlookChinese)));
  }
  for (const std::string& name : names) {
    if (format == ExportFormat::VCard) {
      interop::CardNotes notes;
      file.Write(interop::WriteVCard(StoredContact(name), &notes));
      Count(notes, &result);
      continue;
    }
    // The photo is not read from the store, as the CSV forms carry none.
    const interop::Contact c = ContactFromGbk(store::ReadContactFields(name), {});
    // Fresh for each contact, so a record adds at most 1 to the total.
    bool dropped = false;
    if (format == ExportFormat::GoogleCsv) {
      file.Write(interop::WriteCsvRecord(interop::CsvKind::Google, c, &dropped));
    } else {
      file.Write(interop::Utf8ToGb18030(interop::WriteCsvRecord(interop::CsvKind::OutlookChinese, c, &dropped)));
    }
    result.controlsDropped += dropped;
  }
  result.written = file.Commit();
  result.error = file.Error();
  return result;
}

// Goes the same way as WriteContactsFile, through a journaled temporary, but for one contact whose
// texts come from the caller and not from the store.
ExportResult WriteCardFile(const std::string& path, const std::array<std::string, 10>& values,
                           const base::Bytes& photo) {
  ExportResult result;
  interop::CardNotes notes;
  const store::JournaledTemporary journaled(os::TemporaryPathBeside(path));  // outlives the temporary
  os::FileReplacement file(path);
  file.Create();
  file.Write(interop::WriteVCard(ContactFromGbk(values, photo), &notes));
  Count(notes, &result);
  result.written = file.Commit();
  result.error = file.Error();
  return result;
}

}  // namespace transfer
