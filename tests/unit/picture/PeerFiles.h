// Reading the peer test files (the corpus) and this folder's reference data, for the decoder tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace picture_test {

inline std::string CorpusDir() { return YSL_CORPUS_DIR; }

inline bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return true;
}

inline bool CorpusPresent() {
  std::vector<unsigned char> b;
  return ReadFile(CorpusDir() + "/README.txt", b);
}

// tests/data/picture: reference tables, raw references, crashers.
inline std::string DataDir() { return YSL_PICTURE_DATA_DIR; }

inline uint64_t Fnv1a64(const unsigned char* p, size_t n) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

}  // namespace picture_test
