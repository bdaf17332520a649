// Parsing of ".SHE" skin files: every size checked against the bytes given before it is read.
#include "skin/SkinFormat.h"

namespace skin {

namespace {

// Inclusive bounds for one metric byte: ParseSkin accepts a value equal to either end.
struct Range {
  uint8_t min, max;
};
// ParseSkin pairs row i with the i-th metric byte, so the rows must keep the order of the metrics
// in the file. A metric added without its row would get {0, 0} and accept only zero.
constexpr Range kMetricRanges[kMetricCount] = {
    {0, 12},  // ButtonCornerRadius
    {1, 3},   // ButtonBorderWidth
    {0, 10},  // GroupCornerRadius
    {0, 2},   // GroupFrameStyle
    {0, 2},   // EdgeStyle
    {1, 6},   // GlowSize
    {2, 12},  // IconTextGap
    {0, 2},   // FaceStyle
};

// Low byte first, whatever the host's byte order or the pointer's alignment: bytes 34 12 (hex)
// give 0x1234. The caller must have checked that the bytes exist.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

const char* ParseErrorText(ParseError e) {
  switch (e) {
    case ParseError::None: return "ok";
    case ParseError::NoData: return "no data";
    case ParseError::TooShort: return "shorter than the header";
    case ParseError::BadMagic: return "not a .SHE skin";
    case ParseError::BadVersion: return "unknown version";
    case ParseError::BadHeaderSize: return "bad header size";
    case ParseError::BadLength: return "stored length differs from the data";
    case ParseError::BadChecksum: return "checksum mismatch";
    case ParseError::BadName: return "bad name";
    case ParseError::TooFewColours: return "too few colours";
    case ParseError::TooFewMetrics: return "too few metrics";
    case ParseError::MetricOutOfRange: return "metric out of range";
    case ParseError::Truncated: return "section runs past the end";
    case ParseError::TrailingBytes: return "bytes after the last section";
  }
  // Reached only by a value that is none of the cases above.
  return "unknown error";
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// The skin is built in a local and copied to *out only after the last check, so a failed parse
// leaves the caller's skin as it was.
ParseError ParseSkin(const uint8_t* data, size_t size, Skin* out) {
  if (data == nullptr || size == 0) return ParseError::NoData;
  if (size < kHeaderSize) return ParseError::TooShort;
  if (data[0] != '.' || data[1] != 'S' || data[2] != 'H' || data[3] != 'E') return ParseError::BadMagic;
  Skin skin;
  skin.version = ReadU16(data + 4);
  if (skin.version != 1) return ParseError::BadVersion;
  if (ReadU16(data + 6) != kHeaderSize) return ParseError::BadHeaderSize;
  const uint32_t length = ReadU32(data + 8);
  if (length != size || length > kMaxFileLength) return ParseError::BadLength;
  // The sum covers only what follows the header, so any change to the body needs a new checksum.
  if (Crc32(data + kHeaderSize, size - kHeaderSize) != ReadU32(data + 12)) return ParseError::BadChecksum;

  size_t pos = kHeaderSize;
  // Cannot wrap below zero, because pos advances only over bytes already checked to be there.
  auto remaining = [&] { return size - pos; };

  if (remaining() < 1) return ParseError::Truncated;
  const size_t nameLength = data[pos++];
  if (nameLength == 0 || nameLength > kMaxNameLength) return ParseError::BadName;
  if (remaining() < nameLength) return ParseError::Truncated;
  for (size_t i = 0; i < nameLength; ++i) {
    // Control characters are refused; bytes from 0x80 up pass, with no check of their encoding.
    if (data[pos + i] < 0x20 || data[pos + i] == 0x7F) return ParseError::BadName;
  }
  for (size_t i = 0; i < nameLength; ++i) skin.name[i] = static_cast<char>(data[pos + i]);
  skin.name[nameLength] = '\0';
  pos += nameLength;

  if (remaining() < 1) return ParseError::Truncated;
  const size_t colourCount = data[pos++];
  if (colourCount < kColourCount) return ParseError::TooFewColours;
  if (remaining() < colourCount * 4) return ParseError::Truncated;
  for (size_t i = 0; i < kColourCount; ++i) {
    const uint8_t* c = data + pos + i * 4;
    skin.colours[i] = {c[0], c[1], c[2], c[3]};
  }
  pos += colourCount * 4;  // colours past the known ones belong to later versions and are skipped

  if (remaining() < 1) return ParseError::Truncated;
  const size_t metricCount = data[pos++];
  if (metricCount < kMetricCount) return ParseError::TooFewMetrics;
  if (remaining() < metricCount) return ParseError::Truncated;
  for (size_t i = 0; i < kMetricCount; ++i) {
    const uint8_t v = data[pos + i];
    if (v < kMetricRanges[i].min || v > kMetricRanges[i].max) return ParseError::MetricOutOfRange;
    skin.metrics[i] = v;
  }
  // Steps over every stored metric; those past the known ones are not range-checked.
  pos += metricCount;

  if (remaining() != 0) return ParseError::TrailingBytes;
  *out = skin;
  return ParseError::None;
}

}  // namespace skin
