// The numbers cache's format: what is written parses back as it was, and every damaged form is refused whole.
#include "suggest/NumberCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using suggest::CacheFault;
using suggest::NumberCache;

// One record: 张三 (GBK), last written 0x01D2C3B4A5968778, 52 bytes, 联系电话 "139", no 腾讯QQ; folder "C:\d".
const std::string kOneRecord(
    "\x59\x53\x4C\x4E\x55\x4D\x53\x1A\x01\x00\x00\x00\x04\x00\x00\x00\x43\x3A\x5C\x64\x01\x00\x00\x00\x04\x00\x00"
    "\x00\xD5\xC5\xC8\xFD\x78\x87\x96\xA5\xB4\xC3\xD2\x01\x34\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x31\x33"
    "\x39\x00\x00\x00\x00\xCA\x2A\x02\xEB\x39\xC6\xBB\xD7",
    67);

const NumberCache kOne{"C:\\d", {{"\xD5\xC5\xC8\xFD", 0x01D2C3B4A5968778ull, 52, "139", ""}}};

std::string Written(const NumberCache& c) {
  const base::Bytes b = suggest::WriteNumberCache(c);
  return std::string(b.begin(), b.end());
}

CacheFault Parse(std::string_view bytes, NumberCache* out = nullptr) {
  NumberCache ignored;
  return suggest::ParseNumberCache(bytes, out ? out : &ignored);
}

// A hostile file is sealed with a right checksum: the parser must refuse it on its structure alone.
std::string Sealed(std::string bytes) {
  // Whatever the last 8 bytes hold is replaced, so a caller that builds a new body ends it with 8
  // bytes of filler. With fewer than 8 bytes the subtraction would wrap.
  bytes.resize(bytes.size() - 8);
  uint64_t h = 0xcbf29ce484222325ull;
  // FNV-1a of 64 bits over all that precedes the checksum. Where char is signed, a byte such as D5
  // would be sign-extended without the cast and flip the upper 56 bits too.
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(h >> (8 * i)));
  return bytes;
}

// Overwrites four bytes in place, lowest first, so the later offsets stay valid: 2 at offset 8
// gives 02 00 00 00. The four bytes must already exist.
std::string WithU32(std::string bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  return bytes;
}

// Fixed bytes pin the format in both directions; a round trip alone would still pass if writer and
// parser changed in the same way.
TEST(NumberCache, WritesTheDocumentedBytes) {
  EXPECT_EQ(Written(kOne), kOneRecord);
  NumberCache parsed;
  ASSERT_EQ(Parse(kOneRecord, &parsed), CacheFault::None);
  EXPECT_EQ(parsed, kOne);
}

TEST(NumberCache, RoundTrip) {
  // Texts holding a zero byte are given with their length, since a plain literal would end at the
  // first one. The 70000 digits need a length field wider than 16 bits.
  const struct {
    const char* what;
    NumberCache cache;
  } kCases[] = {
      {"no records", {"C:\\data", {}}},
      {"empty folder and texts", {"", {{"", 0, 0, "", ""}}}},
      {"extreme times and sizes", {"x", {{"a", UINT64_MAX, UINT64_MAX, "1", "2"}, {"b", 1, 0, "", "3"}}}},
      {"bytes of every value", {std::string("\0\xFF\x1A", 3), {{std::string("\0\\\x5C\r\n", 5), 7, 8,
                                                                std::string("\xFF\0", 2), "\x81\x5C"}}}},
      {"a long number", {"f", {{"n", 9, 9, std::string(30000, '7'), std::string(70000, '8')}}}},
  };
  for (const auto& c : kCases) {
    NumberCache parsed;
    EXPECT_EQ(Parse(Written(c.cache), &parsed), CacheFault::None) << c.what;
    EXPECT_EQ(parsed, c.cache) << c.what;
  }
  NumberCache many{"D:\\\xC1\xAA\xCF\xB5\xC8\xCB", {}};
  for (int i = 0; i < 10000; ++i) {
    const std::string n = std::to_string(i);
    // The names must differ, as a repeated one is refused. The cast comes before the shift because
    // a 32-bit int cannot be shifted by 40; record 1 gets the time 2^40.
    many.records.push_back({n, uint64_t(i) << 40, uint64_t(i), std::string("139").append(n), ""});
  }
  NumberCache parsed;
  ASSERT_EQ(Parse(Written(many), &parsed), CacheFault::None);
  EXPECT_EQ(parsed, many);
}

TEST(NumberCache, EveryCutIsRefused) {
  // Two records, so that one cut (58 of the 97 bytes) falls just after a complete record.
  const std::string whole = Written({"C:\\d", {{"a", 1, 2, "139", "88"}, {"b", 3, 4, "", "99"}}});
  for (size_t n = 0; n < whole.size(); ++n) {
    NumberCache out;
    EXPECT_NE(Parse(whole.substr(0, n), &out), CacheFault::None) << "cut at " << n;
    EXPECT_TRUE(out.records.empty() && out.folder.empty()) << "cut at " << n;
  }
}

TEST(NumberCache, EveryChangedByteIsRefused) {
  for (size_t i = 0; i < kOneRecord.size(); ++i) {
    // The lowest bit, the highest and all eight: none of the masks is zero, so the byte always
    // changes. The checksum is not recomputed, and one changed byte before it always gives another
    // FNV-1a value, since each step of the hash can be undone.
    for (const unsigned char x : {0x01, 0x80, 0xFF}) {
      std::string bytes = kOneRecord;
      bytes[i] = static_cast<char>(bytes[i] ^ x);
      EXPECT_NE(Parse(bytes), CacheFault::None) << "byte " << i << " ^ " << int(x);
    }
  }
}

TEST(NumberCache, DamagedFormsAreRefused) {
  // Offsets in kOneRecord: version 8, folder length 12, count 20, name length 24, 联系电话 length 48, 腾讯QQ 55.
  const NumberCache two{"C:\\d", {{"a", 1, 2, "", ""}, {"a", 3, 4, "", ""}}};
  // Lengths are held against byte 59, where the checksum starts, not against the file's end at 67:
  // a name of 36 bytes from 28 would end at 64, a phone of 8 from 52 at 60. The folder length
  // 0xFFFFFFF0 added to its start, 16, wraps to 0 in 32 bits, so a plain 32-bit sum would not show
  // it as too long. A count of 0 leaves the record's 35 bytes over.
  const struct {
    const char* what;
    std::string bytes;
    CacheFault fault;
  } kCases[] = {
      {"empty", "", CacheFault::NotACache},
      {"header alone", kOneRecord.substr(0, 12), CacheFault::NotACache},
      {"another magic", "YSLNUMS\x1B" + kOneRecord.substr(8), CacheFault::NotACache},
      {"a record file", Sealed("[\xB8\xF6\xC8\xCB\xD0\xC5\xCF\xA2" "1]\r\n\xD0\xD5\xC3\xFB=a\r\n12345678"),
       CacheFault::NotACache},
      {"version 2", Sealed(WithU32(kOneRecord, 8, 2)), CacheFault::OtherVersion},
      {"version 0", Sealed(WithU32(kOneRecord, 8, 0)), CacheFault::OtherVersion},
      {"checksum off by one bit", kOneRecord.substr(0, 66) + static_cast<char>(kOneRecord[66] ^ 1),
       CacheFault::BadChecksum},
      {"no checksum", kOneRecord.substr(0, 59) + std::string(8, '\0'), CacheFault::BadChecksum},
      {"huge count", Sealed(WithU32(kOneRecord, 20, 0xFFFFFFFF)), CacheFault::PastTheEnd},
      {"one record too many", Sealed(WithU32(kOneRecord, 20, 2)), CacheFault::PastTheEnd},
      {"folder past the end", Sealed(WithU32(kOneRecord, 12, 0xFFFFFFF0)), CacheFault::PastTheEnd},
      {"name past the end", Sealed(WithU32(kOneRecord, 24, 36)), CacheFault::PastTheEnd},
      {"phone past the end", Sealed(WithU32(kOneRecord, 48, 8)), CacheFault::PastTheEnd},
      {"qq past the end", Sealed(WithU32(kOneRecord, 55, 1)), CacheFault::PastTheEnd},
      {"qq reaching into the checksum", Sealed(WithU32(kOneRecord, 55, 0x80000000)), CacheFault::PastTheEnd},
      {"one record too few", Sealed(WithU32(kOneRecord, 20, 0)), CacheFault::TrailingBytes},
      {"bytes after the last record", Sealed(kOneRecord.substr(0, 59) + "x" + std::string(8, '\0')),
       CacheFault::TrailingBytes},
      {"a name twice", Written(two), CacheFault::DuplicateName},
  };
  for (const auto& c : kCases) {
    NumberCache out;
    EXPECT_EQ(Parse(c.bytes, &out), c.fault) << c.what;
    // A refused file leaves nothing behind in the output, even when the fault lies after fields
    // that read well.
    EXPECT_EQ(out, NumberCache{}) << c.what;
  }
}

TEST(NumberCache, OneKeyForOneFolderWhateverItsCase) {
  // The literals are split after \x61 because the hex escape would otherwise take in the letter
  // that follows.
  const struct {
    const char* path;
    const char* key;
  } kCases[] = {
      {"c:\\yanshulu\\data\\x", "C:\\YANSHULU\\DATA\\X"},
      // GBK pairs keep their bytes, a trail byte that reads as 'a' (D5 61) too; a lead byte at the end as well.
      {"d:\\\xC1\xAA\xC0\xF6\xD5\x61" "b", "D:\\\xC1\xAA\xC0\xF6\xD5\x61" "B"},
      {"z\xD5", "Z\xD5"},
  };
  for (const auto& c : kCases) EXPECT_EQ(suggest::NumberCacheFolderKey(c.path), c.key) << c.path;
  EXPECT_EQ(suggest::NumberCacheFolderKey("C:\\Data"), suggest::NumberCacheFolderKey("c:\\dATA"));
  EXPECT_NE(suggest::NumberCacheFolderKey("C:\\A"), suggest::NumberCacheFolderKey("C:\\B"));
}

}  // namespace
