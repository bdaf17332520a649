// GB18030 of our own: two-byte codes through the made tables, four-byte codes of the BMP through their runs,
// the supplementary planes linear from 90308130.
#include "base/Gb18030.h"

#include <algorithm>
#include <cstdint>

#include "base/Gb18030Table.h"
#include "base/GbkText.h"

namespace base {

namespace {

using gb18030::FourByteRange;

constexpr char32_t kEuro = 0x20AC;
constexpr uint32_t kBmpCodes = 39420;            // 81308130..8431A439
constexpr uint32_t kSupplementaryFirst = kFirstSupplementaryIndex;  // 90308130
// U+10000 to U+10FFFF, sixteen planes of 65536 characters.
constexpr uint32_t kSupplementaryCodes = 0x100000;

bool IsLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool IsDigit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

// Maps a code's linear index back to its character. The indexes between the BMP codes and
// 90308130, and those past U+10FFFF, stand for no character and give U+FFFD.
char32_t FourByteCodePoint(uint32_t linear) {
  if (linear < kBmpCodes) {
    const FourByteRange* end = gb18030::kFourByteBmp + gb18030::kFourByteBmpSize;
    // The last run starting at or before the index. Stepping back by one needs the table sorted by
    // index with its first run at 0.
    const FourByteRange* r =
        std::upper_bound(gb18030::kFourByteBmp, end, linear,
                         [](uint32_t l, const FourByteRange& range) { return l < range.linear; }) - 1;
    return r->codePoint + (linear - r->linear);
  }
  if (linear >= kSupplementaryFirst && linear - kSupplementaryFirst < kSupplementaryCodes) {
    return 0x10000 + (linear - kSupplementaryFirst);
  }
  return U'\uFFFD';
}

// Writes the index as mixed-radix digits, last byte first: the second and fourth bytes have 10
// values, the third 126. U+1F600 has index 189000 + 62976 = 251976, which gives 94 39 FC 36.
void AppendFourByte(std::string& out, uint32_t linear) {
  char code[4];
  code[3] = static_cast<char>(0x30 + linear % 10);
  linear /= 10;
  code[2] = static_cast<char>(0x81 + linear % 126);
  linear /= 126;
  code[1] = static_cast<char>(0x30 + linear % 10);
  code[0] = static_cast<char>(0x81 + linear / 10);
  out.append(code, 4);
}

// The run of four-byte codes of the BMP that holds c, or nullptr: the runs' codes follow on without a gap, so
// each run ends where the next begins.
const FourByteRange* FourByteRunOf(char32_t c) {
  const FourByteRange* end = gb18030::kFourByteBmp + gb18030::kFourByteBmpSize;
  const FourByteRange* r = std::upper_bound(gb18030::kFourByteBmp, end, c, [](char32_t v, const FourByteRange& range) {
    return v < range.codePoint;
  });
  if (r == gb18030::kFourByteBmp) return nullptr;
  // Here r is still the run after the candidate, so the length is the distance between the two
  // starts; the last run ends at kBmpCodes.
  const uint32_t runCodes = r == end ? kBmpCodes - (r - 1)->linear : r->linear - (r - 1)->linear;
  --r;
  // Past the run's end, c lies in a gap between runs, so they have no code for it.
  return c - r->codePoint < runCodes ? r : nullptr;
}

}  // namespace

char32_t FourByteTextCharacter(std::string_view text, size_t i) {
  const uint32_t linear = FourByteIndex(text, i);
  // Searched before the standard mapping, so an own entry wins. The table is sorted by character,
  // as AppendFourByteText needs, so a search by index has to walk it.
  for (size_t k = 0; k < gb18030::kOwnFourByteSize; ++k) {
    if (gb18030::kOwnFourByte[k].linear == linear) return gb18030::kOwnFourByte[k].codePoint;
  }
  return FourByteCodePoint(linear);
}

void AppendFourByteText(std::string& out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = U'\uFFFD';
  if (c >= 0x10000) {
    AppendFourByte(out, kSupplementaryFirst + (c - 0x10000));
    return;
  }
  if (const FourByteRange* r = FourByteRunOf(c)) {
    AppendFourByte(out, r->linear + (c - r->codePoint));
    return;
  }
  const FourByteRange* end = gb18030::kOwnFourByte + gb18030::kOwnFourByteSize;
  const FourByteRange* own = std::lower_bound(gb18030::kOwnFourByte, end, c,
                                              [](const FourByteRange& x, char32_t v) { return x.codePoint < v; });
  if (own != end && own->codePoint == c) {
    AppendFourByte(out, own->linear);
    return;
  }
  // The recursion ends only because U+FFFD has a four-byte code itself, 8431A437.
  AppendFourByteText(out, U'\uFFFD');  // a character 936 holds: the caller writes it in two bytes
}

// Needs i below bytes.size(), as the first byte is read unchecked. The length is at least 1 even
// on bad input, so a decoding loop moves on.
char32_t DecodeGb18030(std::string_view bytes, size_t i, size_t* length) {
  const size_t left = bytes.size() - i;
  const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
  *length = 1;
  const unsigned char lead = at(0);
  if (lead < 0x80) return lead;
  if (lead == 0x80) return kEuro;
  if (!IsLead(lead)) return U'\uFFFD';
  if (left < 2) return U'\uFFFD';
  const unsigned char second = at(1);
  if (second >= 0x40 && second <= 0xFE && second != 0x7F) {
    *length = 2;
    // Each lead byte has 190 cells, 40 to FE without 7F, hence the one taken off above 7F. D6 D0
    // is cell 85 * 190 + 144 - 1 = 16293.
    return gb18030::kTwoByte[(lead - 0x81) * 190 + (second - 0x40) - (second > 0x7F)];
  }
  if (!IsDigit(second)) return U'\uFFFD';
  if (left < 3 || (IsLead(at(2)) && left < 4)) {
    *length = left;  // cut by the end: one replacement for the rest
    return U'\uFFFD';
  }
  // The check above ensures a fourth byte whenever the third is a lead. A malformed code uses up
  // one byte, and the next is decoded afresh.
  if (!IsLead(at(2)) || !IsDigit(at(3))) return U'\uFFFD';
  *length = 4;
  // The reverse of AppendFourByte: 84 31 A4 37 gives ((3 * 10 + 1) * 126 + 35) * 10 + 7 = 39417.
  const uint32_t linear = (((lead - 0x81u) * 10 + (second - 0x30u)) * 126 + (at(2) - 0x81u)) * 10 + (at(3) - 0x30u);
  return FourByteCodePoint(linear);
}

void AppendGb18030(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  if (c == kEuro) {  // as code page 936 writes it, so GBK text keeps its bytes
    out += '\x80';
    return;
  }
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = U'\uFFFD';
  const gb18030::Encoding* end = gb18030::kTwoByteByCodePoint + gb18030::kTwoByteByCodePointSize;
  // The binary search needs this table sorted by character.
  const gb18030::Encoding* e = std::lower_bound(
      gb18030::kTwoByteByCodePoint, end, c, [](const gb18030::Encoding& x, char32_t v) { return x.codePoint < v; });
  if (e != end && e->codePoint == c) {
    out += static_cast<char>(e->code >> 8);
    out += static_cast<char>(e->code & 0xFF);
    return;
  }
  if (c >= 0x10000) {
    AppendFourByte(out, kSupplementaryFirst + (c - 0x10000));
    return;
  }
  const FourByteRange* rangesEnd = gb18030::kFourByteBmp + gb18030::kFourByteBmpSize;
  // No check of the run's end, unlike FourByteRunOf: a BMP character missing from the two-byte
  // table must lie in a run, so the two tables have to complement each other.
  const FourByteRange* r =
      std::upper_bound(gb18030::kFourByteBmp, rangesEnd, c,
                       [](char32_t v, const FourByteRange& range) { return v < range.codePoint; }) - 1;
  AppendFourByte(out, r->linear + (c - r->codePoint));
}

}  // namespace base
