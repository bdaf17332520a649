// Where the numbers cache of the record folder is kept between runs, and its reading and writing.
#pragma once

#include <string>

#include "suggest/NumberCache.h"

namespace query {

// The record folder's key (its full path, folded) and its cache file, data\号码缓存.dat beside the record
// folder. An empty path when the folder's full path cannot be had: the program then runs without a cache.
struct NumberCacheFile {
  std::string key;
  std::wstring path;
};
NumberCacheFile NumberCacheFileOf();

// The cache kept for that folder. Nothing when there is none, or it is damaged, of another folder or larger
// than any cache of ours: it is then rebuilt from the records.
suggest::NumberCache LoadNumberCache(const NumberCacheFile& file);

// Written to a temporary beside it, then moved into place: a reader sees the old cache or the new one. False
// when it could not be written; the cache is no one's data, so the caller just goes on without it.
bool StoreNumberCache(const NumberCacheFile& file, const suggest::NumberCache& cache);

}  // namespace query
