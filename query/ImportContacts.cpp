// Importing contacts from vCard and CSV files: chosen in the open dialog or dropped on the window. Every file
// is read and checked whole before anything is stored; names already stored are never overwritten without the
// user's answer; each contact is stored whole with WriteContact. Reading and storing run on a worker thread
// behind the progress window; the questions come between the two, on the window's thread. Photos are not
// kept from the reading: each is read again from its file, which stays open, as its contact is stored.
#include <windows.h>
#include <commdlg.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/GbkText.h"
#include "base/Text.h"
#include "interop/Charset.h"
#include "interop/FieldMapping.h"
#include "platform/FileDialog.h"
#include "os/FileErrors.h"
#include "platform/MessageBox.h"
#include "platform/ProgressWindow.h"
#include "platform/QuestionWindow.h"
#include "query/FormatCounts.h"
#include "query/QueryWindow.h"
#include "store/ContactListing.h"
#include "store/ContactStore.h"
#include "transfer/ContactTransfer.h"

namespace query {

namespace {

const platform::DialogSpec kImportDialog{
    platform::DialogKind::Open, nullptr,
    "联系人文件 (*.vcf;*.csv)|*.vcf;*.csv|vCard 名片 (*.vcf)|*.vcf|CSV 表格 (*.csv)|*.csv",
    nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, "导入联系人",
};

// From this many contacts on, or files of this many bytes, the import shows its progress at once; smaller
// ones show it only once they last (platform::kShowAfterMs).
constexpr size_t kProgressFrom = 50;
constexpr uint64_t kProgressFromBytes = 1u << 20;
constexpr size_t kRefusedShown = 5;
constexpr size_t kListShown = 10;

const char kCaption[] = "导入联系人";
const char kNoFile[] = "导入失败！\r\n只能导入 vCard 名片（.vcf）和 CSV 表格（.csv）文件，谢谢！";
const char kFileFailed[] = "以下文件没有导入，其中的联系人都没有保存：";
const char kNothingInFiles[] = "文件中没有联系人。";

const char kExistingQuestion[] =
    "要导入的 %u 位联系人中，有 %u 位的姓名已在通讯录中（或在导入的文件中重复）。\r\n请选择如何处理这些联系人：";
const char* const kExistingAnswers[] = {"跳过(&S)", "替换(&R)", "都保留(&K)"};
enum ExistingAnswer { kSkip, kReplace, kKeepBoth };
const char kProgressCaption[] = "正在导入联系人";
const char kReadingText[] = "正在读取文件：已读取 %u / %u KB";
const char kParsingText[] = "正在读取文件中的联系人，请稍候……";
const char kSavingText[] = "已保存 %u / %u 位";

const char kNoName[] = "没有姓名";
const char kTooLong[] = "资料太长，无法完整保存";
const char kNotWritten[] = "无法写入：";
const char kPhotoUnreadable[] = "无法再次读取文件中的相片";
// kOtherCopySaving + the contact's name + kOtherCopySavingEnd; Cancel leaves this contact out.
const char kOtherCopySaving[] = "另一个雁书录正在保存联系人“";
const char kOtherCopySavingEnd[] = "”……\r\n请等它保存完后点“重试”；点“取消”则不导入这位联系人，谢谢！";
const char kOtherCopyReason[] = "另一个雁书录正在保存这个联系人";
const char kNameless[] = "（无姓名）";

const char kDone[] = "导入完成！";
const char kCancelled[] = "导入已取消：已保存的联系人保留，其余的没有导入。";
const char kCancelledBeforeSaving[] = "导入已取消：没有保存任何联系人。";
const char kCounts[] = "新增 %u 位，替换 %u 位，跳过 %u 位，拒绝 %u 位。";
const char kPhotosUnrecognised[] = "其中 %u 位联系人的相片无法识别，没有保存。";
const char kPhotosTooLarge[] = "其中 %u 位联系人的相片太大（超过 64 MB），没有保存。";
const char kExtraLines[] = "其中 %u 位联系人有本程序没有对应栏目的资料，已记入“其他”。";
const char kRenamedHead[] = "以下联系人的姓名不能用作文件名，已改名保存（原名记入“其他”）：";
const char kRefusedHead[] = "被拒绝的联系人：";
const char kPhotoFailed[] = "，但相片没有保存：";
const char kMore[] = "……";

static_assert(store::kMaxPhotoBytes == 64u << 20, "the message names the maximum");

struct Pending : transfer::StoredTexts {
  size_t file = 0, card = 0;  // which file gave it, and its place among that file's contacts
  std::string fullName;  // the name the file gave, when it is stored under its nearest usable form
  bool storedAlready = false;  // a record of that name exists (the file system's folding)
  bool stored = false;
  bool photoUnrecognised = false;
  bool photoTooLarge = false;
  bool extraLines = false;
};

struct Refusal {
  std::string name;
  std::string reason;
};

interop::Date Today() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay};
}

// Names as the file system tells them apart: every letter in one case (ＴＯＭ and ｔｏｍ, Ω and ω, А and а
// name one file), by the system's own ordinal comparison without case.
struct FoldedLess {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_LESS_THAN;
  }
};
using NameSet = std::set<std::wstring, FoldedLess>;

// "姓名(2)", "姓名(3)", … : the first that is neither stored (the import's listing of the record folder) nor
// taken by this import. A look-up of each candidate would read the whole folder for every miss.
// A name at the longest a file name holds gives up its last characters to the number.
std::string SecondName(const std::string& name, const NameSet& stored, const NameSet& taken) {
  for (unsigned n = 2;; ++n) {
    std::string number = "(";  // one append at a time: GCC 12 warns falsely on "(" + std::string
    number += std::to_string(n) + ")";
    std::string head = name;
    while (!head.empty() && store::CheckContactName(head + number) == store::NameProblem::TooLong) {
      size_t last = 0;
      for (size_t i = 0; i < head.size(); i += base::TextCharacterLength(head, i)) last = i;
      head.resize(last);
    }
    const std::string candidate = head + number;
    const std::wstring wide = base::TextToWide(candidate);
    if (!taken.count(wide) && !stored.count(wide)) return candidate;
  }
}

unsigned Kilobytes(uint64_t bytes) { return static_cast<unsigned>((bytes + 1023) / 1024); }

// What the reading phase hands to the questions.
struct Gathered {
  std::vector<std::unique_ptr<transfer::ImportFile>> files;  // open until the last photo is taken
  NameSet stored;  // the names stored before the import
  std::vector<Pending> pending;
  std::vector<Refusal> refused;
  std::string fileFailures;
  bool anyContact = false;  // the files gave contacts (refused ones included)
  bool cancelled = false;
};

// Converts and checks one file's contacts; nothing is written.
void CheckContacts(std::vector<interop::Contact>& contacts, size_t nameless, size_t file, Gathered* g) {
  const std::string nameLabel = interop::Utf8ToGbk(interop::kNameLabel);
  g->anyContact = g->anyContact || nameless > 0 || !contacts.empty();
  g->refused.insert(g->refused.end(), nameless, Refusal{kNameless, kNoName});
  for (size_t card = 0; card < contacts.size(); ++card) {
    interop::Contact& c = contacts[card];
    Pending p{transfer::ToStoredTexts(c)};
    p.file = file;
    p.card = card;
    p.photoUnrecognised = c.photoUnrecognised;
    p.extraLines = c.extraLines;
    std::string& name = p.values[0];
    if (store::CheckContactName(name) != store::NameProblem::None) {
      // Stored under the nearest name a file can have; the whole name goes into 其他, on a line at its end.
      p.fullName = name;
      name = store::NearestUsableName(p.fullName);
      if (!name.empty()) {
        std::string& other = p.values[9];
        if (!other.empty()) other += "\r\n";
        other += nameLabel + p.fullName;
      }
    }
    if (name.empty()) {
      g->refused.push_back({kNameless, kNoName});
      continue;
    }
    bool fits = true;
    for (const std::string& v : p.values) fits = fits && store::FitsInRecord(v);
    if (!fits) {
      g->refused.push_back({name, kTooLong});
      continue;
    }
    g->pending.push_back(std::move(p));
  }
  contacts.clear();
}

// The reading phase, on the worker: every file read and checked, and which names are stored already. sizes
// are the files' sizes, by which the bar moves.
void GatherContacts(const std::vector<std::string>& paths, const std::vector<uint64_t>& sizes, interop::Date today,
                    platform::WorkProgress& progress, Gathered* g) {
  uint64_t total = 0;
  for (const uint64_t size : sizes) total += size;
  uint64_t before = 0;
  for (size_t f = 0; f < paths.size(); ++f) {
    const std::string& path = paths[f];
    const transfer::FileReading reading{
        [&](uint64_t done, uint64_t) {
          const uint64_t all = before + done;
          progress.Show(FormatCounts(kReadingText, Kilobytes(all), Kilobytes(total)), static_cast<size_t>(all / 1024),
                        static_cast<size_t>(total / 1024 + 1));
          return !progress.Cancelled();
        },
        [&] { progress.Show(kParsingText, 0, 0); },
        [&] { return !progress.Cancelled(); },
    };
    std::vector<interop::Contact> contacts;
    size_t nameless = 0;
    std::string reason;
    transfer::ImportFile& file = *g->files.emplace_back(std::make_unique<transfer::ImportFile>());
    const bool read = file.Read(path, today, &contacts, &nameless, &reason, reading);
    if (progress.Cancelled()) {
      g->cancelled = true;
      return;
    }
    if (!read) g->fileFailures += "\r\n" + path + "：" + reason;
    before += sizes[f];
    CheckContacts(contacts, nameless, f, g);
  }
  // Which names are stored already, from one listing of the record folder: a look-up of a name that is not
  // there reads the whole folder again, which at 10,000 contacts costs more than the whole listing.
  if (progress.Cancelled()) {
    g->cancelled = true;
    return;
  }
  for (const std::string& name : store::ListContactNames()) g->stored.insert(base::TextToWide(name));
  for (Pending& p : g->pending) p.storedAlready = g->stored.count(base::TextToWide(p.values[0])) > 0;
}

struct Stored {
  unsigned added = 0, replaced = 0, skipped = 0;
  std::vector<Refusal> refused;
  std::string photoFailures;
  bool cancelled = false;
};

// The storing phase, on the worker: each contact whole, in the files' order.
void StoreContacts(Gathered& g, const std::vector<bool>& existing, int answer, platform::WorkProgress& progress,
                   Stored* r) {
  std::vector<Pending>& pending = g.pending;
  size_t toWrite = 0;
  for (size_t i = 0; i < pending.size(); ++i) toWrite += !(existing[i] && answer == kSkip);
  size_t written = 0;
  NameSet taken;  // names this import has stored
  for (size_t i = 0; i < pending.size(); ++i) {
    Pending& p = pending[i];
    bool isReplace = false;
    if (existing[i]) {
      if (answer == kSkip) {
        ++r->skipped;
        continue;
      }
      if (answer == kKeepBoth) {
        p.values[0] = SecondName(p.values[0], g.stored, taken);
      } else {
        isReplace = true;
      }
    }
    progress.Show(FormatCounts(kSavingText, static_cast<unsigned>(written), static_cast<unsigned>(toWrite)), written,
                  toWrite);
    if (progress.Cancelled()) {
      r->cancelled = true;
      break;
    }
    ++written;
    const std::string& name = p.values[0];
    if (!g.files[p.file]->TakePhoto(p.card, &p.photo)) {
      r->refused.push_back({name, kPhotoUnreadable});
      continue;
    }
    const std::function<bool()> askRetry = [&name] {
      return platform::AskCommandRetry(kOtherCopySaving + name + kOtherCopySavingEnd);
    };
    const store::ContactWrite w =
        store::WriteContact(name, p.values, p.photo, [&progress, &askRetry] { return progress.Ask(askRetry); });
    base::Bytes().swap(p.photo);  // one photo in memory at a time, stored or not
    if (!w.record) {
      r->refused.push_back({name, kNotWritten + (w.recordError == ERROR_CANCELLED
                                                     ? std::string(kOtherCopyReason)
                                                     : os::DescribeFileError(w.recordError))});
      continue;
    }
    taken.insert(base::TextToWide(name));
    p.stored = true;
    ++(isReplace ? r->replaced : r->added);
    if (!w.photo && w.photoError == ERROR_FILE_TOO_LARGE) {
      p.photoTooLarge = true;
    } else if (!w.photo && r->photoFailures.empty()) {
      r->photoFailures = name + kPhotoFailed + os::DescribeFileError(w.photoError);
    }
  }
  progress.Show(FormatCounts(kSavingText, static_cast<unsigned>(written), static_cast<unsigned>(toWrite)), written,
                toWrite);
}

// A list of up to kListShown lines under its head, "……" for the rest.
void AppendList(std::string& text, const char* head, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  text += std::string("\r\n\r\n") + head;
  for (size_t i = 0; i < lines.size() && i < kListShown; ++i) text += "\r\n" + lines[i];
  if (lines.size() > kListShown) text += std::string("\r\n") + kMore;
}

void ImportContactFiles(platform::Window& window, const std::vector<std::string>& paths) {
  const interop::Date today = Today();
  std::vector<uint64_t> sizes;
  uint64_t bytes = 0;
  for (const std::string& path : paths) bytes += sizes.emplace_back(transfer::ContactFileSize(path));
  Gathered g;
  platform::RunWithProgress(window.Handle(), kProgressCaption, bytes >= kProgressFromBytes,
                            [&](platform::WorkProgress& progress) { GatherContacts(paths, sizes, today, progress, &g); });
  if (g.cancelled) {
    platform::ShowCommandMessage(kCancelledBeforeSaving);
    return;
  }
  const std::string fileReport = g.fileFailures.empty() ? std::string() : kFileFailed + g.fileFailures;
  if (!g.anyContact) {
    platform::ShowCommandMessage(fileReport.empty() ? std::string(kNothingInFiles) : "导入失败！\r\n" + fileReport);
    return;
  }
  std::vector<Pending>& pending = g.pending;
  std::vector<Refusal>& refused = g.refused;

  // Names stored already, or given twice by the files.
  std::vector<bool> existing(pending.size(), false);
  size_t existingCount = 0;
  {
    NameSet seen;
    for (size_t i = 0; i < pending.size(); ++i) {
      existing[i] = !seen.insert(base::TextToWide(pending[i].values[0])).second || pending[i].storedAlready;
      existingCount += existing[i];
    }
  }
  int answer = kSkip;
  if (existingCount > 0) {
    answer = platform::AskChoice(window.Handle(), kCaption,
                                 FormatCounts(kExistingQuestion, static_cast<unsigned>(pending.size()),
                                              static_cast<unsigned>(existingCount)),
                                 kExistingAnswers);
    if (answer < 0) return;  // closed: nothing is imported
  }

  Stored r;
  const size_t toWrite = pending.size() - (answer == kSkip ? existingCount : 0);
  platform::RunWithProgress(window.Handle(), kProgressCaption, toWrite >= kProgressFrom,
                            [&](platform::WorkProgress& progress) { StoreContacts(g, existing, answer, progress, &r); });
  refused.insert(refused.end(), r.refused.begin(), r.refused.end());

  std::string text = r.cancelled ? kCancelled : kDone;
  text += "\r\n" + FormatCounts(kCounts, r.added, r.replaced, r.skipped, static_cast<unsigned>(refused.size()));
  unsigned photosUnrecognised = 0, photosTooLarge = 0, extraLines = 0;
  for (const Pending& p : pending) {
    photosUnrecognised += p.stored && p.photoUnrecognised;
    photosTooLarge += p.stored && p.photoTooLarge;
    extraLines += p.stored && p.extraLines;
  }
  if (photosUnrecognised > 0) text += "\r\n" + FormatCounts(kPhotosUnrecognised, photosUnrecognised);
  if (photosTooLarge > 0) text += "\r\n" + FormatCounts(kPhotosTooLarge, photosTooLarge);
  if (extraLines > 0) text += "\r\n" + FormatCounts(kExtraLines, extraLines);
  if (!refused.empty()) {
    text += std::string("\r\n\r\n") + kRefusedHead;
    for (size_t i = 0; i < refused.size() && i < kRefusedShown; ++i) {
      text += "\r\n" + refused[i].name + "：" + refused[i].reason;
    }
    if (refused.size() > kRefusedShown) text += std::string("\r\n") + kMore;
  }
  std::vector<std::string> renamed;
  for (const Pending& p : pending) {
    if (!p.stored) continue;
    if (!p.fullName.empty()) renamed.push_back(p.values[0] + "（" + p.fullName + "）");
  }
  AppendList(text, kRenamedHead, renamed);
  if (!r.photoFailures.empty()) text += "\r\n\r\n" + r.photoFailures;
  if (!fileReport.empty()) text += "\r\n\r\n" + fileReport;
  platform::ShowCommandMessage(text);
}

}  // namespace

void ImportContacts(platform::Window& window) {
  platform::FileChoice choice{"", 1};
  if (!platform::ChooseFile(window.Handle(), kImportDialog, &choice)) return;
  ImportContactFiles(window, {choice.path});
}

void ImportDroppedFiles(platform::Window& window, const std::vector<std::string>& files) {
  std::vector<std::string> usable;
  for (const std::string& f : files) {
    if (transfer::IsContactFile(f)) usable.push_back(f);
  }
  if (usable.empty()) {
    platform::ShowCommandMessage(kNoFile);
    return;
  }
  ImportContactFiles(window, usable);
}

}  // namespace query
