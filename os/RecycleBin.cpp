// The Recycle Bin through the shell's file operation, checked against the file system.
#include "os/RecycleBin.h"

#include <windows.h>
#include <shellapi.h>

#include <deque>

#include "base/Text.h"
#include "os/FileErrors.h"
#include "os/Files.h"
#include "os/Handle.h"
#include "os/Library.h"

namespace os {

namespace {
using FileOperation = int(WINAPI*)(LPSHFILEOPSTRUCTW);
using QueryRecycleBin = HRESULT(WINAPI*)(LPCWSTR, LPSHQUERYRBINFO);

const char kNotRecycled[] = "没有能移到回收站：";
const char kReasonSeparator[] = "：";
const char kNoRecycleBin[] = "回收站无法使用";
const char kRefused[] = "回收站无法收下此文件";
const char kCancelled[] = "操作已取消";
const char kOnDisc[] = "文件在光盘上";

FileOperation ShellFileOperation() {
  static const auto fileOperation = SystemFunctionAs<FileOperation>("shell32.dll", "SHFileOperationW");
  return fileOperation;
}

// Every path reaches the system through the W functions: a name with a character GBK lacks is its own file.
std::wstring Wide(const std::string& path) { return base::TextToWide(path); }

bool Exists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// The number of items in the Recycle Bin that takes files from this path; false where there is none.
bool CountRecycled(const std::string& path, long long* items) {
  const bool driveLetter = path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') &&
                           path[1] == ':' && path[2] == '\\';
  if (!driveLetter) return false;  // a \\server\share path
  const std::string root = path.substr(0, 3);
  if (!ShellFileOperation() || GetDriveTypeW(Wide(root).c_str()) != DRIVE_FIXED) return false;
  // A Recycle Bin the shell cannot use (switched off, or under Wine a home without a trash folder) makes the
  // shell delete for good: it fails this question.
  static const auto query = SystemFunctionAs<QueryRecycleBin>("shell32.dll", "SHQueryRecycleBinW");
  SHQUERYRBINFO info{};
  info.cbSize = sizeof(info);
  if (!query || FAILED(query(Wide(root).c_str(), &info))) return false;
  *items = info.i64NumItems;
  return true;
}

// Why the file cannot be moved now: another program holds it without letting it be renamed or deleted
// (the empty text when none does, or when it is not there).
std::string HeldReason(const std::string& path) {
  const DWORD error = DeleteAccessError(path);
  return error == 0 || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? std::string()
                                                                                      : DescribeFileError(error);
}

// The shell's answer for a file that is still there. It is a system error code, or one of the old shell's
// codes (DE_*, listed with SHFileOperation), which reuse the numbers of unrelated system errors and mean
// what the shell says they mean. Where it says nothing useful, the file itself is asked.
std::string DescribeShellResult(int result, const std::string& path) {
  switch (result) {
    case 0x75:  // DE_OPCANCELLED
    case ERROR_CANCELLED:
      return kCancelled;
    case 0x78:  // DE_ACCESSDENIEDSRC
      return DescribeFileError(ERROR_ACCESS_DENIED);
    case 0x79:  // DE_PATHTOODEEP
    case 0x81:  // DE_FILENAMETOOLONG
    case 0xB7:  // DE_ERROR_MAX: MAX_PATH exceeded
      return DescribeFileError(ERROR_FILENAME_EXCED_RANGE);
    case 0x86:  // DE_SRC_IS_CDROM, DE_SRC_IS_DVD, DE_SRC_IS_CDRECORD
    case 0x87:
    case 0x88:
      return kOnDisc;
    case 0x85:     // DE_FILE_TOO_LARGE
    case 0x10000:  // ERRORONDEST: the Recycle Bin's side
    case 0x10074:
      return kRefused;
    case 0:  // success, yet the file is there (Wine, where its trash folder cannot be written)
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case 0x402:  // an unknown error, typically an invalid path
      break;
    default:
      if (result > 0x70 && result < 0x89) break;  // the other DE_* codes: of copying and moving, invalid files
      return DescribeFileError(static_cast<unsigned long>(result));
  }
  const std::string held = HeldReason(path);
  return held.empty() ? kRefused : held;
}

// A second name for a file on its way to the Recycle Bin, beside it and named as the store names its
// temporary files (so that one left by a crash is removed at the next start). It holds the bytes while the
// shell works: the shell deletes a file for good, silently, where the Recycle Bin refuses it (and Wine where
// its trash folder cannot be written), and the file is then put back from here.
class Keeper {
 public:
  explicit Keeper(const std::string& path)
      : path_(path), name_(TemporaryPathBeside(path)) {
    // A read-only file's second name could not be deleted again: such a file goes without one.
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    held_ = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY) &&
            CreateHardLinkW(Wide(name_).c_str(), Wide(path).c_str(), nullptr);
  }
  ~Keeper() {
    if (held_) DeleteFileW(Wide(name_).c_str());
  }
  Keeper(const Keeper&) = delete;
  Keeper& operator=(const Keeper&) = delete;

  bool Held() const { return held_; }
  // Whether the bytes have a name besides the keeper's: none when the shell deleted the file for good, or
  // moved it to a Recycle Bin on another volume by copying it (Wine, with a trash on another file system).
  bool OthersRemain() const {
    const UniqueFile file(CreateFileW(Wide(name_).c_str(), FILE_READ_ATTRIBUTES,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    return file && GetFileInformationByHandle(file.Get(), &info) && info.nNumberOfLinks > 1;
  }
  // The file in its place again. One that the Recycle Bin holds is copied back, so that later writes to it
  // leave the Recycle Bin's copy as it was. One that is nowhere else keeps the keeper's name if it cannot
  // have its own again.
  bool PutBack(bool recycled) {
    if (!held_) return false;
    if (recycled) return CopyFileW(Wide(name_).c_str(), Wide(path_).c_str(), TRUE) != FALSE;
    held_ = false;
    return MoveFileW(Wide(name_).c_str(), Wide(path_).c_str()) != FALSE;
  }

 private:
  std::string path_;
  std::string name_;
  bool held_ = false;
};

// Moves one file; the empty text when it went, else why not. The keeper of a file that went joins the others.
std::string MoveOne(const std::string& path, std::deque<Keeper>& went) {
  long long before = 0;
  const FileOperation fileOperation = ShellFileOperation();
  if (!fileOperation || !CountRecycled(path, &before)) return kNoRecycleBin;
  // A held file is not tried: the shell could not move it, nor could the keeper's name be removed again.
  std::string held = HeldReason(path);
  if (!held.empty()) return held;
  Keeper& keeper = went.emplace_back(path);
  // The shell's list of names: each ended by a NUL, then one more.
  const std::wstring list = Wide(path) + L'\0' + L'\0';
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = list.c_str();
  op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  const int result = fileOperation(&op);
  std::string reason;
  long long after = 0;
  if (Exists(path)) {
    reason = DescribeShellResult(result, path);
  } else if (keeper.Held() && !keeper.OthersRemain() && !(CountRecycled(path, &after) && after > before)) {
    // Deleted for good.
    reason = keeper.PutBack(false) ? DescribeShellResult(result, path) : DescribeFileError(GetLastError());
  }
  if (!reason.empty()) went.pop_back();
  return reason;
}

}  // namespace

bool RecycleBinTakesFrom(const std::string& path) {
  long long items = 0;
  return CountRecycled(path, &items);
}

std::vector<NotRecycled> MoveToRecycleBin(const std::vector<std::string>& paths, RecycleMode mode) {
  if (mode == RecycleMode::AllOrNone) {
    for (const std::string& path : paths) {
      std::string held = HeldReason(path);
      if (!held.empty()) return {{path, std::move(held)}};
    }
  }
  std::vector<NotRecycled> notMoved;
  std::deque<Keeper> went;  // kept to the end: AllOrNone may put them back
  for (const std::string& path : paths) {
    std::string reason = MoveOne(path, went);
    if (reason.empty()) continue;
    notMoved.push_back({path, std::move(reason)});
    if (mode == RecycleMode::AllOrNone) {
      for (Keeper& back : went) back.PutBack(true);
      break;
    }
  }
  return notMoved;
}

std::string NotRecycledMessage(const std::vector<NotRecycled>& files) {
  std::string text;
  for (const NotRecycled& file : files) {
    if (!text.empty()) text += "\r\n";
    text += kNotRecycled + file.path + kReasonSeparator + file.reason;
  }
  return text;
}

}  // namespace os
