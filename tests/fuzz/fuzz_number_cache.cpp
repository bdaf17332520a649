// Fuzz target: the numbers cache parser over any bytes, as they come and sealed with a right checksum (so that
// the fuzzer reaches past it into the records). Whatever parses is the one form the writer gives for it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "suggest/NumberCache.h"

namespace {

// The input with its last 8 bytes replaced by the FNV-1a of those before them.
std::string Sealed(std::string_view in) {
  std::string bytes(in.substr(0, in.size() - 8));
  uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(h >> (8 * i)));
  return bytes;
}

void Check(std::string_view bytes) {
  suggest::NumberCache cache;
  if (suggest::ParseNumberCache(bytes, &cache) != suggest::CacheFault::None) {
    if (!cache.folder.empty() || !cache.records.empty()) std::abort();  // a refused file gives nothing
    return;
  }
  const base::Bytes again = suggest::WriteNumberCache(cache);
  if (std::string_view(reinterpret_cast<const char*>(again.data()), again.size()) != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  Check(in);
  if (size >= 8) Check(Sealed(in));
  return 0;
}
