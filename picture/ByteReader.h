// A bounds-checked cursor over outside bytes: every read is checked, and a failed read is sticky.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace picture {

class ByteReader {
 public:
  ByteReader(const unsigned char* data, size_t size) : data_(data), size_(size) {}

  // Little-endian values at `p`, for bytes already known to be there (a header read whole, a checked row).
  static uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
  static uint32_t Le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
  }

  size_t Remaining() const { return ok_ ? size_ - pos_ : 0; }
  bool Ok() const { return ok_; }
  const unsigned char* Here() const { return data_ + pos_; }

  bool Seek(size_t pos) {
    if (!ok_ || pos > size_) return Fail();
    pos_ = pos;
    return true;
  }
  bool Skip(size_t n) {
    if (n > Remaining()) return Fail();
    pos_ += n;
    return true;
  }
  bool Read(void* dst, size_t n) {
    if (n > Remaining()) return Fail();
    if (n) std::memcpy(dst, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  uint8_t U8() {
    if (Remaining() < 1) { Fail(); return 0; }
    return data_[pos_++];
  }
  uint16_t U16le() {
    if (Remaining() < 2) { Fail(); return 0; }
    const uint16_t v = Le16(data_ + pos_);
    pos_ += 2;
    return v;
  }
  uint32_t U32le() {
    if (Remaining() < 4) { Fail(); return 0; }
    const uint32_t v = Le32(data_ + pos_);
    pos_ += 4;
    return v;
  }

 private:
  bool Fail() {
    ok_ = false;
    return false;
  }
  const unsigned char* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// a * b without overflow; false when the product does not fit or exceeds `cap`.
inline bool CheckedMul(size_t a, size_t b, size_t& out, size_t cap = std::numeric_limits<size_t>::max()) {
  if (a != 0 && b > cap / a) return false;
  out = a * b;
  return true;
}

}  // namespace picture
