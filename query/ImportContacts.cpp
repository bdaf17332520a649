// Importing contacts from vCard and CSV files: chosen in the open dialog or dropped on the window. Every file
// is read and checked whole before anything is stored; names already stored are never overwritten without the
// user's answer; each contact is stored whole with WriteContact.
#include <windows.h>
#include <commdlg.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/FileDialog.h"
#include "os/FileErrors.h"
#include "base/GbkText.h"
#include "platform/MessageBox.h"
#include "platform/ProgressWindow.h"
#include "platform/QuestionWindow.h"
#include "query/FormatCounts.h"
#include "query/QueryWindow.h"
#include "store/ContactStore.h"
#include "transfer/ContactTransfer.h"

namespace query {

namespace {

const platform::DialogSpec kImportDialog{
    platform::DialogKind::Open, nullptr,
    "联系人文件 (*.vcf;*.csv)|*.vcf;*.csv|vCard 名片 (*.vcf)|*.vcf|CSV 表格 (*.csv)|*.csv",
    nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
};

// From this many contacts on, the import shows its progress.
constexpr size_t kProgressFrom = 50;
constexpr size_t kRefusedShown = 5;
constexpr size_t kLossyShown = 10;

const char kCaption[] = "导入联系人";
const char kNoFile[] = "导入失败！\r\n只能导入 vCard 名片（.vcf）和 CSV 表格（.csv）文件，谢谢！";
const char kFileFailed[] = "以下文件没有导入，其中的联系人都没有保存：";
const char kNothingInFiles[] = "文件中没有联系人。";

const char kLossyQuestion[] =
    "有 %u 位联系人的资料中含有本程序无法保存的文字（GBK 以外的字符）。\r\n"
    "导入时这些字符将变成“?”，其余的字不变。\r\n\r\n仍然导入这些联系人吗？\r\n（选“否”则不导入这些联系人）";
const char kExistingQuestion[] =
    "要导入的 %u 位联系人中，有 %u 位的姓名已在通讯录中（或在导入的文件中重复）。\r\n请选择如何处理这些联系人：";
const char* const kExistingAnswers[] = {"跳过(&S)", "替换(&R)", "都保留(&K)"};
enum ExistingAnswer { kSkip, kReplace, kKeepBoth };
const char kProgressCaption[] = "正在导入联系人";
const char kProgressText[] = "正在保存导入的联系人，请稍候……";

const char kNoName[] = "没有姓名";
const char kNameUnstorable[] = "姓名中有无法保存的字符";
const char kNameUnusable[] = "姓名不能用作文件名";
const char kTooLong[] = "资料太长，无法完整保存";
const char kLossyRefused[] = "含有无法保存的字符";
const char kNotWritten[] = "无法写入：";
// kOtherCopySaving + the contact's name + kOtherCopySavingEnd; Cancel leaves this contact out.
const char kOtherCopySaving[] = "另一个雁书录正在保存联系人“";
const char kOtherCopySavingEnd[] = "”……\r\n请等它保存完后点“重试”；点“取消”则不导入这位联系人，谢谢！";
const char kOtherCopyReason[] = "另一个雁书录正在保存这个联系人";
const char kNameless[] = "（无姓名）";

const char kDone[] = "导入完成！";
const char kCancelled[] = "导入已取消：已保存的联系人保留，其余的没有导入。";
const char kCounts[] = "新增 %u 位，替换 %u 位，跳过 %u 位，拒绝 %u 位。";
const char kPhotosUnrecognised[] = "其中 %u 位联系人的相片无法识别，没有保存。";
const char kRefusedHead[] = "被拒绝的联系人：";
const char kLossyHead[] = "以下联系人中无法保存的字符已变成“?”：";
const char kPhotoFailed[] = "，但相片没有保存：";
const char kMore[] = "……";

struct Pending : transfer::StoredTexts {
  bool stored = false;
  bool photoUnrecognised = false;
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

// The key by which the file system tells names apart: Latin letters in one case (trail bytes left alone).
std::string NameKey(const std::string& name) {
  std::string key = name;
  for (size_t i = 0; i < key.size();) {
    const size_t n = base::GbkCharacterLength(key, i);
    if (n == 1 && key[i] >= 'A' && key[i] <= 'Z') key[i] = static_cast<char>(key[i] - 'A' + 'a');
    i += n;
  }
  return key;
}

// "姓名(2)", "姓名(3)", … : the first that is neither stored nor taken by this import.
std::string SecondName(const std::string& name, const std::set<std::string>& taken) {
  for (unsigned n = 2;; ++n) {
    const std::string candidate = name + "(" + std::to_string(n) + ")";
    if (!taken.count(NameKey(candidate)) && !store::ContactExists(candidate)) return candidate;
  }
}

void ImportContactFiles(platform::Window& window, const std::vector<std::string>& paths) {
  const interop::Date today = Today();
  std::vector<interop::Contact> contacts;
  size_t nameless = 0;
  std::string fileFailures;
  for (const std::string& path : paths) {
    std::string reason;
    if (!transfer::ReadContactFile(path, today, &contacts, &nameless, &reason)) fileFailures += "\r\n" + path + "：" + reason;
  }
  const std::string fileReport = fileFailures.empty() ? std::string() : kFileFailed + fileFailures;
  if (contacts.empty() && nameless == 0) {
    platform::ShowCommandMessage(fileReport.empty() ? std::string(kNothingInFiles) : "导入失败！\r\n" + fileReport);
    return;
  }

  // Convert and check everything before the questions; nothing is written yet.
  std::vector<Refusal> refused(nameless, Refusal{kNameless, kNoName});
  std::vector<Pending> pending;
  pending.reserve(contacts.size());
  size_t lossy = 0;
  for (interop::Contact& c : contacts) {
    Pending p{transfer::ToStoredTexts(c)};
    p.photoUnrecognised = c.photoUnrecognised;
    const std::string& name = p.values[0];
    if (p.nameLost) {
      refused.push_back({name, kNameUnstorable});
    } else if (name.empty()) {
      refused.push_back({kNameless, kNoName});
    } else if (!store::IsUsableName(name)) {
      refused.push_back({name, kNameUnusable});
    } else {
      bool fits = true;
      for (const std::string& v : p.values) fits = fits && store::FitsInRecord(v);
      if (!fits) {
        refused.push_back({name, kTooLong});
      } else {
        lossy += !p.lostFields.empty();
        pending.push_back(std::move(p));
      }
    }
  }
  contacts.clear();
  contacts.shrink_to_fit();

  if (lossy > 0 && !platform::AskCommandQuestion(FormatCounts(kLossyQuestion, static_cast<unsigned>(lossy)))) {
    std::vector<Pending> kept;
    for (Pending& p : pending) {
      if (p.lostFields.empty()) {
        kept.push_back(std::move(p));
      } else {
        refused.push_back({p.values[0], kLossyRefused});
      }
    }
    pending = std::move(kept);
  }

  // Names stored already, or given twice by the files.
  std::vector<bool> existing(pending.size(), false);
  size_t existingCount = 0;
  {
    std::set<std::string> seen;
    for (size_t i = 0; i < pending.size(); ++i) {
      const std::string key = NameKey(pending[i].values[0]);
      existing[i] = !seen.insert(key).second || store::ContactExists(pending[i].values[0]);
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

  unsigned added = 0, replaced = 0, skipped = 0;
  std::string photoFailures;
  bool cancelled = false;
  {
    std::unique_ptr<platform::ProgressWindow> progress;
    if (pending.size() >= kProgressFrom) {
      progress = std::make_unique<platform::ProgressWindow>(window.Handle(), kProgressCaption, kProgressText,
                                                            pending.size());
    }
    std::set<std::string> taken;  // names this import has stored
    for (size_t i = 0; i < pending.size(); ++i) {
      if (progress) {
        progress->Step(i);
        if (progress->Cancelled()) {
          cancelled = true;
          break;
        }
      }
      Pending& p = pending[i];
      bool isReplace = false;
      if (existing[i]) {
        if (answer == kSkip) {
          ++skipped;
          continue;
        }
        if (answer == kKeepBoth) {
          p.values[0] = SecondName(p.values[0], taken);
        } else {
          isReplace = true;
        }
      }
      const std::string& name = p.values[0];
      const store::ContactWrite w = store::WriteContact(name, p.values, p.photo, [&name] {
        return platform::AskCommandRetry(kOtherCopySaving + name + kOtherCopySavingEnd);
      });
      if (!w.record) {
        refused.push_back({name, kNotWritten + (w.recordError == ERROR_CANCELLED
                                                    ? std::string(kOtherCopyReason)
                                                    : os::DescribeFileError(w.recordError))});
        continue;
      }
      taken.insert(NameKey(p.values[0]));
      p.stored = true;
      ++(isReplace ? replaced : added);
      if (!w.photo && photoFailures.empty()) {
        photoFailures = p.values[0] + kPhotoFailed + os::DescribeFileError(w.photoError);
      }
      p.photo.clear();
      p.photo.shrink_to_fit();
    }
  }

  std::string text = cancelled ? kCancelled : kDone;
  text += "\r\n" + FormatCounts(kCounts, added, replaced, skipped, static_cast<unsigned>(refused.size()));
  unsigned photosUnrecognised = 0;
  for (const Pending& p : pending) photosUnrecognised += p.stored && p.photoUnrecognised;
  if (photosUnrecognised > 0) text += "\r\n" + FormatCounts(kPhotosUnrecognised, photosUnrecognised);
  if (!refused.empty()) {
    text += std::string("\r\n\r\n") + kRefusedHead;
    for (size_t i = 0; i < refused.size() && i < kRefusedShown; ++i) {
      text += "\r\n" + refused[i].name + "：" + refused[i].reason;
    }
    if (refused.size() > kRefusedShown) text += std::string("\r\n") + kMore;
  }
  std::string lossyList;
  size_t lossyListed = 0, lossyStored = 0;
  for (const Pending& p : pending) {
    if (p.lostFields.empty() || !p.stored) continue;
    ++lossyStored;
    if (lossyListed++ < kLossyShown) lossyList += "\r\n" + p.values[0] + "（" + p.lostFields + "）";
  }
  if (lossyStored > 0) {
    text += std::string("\r\n\r\n") + kLossyHead + lossyList;
    if (lossyStored > kLossyShown) text += std::string("\r\n") + kMore;
  }
  if (!photoFailures.empty()) text += "\r\n\r\n" + photoFailures;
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
