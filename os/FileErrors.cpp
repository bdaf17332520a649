// Reasons for failed file operations.
#include "os/FileErrors.h"

#include <windows.h>

namespace os {

// Sorts Win32 error codes into a few reasons a user can act on; the codes of one group share a
// text, and a code outside the groups, 0 included, is shown as its number.
std::string DescribeFileError(unsigned long code) {
  switch (code) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return "文件夹不存在";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "文件正被其他程序使用";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return "文件是只读的，或没有写入的权限";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "磁盘已满";
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return "文件路径太长";
    case ERROR_INVALID_NAME:
      return "名字不能用作文件名";
    case ERROR_INVALID_DATA:
      return "内容太长，无法保存";
    // WriteFileBytes and FileReplacement::Write can set this code themselves, for a write that
    // fell short without a system error.
    case ERROR_WRITE_FAULT:
      return "内容没有完整写入";
    default:
      return "系统错误代码：" + std::to_string(code);
  }
}

}  // namespace os
