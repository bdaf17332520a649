// Whole-file read and write with the sharing rules the store and the commands rely on; paths through the W
// functions, so that a name with a character GBK lacks reaches its file.
#include "os/Files.h"

#include <windows.h>

#include <algorithm>
#include <limits>

#include "base/Text.h"
#include "os/Handle.h"

namespace os {

// Reads and writes whole files through Win32 handles in bounded chunks, either straight into the
// target or through a temporary file that then replaces it. A replacement runs Create, Write as
// often as needed, then Commit; its first error is kept, turns later writes into no-ops and makes
// Commit leave the target alone. Reads report a status with the bytes, direct writes a system
// error code.
FileRead ReadFileBytesLimited(const std::string& path, size_t maxBytes) {
  FileRead result;
  if (path.empty()) {
    result.status = ReadStatus::Missing;
    return result;
  }
  UniqueFile file(CreateFileW(base::TextToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD e = GetLastError();
    result.status = (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) ? ReadStatus::Missing
                                                                            : ReadStatus::Unreadable;
    return result;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0) {
    result.status = ReadStatus::Unreadable;
    return result;
  }
  // Compared in 64 bits before the cast below, which cannot cut the value once it is at most
  // maxBytes.
  if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
    result.status = ReadStatus::TooLarge;
    return result;
  }
  const size_t want = static_cast<size_t>(size.QuadPart);
  try {
    result.bytes.resize(want);
  } catch (const std::bad_alloc&) {
    result.bytes.clear();
    result.status = ReadStatus::TooLarge;
    return result;
  }
  size_t got = 0;
  while (got < want) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(want - got, 1u << 24));
    DWORD n = 0;
    if (!ReadFile(file.Get(), result.bytes.data() + got, chunk, &n, nullptr)) {
      result.bytes.clear();
      result.status = ReadStatus::Unreadable;
      return result;
    }
    if (n == 0) break;  // the file got shorter: keep what arrived
    got += n;
  }
  // Drops the unfilled tail after a short read; the status stays Ok.
  result.bytes.resize(got);
  return result;
}

base::Bytes ReadFileBytes(const std::string& path) {
  // A 32-bit process cannot hold more than this in one piece anyway.
  return ReadFileBytesLimited(path, static_cast<size_t>(std::numeric_limits<int>::max())).bytes;
}

std::string TemporaryPathBeside(const std::string& path) {
  return path + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
}

// target_ is declared before temporary_ and so initialised first; the temporary name is built from
// the member because the parameter has been moved from by then.
FileReplacement::FileReplacement(std::string target)
    : target_(std::move(target)), temporary_(TemporaryPathBeside(target_)) {}

FileReplacement::~FileReplacement() {
  // The handle from Create shares nothing, so it must be closed before the file can be deleted.
  file_.Reset();
  if (!committed_) DeleteFileW(base::TextToWide(temporary_).c_str());
}

bool FileReplacement::Create() {
  file_.Reset(CreateFileW(base::TextToWide(temporary_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file_) Fail(GetLastError());
  return static_cast<bool>(file_);
}

void FileReplacement::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  size_t at = 0;
  while (error_ == 0 && at < size) {
    if (!file_) {
      Fail(ERROR_INVALID_HANDLE);
      break;
    }
    const DWORD chunk = size - at > (1u << 20) ? (1u << 20) : static_cast<DWORD>(size - at);
    DWORD written = 0;
    if (!WriteFile(file_.Get(), bytes + at, chunk, &written, nullptr) || written != chunk) {
      // A short write may come without an error code, and Fail(0) would record nothing and let
      // Commit go on; hence ERROR_WRITE_FAULT.
      Fail(GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
    }
    at += written;
  }
}

unsigned long DeleteAccessError(const std::string& path) {
  // Asks for DELETE access but deletes nothing; a handle elsewhere opened without
  // FILE_SHARE_DELETE makes this open fail.
  const UniqueFile probe(CreateFileW(base::TextToWide(path).c_str(), DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  return probe ? 0 : GetLastError();
}

bool FileReplacement::Commit() {
  // The order matters: flushing needs the open handle, the move needs it closed. When the caller
  // filled the temporary file by other means there is no handle, and flushing is skipped.
  if (file_ && error_ == 0 && !FlushFileBuffers(file_.Get())) Fail(GetLastError());
  file_.Reset();
  if (error_ == 0 &&
      !MoveFileExW(base::TextToWide(temporary_).c_str(), base::TextToWide(target_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Read before DeleteAccessError runs, as its own calls can change the last error.
    DWORD e = GetLastError();
    // Replacing needs deletion: a target another handle holds without sharing it says "access denied".
    if (e == ERROR_ACCESS_DENIED && DeleteAccessError(target_) == ERROR_SHARING_VIOLATION) {
      e = ERROR_SHARING_VIOLATION;
    }
    Fail(e);
  }
  committed_ = error_ == 0;
  return committed_;
}

bool WriteFileBytes(const std::string& path, const void* data, size_t size, unsigned long* error) {
  auto fail = [&](DWORD e) {
    if (error) *error = e;
    return false;
  };
  if (path.empty()) return fail(ERROR_INVALID_NAME);
  // CREATE_ALWAYS empties an existing file at once, so after a later failure it holds only what
  // was written so far; FileReplacement keeps the old content instead.
  UniqueFile file(CreateFileW(base::TextToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return fail(GetLastError());
  const auto* p = static_cast<const unsigned char*>(data);
  size_t done = 0;
  while (done < size) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 24));
    DWORD n = 0;
    if (!WriteFile(file.Get(), p + done, chunk, &n, nullptr)) return fail(GetLastError());
    // Success with zero bytes would keep the loop from ending; a partial count is simply continued
    // from done.
    if (n == 0) return fail(ERROR_WRITE_FAULT);
    done += n;
  }
  // Release takes the handle from its owner, so it is not closed twice and a failing close can be
  // reported.
  if (!CloseHandle(file.Release())) return fail(GetLastError());
  if (error) *error = 0;
  return true;
}

}  // namespace os
