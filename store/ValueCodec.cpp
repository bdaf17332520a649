// The escaped form of record-file values (see ValueCodec.h).
#include "store/ValueCodec.h"

#include "base/GbkText.h"

namespace store {

namespace {

using base::GbkCharacterLength;

constexpr char kEscape = '%';

// What the profile reader cuts from either end of a line (Wine's reader: isspace() and Ctrl-Z).
bool IsReaderBlank(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1A; }
bool IsQuote(unsigned char c) { return c == '"' || c == '\''; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the escape sequence at stored[i] (a '%'), and the byte it stands for; 0 when it is none.
size_t SequenceAt(std::string_view stored, size_t i, char* byte) {
  if (i + 1 >= stored.size()) return 0;
  switch (stored[i + 1]) {
    case '%': *byte = '%'; return 2;
    case 'r': *byte = '\r'; return 2;
    case 'n': *byte = '\n'; return 2;
    case 'x': {
      if (i + 3 >= stored.size()) return 0;
      const int hi = HexDigit(stored[i + 2]);
      const int lo = HexDigit(stored[i + 3]);
      if (hi < 0 || lo < 0) return 0;
      *byte = static_cast<char>(hi * 16 + lo);
      return 4;
    }
    default: return 0;
  }
}

void AppendHexByte(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  out += kEscape;
  out += 'x';
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

}  // namespace

bool IsPlainProfileValue(std::string_view value) {
  if (value.empty()) return true;
  const auto first = static_cast<unsigned char>(value.front());
  const auto last = static_cast<unsigned char>(value.back());
  if (IsReaderBlank(first) || IsReaderBlank(last)) return false;
  if (value.size() >= 2 && IsQuote(first) && last == first) return false;
  for (size_t i = 0; i < value.size(); i += GbkCharacterLength(value, i)) {
    const char c = value[i];
    if (c == '\r' || c == '\n' || c == '\0') return false;
    char ignored;
    if (c == kEscape && SequenceAt(value, i, &ignored) != 0) return false;
  }
  return true;
}

std::string EncodeProfileValue(std::string_view value) {
  if (IsPlainProfileValue(value)) return std::string(value);
  std::string out;
  out.reserve(value.size() + value.size() / 8 + 8);
  for (size_t i = 0; i < value.size();) {
    const size_t n = GbkCharacterLength(value, i);
    const auto c = static_cast<unsigned char>(value[i]);
    const bool edge = (i == 0 || i + n == value.size()) && n == 1;
    if (c == kEscape) {
      out += "%%";
    } else if (c == '\r') {
      out += "%r";
    } else if (c == '\n') {
      out += "%n";
    } else if (c < 0x20 || (edge && (IsReaderBlank(c) || IsQuote(c)))) {
      AppendHexByte(out, c);
    } else {
      out.append(value.substr(i, n));
    }
    i += n;
  }
  return out;
}

std::string DecodeProfileValue(std::string_view stored) {
  std::string out;
  out.reserve(stored.size());
  for (size_t i = 0; i < stored.size();) {
    const size_t n = GbkCharacterLength(stored, i);
    char byte;
    const size_t seq = (stored[i] == kEscape) ? SequenceAt(stored, i, &byte) : 0;
    if (seq != 0) {
      out += byte;
      i += seq;
    } else {
      out.append(stored.substr(i, n));
      i += n;
    }
  }
  return out;
}

// The codec acts on bytes below 0x40 only (controls, blanks, quotes, '%'), which are never part of a GBK
// double-byte character nor of a UTF-8 multi-byte one: the GBK walk gives UTF-8 text the same bytes as a walk
// byte by byte would, so one codec serves both.
bool IsPlainProfileValueUtf8(std::string_view value) { return IsPlainProfileValue(value); }

std::string EncodeProfileValueUtf8(std::string_view value) { return EncodeProfileValue(value); }

std::string DecodeProfileValueUtf8(std::string_view stored) { return DecodeProfileValue(stored); }

}  // namespace store
