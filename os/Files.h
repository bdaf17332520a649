// Whole-file read and write, each opening and closing its file within the call.
#pragma once

#include <cstddef>
#include <string>

#include "base/Bytes.h"
#include "os/Handle.h"

namespace os {

// Reads a whole file: other readers are let in, writers are not. A missing, unopenable or empty file,
// or a failed read, gives empty bytes; a short read gives the bytes that arrived.
base::Bytes ReadFileBytes(const std::string& path);

enum class ReadStatus { Ok, Missing, Unreadable, TooLarge };
struct FileRead {
  ReadStatus status = ReadStatus::Ok;
  base::Bytes bytes;
};
// The same read, refusing files longer than maxBytes before anything is allocated.
FileRead ReadFileBytesLimited(const std::string& path, size_t maxBytes);

// Creates the file or cuts it to zero length (no sharing while open) and writes all bytes.
// True when every byte was written; on false, *error (if given) holds the system's error code.
bool WriteFileBytes(const std::string& path, const void* data, size_t size, unsigned long* error = nullptr);
inline bool WriteFileBytes(const std::string& path, const base::Bytes& bytes, unsigned long* error = nullptr) {
  return WriteFileBytes(path, bytes.data(), bytes.size(), error);
}

// Why the file cannot be renamed or deleted now: the system's error of opening it for deletion with every
// sharing allowed (ERROR_SHARING_VIOLATION: another handle shares no deletion); 0 when it can be.
unsigned long DeleteAccessError(const std::string& path);

// The temporary name beside a file that this process writes under: "<file>.<process id>.tmp". Two copies of
// the program never share one, and one left by a process that ended is known as such.
std::string TemporaryPathBeside(const std::string& path);

// A file replaced whole: what is written goes to a temporary file beside it (TemporaryPathBeside), which takes the file's place in one step when Commit succeeds. On any failure,
// and when dropped uncommitted, the temporary file is deleted and the file stays as it was.
class FileReplacement {
 public:
  explicit FileReplacement(std::string target);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  const std::string& TemporaryPath() const { return temporary_; }
  // Creates the temporary file, empty, for Write. A caller may instead fill TemporaryPath() by other means
  // (a copy of the file, profile writes) and only Commit.
  bool Create();
  // Appends the bytes; a failure is kept for Commit.
  void Write(const void* data, size_t size);
  void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
  // Flushes and closes the temporary file and puts it in the target's place; false with Error() when
  // anything failed. A target another program holds open is reported as in use (the system says "access
  // denied" there, as for a read-only file).
  bool Commit();
  // Records a failure of the caller's own filling: Commit then fails with it.
  void Fail(unsigned long error) {
    if (error_ == 0) error_ = error;
  }
  unsigned long Error() const { return error_; }

 private:
  std::string target_, temporary_;
  UniqueFile file_;
  unsigned long error_ = 0;
  bool committed_ = false;
};

}  // namespace os
