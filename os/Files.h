// Whole-file read and write, each opening and closing its file within the call.
#pragma once

#include <cstddef>
#include <string>

#include "base/Bytes.h"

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

}  // namespace os
