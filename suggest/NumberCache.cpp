// The numbers cache's format: written whole, parsed in one bounds-checked pass.
#include "suggest/NumberCache.h"

#include <cstring>
#include <unordered_set>

namespace suggest {

namespace {

// Spelled as single characters, so sizeof is exactly 8 with no terminating NUL; the writer and the
// parser both rely on that.
constexpr char kMagic[8] = {'Y', 'S', 'L', 'N', 'U', 'M', 'S', '\x1A'};
constexpr size_t kChecksumBytes = 8;
// The least a record takes: five lengths and numbers with nothing in the texts.
constexpr size_t kSmallestRecord = 4 + 8 + 8 + 4 + 4;

// The bytes are taken as unsigned so that one of 0x80 or more is not sign-extended into the hash;
// the multiplication wraps modulo 2^64.
uint64_t Fnv1a(const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

// Shifting fixes the low byte first whatever the host's byte order: Put(out, 0x0102, 4) appends 02
// 01 00 00.
void Put(base::Bytes& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void PutText(base::Bytes& out, const std::string& text) {
  Put(out, text.size(), 4);
  out.insert(out.end(), text.begin(), text.end());
}

// Reads only inside [p, end): each step first checks that what it takes is there.
class Reader {
 public:
  Reader(const unsigned char* p, const unsigned char* end) : p_(p), end_(end) {}
  size_t Left() const { return static_cast<size_t>(end_ - p_); }
  // On failure neither *v nor the position changes.
  bool Number(uint64_t* v, int bytes) {
    if (Left() < static_cast<size_t>(bytes)) return false;
    *v = 0;
    for (int i = 0; i < bytes; ++i) *v |= uint64_t{p_[i]} << (8 * i);
    p_ += bytes;
    return true;
  }
  bool Text(std::string* text) {
    uint64_t n = 0;
    // n is compared with what is left after the length itself; adding it to p_ first could form a
    // pointer past the buffer.
    if (!Number(&n, 4) || n > Left()) return false;
    text->assign(reinterpret_cast<const char*>(p_), static_cast<size_t>(n));
    p_ += n;
    return true;
  }

 private:
  const unsigned char* p_;
  const unsigned char* end_;
};

}  // namespace

base::Bytes WriteNumberCache(const NumberCache& cache) {
  base::Bytes out(kMagic, kMagic + sizeof kMagic);
  Put(out, kNumberCacheVersion, 4);
  PutText(out, cache.folder);
  Put(out, cache.records.size(), 4);
  for (const CachedNumbers& r : cache.records) {
    PutText(out, r.name);
    Put(out, r.lastWrite, 8);
    Put(out, r.size, 8);
    PutText(out, r.phone);
    PutText(out, r.qq);
  }
  // The size is taken before Put appends, so the hash covers everything from the magic to the last
  // record but not itself.
  Put(out, Fnv1a(out.data(), out.size()), 8);
  return out;
}

CacheFault ParseNumberCache(std::string_view bytes, NumberCache* out) {
  *out = {};
  // At least 8 + 4 + 8 = 20 bytes: this keeps body_end inside the buffer and lets the version and
  // checksum reads below go unchecked.
  if (bytes.size() < sizeof kMagic + 4 + kChecksumBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return CacheFault::NotACache;
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* body_end = begin + bytes.size() - kChecksumBytes;
  Reader r(begin + sizeof kMagic, body_end);
  uint64_t version = 0;
  r.Number(&version, 4);
  // Tested before the checksum, so a file of another version is reported as that even if its
  // checksum would not match.
  if (version != kNumberCacheVersion) return CacheFault::OtherVersion;
  uint64_t stored = 0;
  Reader(body_end, begin + bytes.size()).Number(&stored, 8);
  if (stored != Fnv1a(begin, static_cast<size_t>(body_end - begin))) return CacheFault::BadChecksum;

  // Filled locally and moved to *out only at the end, so that every fault leaves *out empty.
  NumberCache cache;
  uint64_t count = 0;
  // Bounding count by the bytes left keeps a false one from reserving huge memory: a record takes
  // at least 28 bytes, so 100 bytes left allow 3 at most.
  if (!r.Text(&cache.folder) || !r.Number(&count, 4) || count > r.Left() / kSmallestRecord)
    return CacheFault::PastTheEnd;
  cache.records.reserve(static_cast<size_t>(count));
  std::unordered_set<std::string_view> names;
  names.reserve(static_cast<size_t>(count));
  for (uint64_t i = 0; i < count; ++i) {
    CachedNumbers n;
    if (!r.Text(&n.name) || !r.Number(&n.lastWrite, 8) || !r.Number(&n.size, 8) || !r.Text(&n.phone) ||
        !r.Text(&n.qq))
      return CacheFault::PastTheEnd;
    cache.records.push_back(std::move(n));
  }
  if (r.Left() != 0) return CacheFault::TrailingBytes;
  // Views into the finished vector: it no longer moves.
  for (const CachedNumbers& n : cache.records) {
    if (!names.insert(n.name).second) return CacheFault::DuplicateName;
  }
  *out = std::move(cache);
  return CacheFault::None;
}

std::string NumberCacheFolderKey(std::string_view fullPath) {
  std::string key(fullPath);
  // Only single bytes: a GBK trail byte can be a Latin letter's code (0x40-0x7E), and stays as it is.
  for (size_t i = 0; i < key.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(key[i]);
    // A lead byte takes the next byte with it: 81 61 stays, though 61 alone is 'a' and becomes
    // 'A'. A lead byte at the very end has no partner and is kept.
    if (c >= 0x81 && c <= 0xFE && i + 1 < key.size()) {
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      key[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return key;
}

}  // namespace suggest
