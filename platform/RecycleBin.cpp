// The Recycle Bin through the shell's file operation.
#include "platform/RecycleBin.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/Library.h"

namespace platform {

namespace {
using FileOperation = int(WINAPI*)(LPSHFILEOPSTRUCTA);

FileOperation ShellFileOperation() {
  static const auto fileOperation = SystemFunctionAs<FileOperation>("shell32.dll", "SHFileOperationA");
  return fileOperation;
}

using QueryRecycleBin = HRESULT(WINAPI*)(LPCSTR, LPSHQUERYRBINFO);
}  // namespace

bool RecycleBinTakesFrom(const std::string& path) {
  const bool driveLetter = path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') &&
                           path[1] == ':' && path[2] == '\\';
  if (!driveLetter) return false;  // a \\server\share path
  const std::string root = path.substr(0, 3);
  if (!ShellFileOperation() || GetDriveTypeA(root.c_str()) != DRIVE_FIXED) return false;
  // A Recycle Bin the shell cannot use (switched off, or under Wine a home without a trash folder) makes the
  // shell delete for good: it fails this question.
  static const auto query = SystemFunctionAs<QueryRecycleBin>("shell32.dll", "SHQueryRecycleBinA");
  SHQUERYRBINFO info{};
  info.cbSize = sizeof(info);
  return query && SUCCEEDED(query(root.c_str(), &info));
}

void MoveToRecycleBin(const std::vector<std::string>& paths) {
  const FileOperation fileOperation = ShellFileOperation();
  if (!fileOperation) return;
  for (const std::string& path : paths) {
    const std::string list = path + '\0' + '\0';  // the shell's list of names: each ended by a NUL, then one more
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = list.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    fileOperation(&op);
  }
}

}  // namespace platform
