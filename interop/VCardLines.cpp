// vCard's byte layer: parts between byte-order marks, unfolding and quoted-printable soft breaks, then per
// property quoted-printable, base64 and data: URIs on the bytes, the charset, and last the escapes (taken out
// per component, after the charset, so that a GBK trail byte 0x5C is never one). RFC 2425/2426 (3.0),
// RFC 6350 (4.0) and the vCard 2.1 text as phones and Outlook write them.
#include "interop/VCardLines.h"

#include <cstdint>

#include "interop/Ascii.h"
#include "interop/ValueRules.h"

namespace interop {

namespace vcard {

Mark MarkAt(std::string_view s, size_t i) {
  const std::string_view rest = s.substr(i);
  if (rest.size() >= 3 && rest.substr(0, 3) == "\xEF\xBB\xBF") return Mark::Utf8;
  if (rest.size() >= 2 && rest.substr(0, 2) == "\xFF\xFE") return Mark::Utf16LE;
  if (rest.size() >= 2 && rest.substr(0, 2) == "\xFE\xFF") return Mark::Utf16BE;
  return Mark::None;
}

size_t MarkLength(Mark m) { return m == Mark::None ? 0 : m == Mark::Utf8 ? 3 : 2; }

namespace {

// The end of an 8-bit part that begins at `begin`: the next mark at a line start or right after END:VCARD.
size_t EndOf8BitPart(std::string_view s, size_t begin) {
  for (size_t i = begin; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c != 0xEF && c != 0xFF && c != 0xFE) || MarkAt(s, i) == Mark::None) continue;
    if (i == begin || s[i - 1] == '\n' ||
        (i - begin >= kEndOfCard.size() && EqualsNoCase(s.substr(i - kEndOfCard.size(), kEndOfCard.size()), kEndOfCard)))
      return i;
  }
  return s.size();
}

// The same in UTF-16, unit by unit.
size_t EndOf16BitPart(std::string_view s, size_t begin, bool bigEndian) {
  auto unit = [&](size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  auto afterEndOfCard = [&](size_t i) {
    const size_t n = kEndOfCard.size();
    if (i - begin < 2 * n) return false;
    for (size_t k = 0; k < n; ++k) {
      const char16_t u = unit(i - 2 * (n - k));
      if (u >= 0x80 || AsciiLower(static_cast<char>(u)) != AsciiLower(kEndOfCard[k])) return false;
    }
    return true;
  };
  for (size_t i = begin; i + 1 < s.size(); i += 2) {
    if (MarkAt(s, i) == Mark::None) continue;
    if (i == begin || unit(i - 2) == u'\n' || afterEndOfCard(i)) return i;
  }
  return s.size();
}

bool HeadIsQuotedPrintable(std::string_view head) {
  constexpr std::string_view kQp = "QUOTED-PRINTABLE";
  for (size_t i = 0; i + kQp.size() <= head.size(); ++i) {
    if (AsciiLower(head[i]) == 'q' && EqualsNoCase(head.substr(i, kQp.size()), kQp)) return true;
  }
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

// Cuts a UTF-8 text to at most `max` bytes, between characters.
void CutUtf8(std::string& s, size_t max) {
  if (s.size() <= max) return;
  size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  s.resize(cut);
}

}  // namespace

std::vector<Part> SplitAtByteOrderMarks(std::string_view file, std::deque<std::string>* converted) {
  std::vector<Part> parts;
  Mark mark = MarkAt(file, 0);
  size_t at = MarkLength(mark);
  if (mark == Mark::None) {  // UTF-16 without a mark is told by its zero bytes
    const Charset c = DetectCharset(file).charset;
    if (c == Charset::Utf16LE) mark = Mark::Utf16LE;
    if (c == Charset::Utf16BE) mark = Mark::Utf16BE;
  }
  for (;;) {
    if (mark == Mark::Utf16LE || mark == Mark::Utf16BE) {
      const bool big = mark == Mark::Utf16BE;
      const size_t end = EndOf16BitPart(file, at, big);
      converted->push_back(ToUtf8(file.substr(at, end - at), big ? Charset::Utf16BE : Charset::Utf16LE));
      parts.push_back({converted->back(), Charset::Utf8});
      at = end;
    } else {
      const size_t end = EndOf8BitPart(file, at);
      const std::string_view text = file.substr(at, end - at);
      // Without a known CHARSET a value is read in its part's own: UTF-8 by its mark or as a whole, else GBK.
      parts.push_back({text, mark == Mark::Utf8 || IsStrictUtf8(text) ? Charset::Utf8 : Charset::Gb18030});
      at = end;
    }
    if (at >= file.size()) return parts;
    mark = MarkAt(file, at);
    at += MarkLength(mark);
  }
}

bool LogicalLines::NextPhysical(std::string_view* line) {
  if (at_ >= text_.size()) return false;
  size_t end = text_.find('\n', at_);
  const size_t next = end == std::string_view::npos ? text_.size() : end + 1;
  if (end == std::string_view::npos) end = text_.size();
  size_t cut = end;
  if (cut > at_ && text_[cut - 1] == '\r') --cut;
  *line = text_.substr(at_, cut - at_);
  at_ = next;
  return true;
}

bool LogicalLines::Next(std::string* line, bool* cut) {
  const size_t start = at_;
  std::string_view physical;
  if (!NextPhysical(&physical)) return false;
  line->clear();
  *cut = false;
  char last = '\0';  // the logical line's last byte, also past the cap
  auto append = [&](std::string_view s) {
    if (s.empty()) return;
    last = s.back();
    if (line->size() + s.size() > kMaxLineBytes) {
      s = s.substr(0, kMaxLineBytes - line->size());
      *cut = true;
    }
    line->append(s);
  };
  enum class Kind { Unknown, QuotedPrintable, Plain } kind = Kind::Unknown;
  size_t scanned = 0;
  bool quoted = false;
  append(physical);
  for (;;) {
    // Only the bytes appended since the last look are scanned for the end of the name and parameters.
    for (; kind == Kind::Unknown && scanned < line->size(); ++scanned) {
      const char c = (*line)[scanned];
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ':' && !quoted) {
        kind = HeadIsQuotedPrintable(std::string_view(*line).substr(0, scanned)) ? Kind::QuotedPrintable : Kind::Plain;
      }
    }
    if (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) {
      NextPhysical(&physical);
      append(physical.substr(1));
    } else if (kind == Kind::QuotedPrintable && last == '=' && at_ < text_.size()) {
      NextPhysical(&physical);  // a soft line break
      if (!*cut) line->pop_back();
      last = line->empty() ? '\0' : line->back();
      append(physical);
    } else if (more_ && at_ >= text_.size()) {
      at_ = start;  // the next piece may continue it
      return false;
    } else {
      return true;
    }
  }
}

size_t ValueStart(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

std::string DecodeQuotedPrintable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '=' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

base::Bytes DecodeBase64(std::string_view s, size_t max, bool* tooLarge) {
  *tooLarge = false;
  base::Bytes out;
  out.reserve(std::min(s.size() / 4 * 3 + 3, max));
  uint32_t acc = 0;
  int bits = 0;
  for (const char c : s) {
    if (c == '=') break;
    const int v = Base64Value(c);
    if (v < 0) continue;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      if (out.size() == max) {
        *tooLarge = true;
        out.clear();
        return out;
      }
      out.push_back(static_cast<unsigned char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

void AppendBase64(std::string& out, const base::Bytes& b) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out.reserve(out.size() + (b.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < b.size(); i += 3) {
    const uint32_t v = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i + 1 == b.size()) {
    const uint32_t v = b[i] << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == b.size()) {
    const uint32_t v = (b[i] << 16) | (b[i + 1] << 8);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
}

bool ParseProperty(std::string_view line, bool cut, Charset partCharset, VCardProperty* p) {
  const size_t colon = ValueStart(line);
  if (colon == std::string_view::npos) return false;
  const std::string_view head = line.substr(0, colon);
  std::string_view raw = line.substr(colon + 1);

  // Parameters: split at ';' outside quotes.
  std::vector<std::string_view> parts;
  bool quoted = false;
  size_t from = 0;
  for (size_t i = 0; i <= head.size(); ++i) {
    if (i < head.size() && head[i] == '"') quoted = !quoted;
    if (i == head.size() || (head[i] == ';' && !quoted)) {
      parts.push_back(head.substr(from, i - from));
      from = i + 1;
    }
  }
  std::string_view name = parts[0];
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(dot + 1);
  p->name = AsciiUpper(name);
  p->params.clear();
  for (size_t k = 1; k < parts.size(); ++k) {
    const std::string_view part = parts[k];
    const size_t eq = part.find('=');
    std::string key = eq == std::string_view::npos ? "TYPE" : AsciiUpper(part.substr(0, eq));
    std::string_view values = eq == std::string_view::npos ? part : part.substr(eq + 1);
    // TYPE=a,b and TYPE="a,b" are several types; other values keep their commas.
    if (values.size() >= 2 && values.front() == '"' && values.back() == '"') values = values.substr(1, values.size() - 2);
    if (key == "TYPE") {
      size_t s = 0;
      for (size_t i = 0; i <= values.size(); ++i) {
        if (i == values.size() || values[i] == ',') {
          p->params.emplace_back(key, AsciiUpper(values.substr(s, i - s)));
          s = i + 1;
        }
      }
    } else {
      p->params.emplace_back(std::move(key), std::string(values));
    }
  }

  const std::string encoding = AsciiUpper(p->Param("ENCODING"));
  p->isBinary = false;
  p->binary.clear();
  p->cut = cut;
  bool tooLarge = false;
  if (encoding == "B" || encoding == "BASE64") {
    p->isBinary = true;
    p->binary = DecodeBase64(raw, kMaxPhotoBytes, &tooLarge);
    p->cut = p->cut || tooLarge;
    return true;
  }
  const bool media = p->name == "PHOTO" || p->name == "LOGO" || p->name == "SOUND" || p->name == "KEY";
  if (media && StartsWithNoCase(raw, "data:")) {
    // 4.0: data:image/jpeg;base64,…, a text value whose comma may come escaped (RFC 6350 3.4), as ical.js
    // writes it: "data:image/jpeg;base64\,/9j/…". The base64 has no escapes: only the head is unescaped.
    // Only the properties whose value is media are such URIs: a telephone or a note saying "data:" is text.
    const size_t comma = raw.find(',');
    if (comma != std::string_view::npos) {
      std::string meta = UnescapeVCardText(raw.substr(0, comma + 1));
      meta.pop_back();
      if (EndsWithNoCase(meta, ";base64")) {
        p->isBinary = true;
        p->binary = DecodeBase64(raw.substr(comma + 1), kMaxPhotoBytes, &tooLarge);
        p->cut = p->cut || tooLarge;
        return true;
      }
    }
  }
  // A text value longer than the store could ever hold is read only so far (quoted-printable takes at most
  // three bytes a byte, and no charset more than four).
  if (raw.size() > 4 * kMaxTextBytes) {
    raw = raw.substr(0, 4 * kMaxTextBytes);
    p->cut = true;
  }
  const std::string bytes =
      encoding == "QUOTED-PRINTABLE" || p->HasType("QUOTED-PRINTABLE") ? DecodeQuotedPrintable(raw) : std::string(raw);
  // Without a known CHARSET: the part's own, but a value that is UTF-8 by itself is taken as such (a file
  // folded inside a character is no UTF-8 as a whole).
  Charset charset = partCharset;
  const std::string named = p->Param("CHARSET");
  if (named.empty() || !CharsetFromName(named, &charset)) {
    charset = IsStrictUtf8(bytes) ? Charset::Utf8 : partCharset;
  }
  p->value = HasNonAscii(bytes) ? ToUtf8(bytes, charset) : bytes;
  // A quoted-printable "=00" is no text: it would end the value in any C string on its way.
  std::erase(p->value, '\0');
  if (p->value.size() > kMaxTextBytes) {
    CutUtf8(p->value, kMaxTextBytes);
    p->cut = true;
  }
  return true;
}

VCardError ReadCards(std::string_view file, CardSink& sink) {
  std::deque<std::string> converted;
  const std::vector<Part> parts = SplitAtByteOrderMarks(file, &converted);
  for (const Part& part : parts) {
    if (part.text.find('\0') != std::string_view::npos) return VCardError::Binary;
  }
  int depth = 0;  // a nested card (2.1 AGENT) is skipped whole
  bool sawBegin = false;
  size_t cards = 0;
  std::string line;
  bool cut = false;
  for (const Part& part : parts) {
    LogicalLines lines(part.text);
    while (lines.Next(&line, &cut)) {
      if (!sink.KeepGoing()) return VCardError::Cancelled;
      if (line.empty()) continue;
      if (StartsWithNoCase(line, "BEGIN:VCARD")) {
        sawBegin = true;
        if (++depth == 1) sink.Begin();
        continue;
      }
      if (StartsWithNoCase(line, "END:VCARD")) {
        if (depth == 0) continue;
        if (--depth == 0) {
          sink.End();
          ++cards;
        }
        continue;
      }
      if (depth != 1) continue;
      VCardProperty p;
      if (ParseProperty(line, cut, part.charset, &p)) sink.Property(std::move(p));
    }
  }
  if (depth > 0) return VCardError::Truncated;
  if (!sawBegin || cards == 0) return VCardError::NoCard;
  return VCardError::None;
}

}  // namespace vcard

bool VCardProperty::HasType(std::string_view type) const {
  for (const auto& [k, v] : params) {
    if (k == "TYPE" && EqualsNoCase(v, type)) return true;
    if (EqualsNoCase(type, "PREF") && k == "PREF") return true;
  }
  return false;
}

std::string VCardProperty::Param(std::string_view key) const {
  for (const auto& [k, v] : params) {
    if (k == key) return v;
  }
  if (key == "ENCODING") {  // 2.1 writes the encoding bare
    for (const auto& [k, v] : params) {
      if (k == "TYPE" && (v == "QUOTED-PRINTABLE" || v == "BASE64" || v == "B")) return v;
    }
  }
  return {};
}

VCardFile ParseVCards(std::string_view file) {
  struct Collect : vcard::CardSink {
    std::vector<VCard> cards;
    VCard card;
    void Begin() override { card.clear(); }
    void Property(VCardProperty&& p) override { card.push_back(std::move(p)); }
    void End() override { cards.push_back(std::move(card)); }
  } collect;
  VCardFile result;
  result.error = vcard::ReadCards(file, collect);
  if (result.error == VCardError::None) result.cards = std::move(collect.cards);
  return result;
}

std::vector<std::string> SplitVCardValue(std::string_view v, char separator) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if (c == '\\' && i + 1 < v.size()) {
      const char e = v[++i];
      if (e == 'n' || e == 'N') {
        parts.back() += "\r\n";
      } else if (e == '\\' || e == ',' || e == ';' || e == ':' || e == '"') {
        parts.back() += e;
      } else {
        parts.back() += '\\';
        parts.back() += e;
      }
    } else if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  for (std::string& s : parts) s = WithCrLf(s);
  return parts;
}

std::string UnescapeVCardText(std::string_view value) { return SplitVCardValue(value, '\0')[0]; }

}  // namespace interop
