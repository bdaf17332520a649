// The numbers cache's file format: the numbers (联系电话, 腾讯QQ) of a record folder's records, each with the
// last-write time and size its record had when they were read, so that a start reads one file instead of every
// record. No Win32 here. The file is outside bytes: it is parsed bounds-checked, in one pass, and any fault
// makes it worthless as a whole.
//
// Layout, little-endian:
//   "YSLNUMS\x1A"  u32 version  u32 folder length, folder bytes  u32 count
//   count × { u32 name length, name  u64 last write  u64 size  u32 length, 联系电话  u32 length, 腾讯QQ }
//   u64 FNV-1a of every byte before it
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.h"

namespace suggest {

inline constexpr uint32_t kNumberCacheVersion = 1;

struct CachedNumbers {
  std::string name;  // the record's name exactly as the folder's listing gave it
  uint64_t lastWrite = 0;
  uint64_t size = 0;
  std::string phone, qq;
  bool operator==(const CachedNumbers&) const = default;
};

struct NumberCache {
  std::string folder;  // the record folder's full path: a cache of another folder is no use here
  std::vector<CachedNumbers> records;
  bool operator==(const NumberCache&) const = default;
};

enum class CacheFault {
  None,
  NotACache,      // too short for a header and checksum, or another magic
  OtherVersion,
  BadChecksum,
  PastTheEnd,     // a count or a length reaches beyond the bytes there are
  TrailingBytes,  // bytes between the last record and the checksum
  DuplicateName,
};

// The file's bytes; the records in the order given. Names must be unique, or the file will not parse.
base::Bytes WriteNumberCache(const NumberCache& cache);

// The cache in the bytes, or the first fault found (then *out is left empty).
CacheFault ParseNumberCache(std::string_view bytes, NumberCache* out);

// The record folder's full path as a cache names it: Latin letters upper-cased, as the file system matches
// them, so that a cache is its folder's whatever case the path is written in, and a copy's is told apart.
std::string NumberCacheFolderKey(std::string_view fullPath);

}  // namespace suggest
