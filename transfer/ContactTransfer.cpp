// Reading and writing contact files.
#include "transfer/ContactTransfer.h"

#include <windows.h>

#include <new>

#include "interop/Ascii.h"
#include "interop/Charset.h"
#include "interop/Csv.h"
#include "interop/VCard.h"
#include "os/Files.h"
#include "os/Handle.h"
#include "store/ContactStore.h"
#include "store/RecordText.h"

namespace transfer {

namespace {

// A file larger than this is refused before it is read (10,000 contacts with 20 KB photos take about 280 MB).
constexpr size_t kMaxImportBytes = 400u << 20;
const char kUnreadable[] = "无法读取文件";
const char kTooLarge[] = "文件太大（超过 400 MB）";
const char kNoCard[] = "文件中没有名片（不是 vCard 文件）";
const char kTruncated[] = "文件不完整：最后一张名片没有结束";
const char kBinary[] = "不是文本文件";
const char kCsvMalformed[] = "CSV 格式错误：引号没有成对";
const char kCsvNoHeader[] = "CSV 文件的第一行没有可以识别的列名";
const char kListSeparator[] = "、";

interop::Contact ContactFromGbk(const std::array<std::string, 10>& values, base::Bytes photo) {
  interop::Contact c;
  for (size_t i = 0; i < values.size(); ++i) c.fields[i] = interop::GbkToUtf8(values[i]);
  c.photo = std::move(photo);
  return c;
}

void Count(const interop::CardNotes& notes, ExportResult* result) {
  result->photosDamaged += notes.photo == interop::PhotoOutcome::Damaged;
  result->photosTooLarge += notes.photo == interop::PhotoOutcome::TooLarge;
  result->controlsDropped += notes.controlsDropped;
}

// One read of the record for its ten fields (an export reads many).
interop::Contact StoredContact(const std::string& name) {
  return ContactFromGbk(store::ReadContactFields(name), store::ReadContactPhoto(name));
}

}  // namespace

bool IsContactFile(const std::string& path) {
  if (interop::EndsWithNoCase(path, ".vcf") || interop::EndsWithNoCase(path, ".csv")) return true;
  const os::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  char head[kCardSniffBytes];
  DWORD got = 0;
  if (!ReadFile(file.Get(), head, sizeof head, &got, nullptr)) return false;
  return BeginsAsVCard(std::string_view(head, got));
}

// Reads one file's contacts; false with the reason when the file cannot be used at all.
uint64_t ContactFileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return 0;
  return (static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

namespace {

enum class ReadResult { Ok, Unreadable, TooLarge, Stopped };

// The whole file in pieces, so that a large one shows its progress and can be stopped; writers are kept out
// while it is read.
ReadResult ReadInPieces(const std::string& path, const FileReading& reading, std::string* bytes) {
  constexpr DWORD kPiece = 1u << 20;
  const os::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return ReadResult::Unreadable;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0) return ReadResult::Unreadable;
  if (static_cast<unsigned long long>(size.QuadPart) > kMaxImportBytes) return ReadResult::TooLarge;
  const size_t want = static_cast<size_t>(size.QuadPart);
  try {
    bytes->resize(want);
  } catch (const std::bad_alloc&) {
    return ReadResult::TooLarge;
  }
  size_t got = 0;
  while (got < want) {
    if (reading.read && !reading.read(got, want)) return ReadResult::Stopped;
    DWORD n = 0;
    const DWORD piece = want - got < kPiece ? static_cast<DWORD>(want - got) : kPiece;
    if (!ReadFile(file.Get(), bytes->data() + got, piece, &n, nullptr)) return ReadResult::Unreadable;
    if (n == 0) break;  // the file got shorter: keep what arrived
    got += n;
  }
  bytes->resize(got);
  if (reading.read && !reading.read(got, want)) return ReadResult::Stopped;
  return ReadResult::Ok;
}

}  // namespace

bool ReadContactFile(const std::string& path, interop::Date today, std::vector<interop::Contact>* contacts,
                    size_t* nameless, std::string* reason, const FileReading& reading) {
  std::string read;
  switch (ReadInPieces(path, reading, &read)) {
    case ReadResult::Ok: break;
    case ReadResult::Stopped: reason->clear(); return false;
    case ReadResult::TooLarge: *reason = kTooLarge; return false;
    case ReadResult::Unreadable: *reason = kUnreadable; return false;
  }
  if (reading.parsing) reading.parsing();
  const std::string_view bytes(read);
  if (interop::EndsWithNoCase(path, ".csv") && !BeginsAsVCard(bytes)) {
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
  interop::VCardContacts r = interop::ReadVCardContacts(bytes, today, reading.keepParsing);
  switch (r.error) {
    case interop::VCardError::None: break;
    case interop::VCardError::Cancelled: reason->clear(); return false;
    case interop::VCardError::NoCard: *reason = kNoCard; return false;
    case interop::VCardError::Truncated: *reason = kTruncated; return false;
    case interop::VCardError::Binary: *reason = kBinary; return false;
  }
  *nameless += r.nameless;
  for (interop::Contact& c : r.contacts) contacts->push_back(std::move(c));
  return true;
}

// A contact's texts in GBK, with the fields where a character became '?'.
StoredTexts ToStoredTexts(interop::Contact& c) {
  StoredTexts p;
  for (size_t i = 0; i < p.values.size(); ++i) {
    std::string lost;
    p.values[i] = interop::Utf8ToGbk(c.fields[i], &lost);
    if (lost.empty()) continue;
    if (i == 0) p.nameLost = true;
    if (!p.lostFields.empty()) p.lostFields += kListSeparator;
    p.lostFields += store::kContactFields[i].key;
  }
  p.photo = std::move(c.photo);
  return p;
}

ExportResult WriteContactsFile(const std::string& path, ExportFormat format, const std::vector<std::string>& names) {
  ExportResult result;
  const store::JournaledTemporary journaled(os::TemporaryPathBeside(path));  // outlives the temporary
  os::FileReplacement file(path);
  file.Create();
  if (format == ExportFormat::GoogleCsv) {
    file.Write("\xEF\xBB\xBF" + interop::WriteCsvHeader(interop::CsvKind::Google));
  } else if (format == ExportFormat::OutlookCsv) {
    file.Write(interop::Utf8ToGbk(interop::WriteCsvHeader(interop::CsvKind::OutlookChinese)));
  }
  for (const std::string& name : names) {
    if (format == ExportFormat::VCard) {
      interop::CardNotes notes;
      file.Write(interop::WriteVCard(StoredContact(name), &notes));
      Count(notes, &result);
      continue;
    }
    const interop::Contact c = ContactFromGbk(store::ReadContactFields(name), {});
    bool dropped = false;
    if (format == ExportFormat::GoogleCsv) {
      file.Write(interop::WriteCsvRecord(interop::CsvKind::Google, c, &dropped));
    } else {
      file.Write(interop::Utf8ToGbk(interop::WriteCsvRecord(interop::CsvKind::OutlookChinese, c, &dropped)));
    }
    result.controlsDropped += dropped;
  }
  result.written = file.Commit();
  result.error = file.Error();
  return result;
}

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
