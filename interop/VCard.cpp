// vCard: unfolding, quoted-printable, base64 and data: URIs on the bytes first, then the charset, then the
// escapes. RFC 2425/2426 (3.0), RFC 6350 (4.0) and the vCard 2.1 text as phones and Outlook write them.
#include "interop/VCard.h"

#include <cstdint>
#include <new>

#include "interop/Ascii.h"
#include "interop/Charset.h"
#include "interop/FieldMapping.h"
#include "interop/ValueRules.h"
#include "picture/Limits.h"
#include "picture/Picture.h"
#include "picture/PngWrite.h"

namespace interop {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ToUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Soft line breaks are gone by now (the line was joined); "=XX" gives the byte, anything else stays.
std::string DecodeQuotedPrintable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '=' && i + 2 < s.size() + 0 && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

// Whitespace and anything outside the alphabet is skipped; '=' ends the data.
base::Bytes DecodeBase64(std::string_view s) {
  base::Bytes out;
  out.reserve(s.size() / 4 * 3 + 3);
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
      out.push_back(static_cast<unsigned char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

void AppendBase64(std::string& out, const base::Bytes& b) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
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

// The name-and-parameters part of a content line ends at the first ':' outside double quotes.
size_t ValueStart(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

bool IsQuotedPrintableLine(std::string_view line) {
  const size_t colon = ValueStart(line);
  const std::string_view head = line.substr(0, colon);
  for (size_t i = 0; i + 16 <= head.size(); ++i) {
    if (EqualsNoCase(head.substr(i, 16), "QUOTED-PRINTABLE")) return true;
  }
  return false;
}

struct Lines {
  std::string_view text;
  size_t at = 0;
  bool Next(std::string_view* line) {
    if (at >= text.size()) return false;
    size_t end = text.find('\n', at);
    size_t next;
    if (end == std::string_view::npos) {
      end = text.size();
      next = end;
    } else {
      next = end + 1;
    }
    size_t cut = end;
    if (cut > at && text[cut - 1] == '\r') --cut;
    *line = text.substr(at, cut - at);
    at = next;
    return true;
  }
  bool PeekContinuation() const {
    return at < text.size() && (text[at] == ' ' || text[at] == '\t');
  }
};

// Builds one property from a logical line; false for a line with no ':' (left out).
bool ParseProperty(std::string_view line, Charset fileCharset, VCardProperty* p) {
  const size_t colon = ValueStart(line);
  if (colon == std::string_view::npos) return false;
  std::string_view head = line.substr(0, colon);
  const std::string_view raw = line.substr(colon + 1);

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
  p->name = ToUpper(name);
  p->params.clear();
  for (size_t k = 1; k < parts.size(); ++k) {
    const std::string_view part = parts[k];
    const size_t eq = part.find('=');
    std::string key = eq == std::string_view::npos ? "TYPE" : ToUpper(part.substr(0, eq));
    std::string_view values = eq == std::string_view::npos ? part : part.substr(eq + 1);
    // TYPE=a,b and TYPE="a,b" are several types; other values keep their commas.
    if (values.size() >= 2 && values.front() == '"' && values.back() == '"') values = values.substr(1, values.size() - 2);
    if (key == "TYPE") {
      size_t s = 0;
      for (size_t i = 0; i <= values.size(); ++i) {
        if (i == values.size() || values[i] == ',') {
          p->params.emplace_back(key, ToUpper(values.substr(s, i - s)));
          s = i + 1;
        }
      }
    } else {
      p->params.emplace_back(std::move(key), std::string(values));
    }
  }

  const std::string encoding = ToUpper(p->Param("ENCODING"));
  std::string bytes;
  p->isBinary = false;
  p->binary.clear();
  if (encoding == "B" || encoding == "BASE64") {
    p->isBinary = true;
    p->binary = DecodeBase64(raw);
    return true;
  }
  if (StartsWithNoCase(raw, "data:")) {
    // 4.0: data:image/jpeg;base64,…, a text value whose comma may come escaped (RFC 6350 3.4), as ical.js
    // writes it: "data:image/jpeg;base64\,/9j/…".
    const std::string uri = UnescapeVCardText(raw);
    const size_t comma = uri.find(',');
    if (comma != std::string::npos) {
      const std::string_view meta = std::string_view(uri).substr(0, comma);
      if (meta.size() >= 7 && EqualsNoCase(meta.substr(meta.size() - 7), ";base64")) {
        p->isBinary = true;
        p->binary = DecodeBase64(std::string_view(uri).substr(comma + 1));
        return true;
      }
    }
  }
  if (encoding == "QUOTED-PRINTABLE" || p->HasType("QUOTED-PRINTABLE")) {
    bytes = DecodeQuotedPrintable(raw);
  } else {
    bytes = std::string(raw);
  }
  // Without a known CHARSET: the file's own, but a value that is UTF-8 by itself is taken as such (a file
  // folded inside a character is no UTF-8 as a whole).
  Charset charset = fileCharset;
  const std::string named = p->Param("CHARSET");
  if (named.empty() || !CharsetFromName(named, &charset)) {
    charset = IsStrictUtf8(bytes) ? Charset::Utf8 : fileCharset;
  }
  bool ascii = true;
  for (const char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  p->value = ascii ? bytes : ToUtf8(bytes, charset);
  // A quoted-printable "=00" is no text: it would end the value in any C string on its way.
  std::erase(p->value, '\0');
  return true;
}

}  // namespace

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
  VCardFile result;
  const DetectedCharset detected = DetectCharset(file);
  std::string converted;
  std::string_view text = file.substr(detected.bomLength);
  Charset fileCharset = detected.charset;
  if (fileCharset == Charset::Utf16LE || fileCharset == Charset::Utf16BE) {
    converted = ToUtf8(text, fileCharset);
    text = converted;
    fileCharset = Charset::Utf8;
  }
  if (text.find('\0') != std::string_view::npos) {
    result.error = VCardError::Binary;
    return result;
  }

  Lines lines{text};
  std::string_view physical;
  std::string logical;
  int depth = 0;  // a nested card (2.1 AGENT) is skipped whole
  VCard card;
  bool sawBegin = false;
  while (lines.Next(&physical)) {
    logical.assign(physical);
    for (;;) {
      if (lines.PeekContinuation()) {
        std::string_view next;
        lines.Next(&next);
        logical.append(next.substr(1));
      } else if (!logical.empty() && logical.back() == '=' && IsQuotedPrintableLine(logical) &&
                 lines.at < text.size()) {
        std::string_view next;  // a quoted-printable soft line break
        lines.Next(&next);
        logical.pop_back();
        logical.append(next);
      } else {
        break;
      }
    }
    if (logical.empty()) continue;
    const std::string_view line = logical;
    if (StartsWithNoCase(line, "BEGIN:VCARD")) {
      sawBegin = true;
      if (++depth == 1) card.clear();
      continue;
    }
    if (StartsWithNoCase(line, "END:VCARD")) {
      if (depth == 0) continue;
      if (--depth == 0) result.cards.push_back(std::move(card));
      continue;
    }
    if (depth != 1) continue;
    VCardProperty p;
    if (ParseProperty(line, fileCharset, &p)) card.push_back(std::move(p));
  }
  if (depth > 0) {
    result.error = VCardError::Truncated;
    result.cards.clear();
  } else if (!sawBegin || result.cards.empty()) {
    result.error = VCardError::NoCard;
  }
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

namespace {

const VCardProperty* First(const VCard& card, std::string_view name) {
  for (const VCardProperty& p : card) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

std::string TextOf(const VCard& card, std::string_view name) {
  const VCardProperty* p = First(card, name);
  return p ? UnescapeVCardText(p->value) : std::string();
}

std::string JoinNonEmpty(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const std::string& s : parts) {
    if (s.empty()) continue;
    if (!out.empty()) out += separator;
    out += s;
  }
  return out;
}

// A telephone's number: a tel: URI (RFC 3966) without its scheme where the card says it is one, by
// VALUE=uri or by being 4.0, whose TEL is a URI as a rule (RFC 6350 6.4.1). A 3.0 text keeps what it says.
std::string PhoneOf(const VCardProperty& p, bool version4) {
  std::string v = UnescapeVCardText(p.value);
  if ((version4 || EqualsNoCase(p.Param("VALUE"), "uri")) && StartsWithNoCase(v, "tel:")) v.erase(0, 4);
  return v;
}

// The QQ number of an IMPP value: "qq:12345" or "x-apple:12345" with X-SERVICE-TYPE=QQ.
std::string QqOfImpp(const VCardProperty& p) {
  const std::string v = UnescapeVCardText(p.value);
  if (StartsWithNoCase(v, "qq:")) return v.substr(3);
  if (EqualsNoCase(p.Param("X-SERVICE-TYPE"), "QQ")) {
    const size_t colon = v.find(':');
    return colon == std::string::npos ? v : v.substr(colon + 1);
  }
  return {};
}

}  // namespace

bool ContactFromVCard(const VCard& card, Date today, Contact* contact) {
  Contact c;
  std::string extra;  // labelled lines of what has no field

  c.fields[kName] = TextOf(card, "FN");
  if (c.fields[kName].empty()) {
    if (const VCardProperty* n = First(card, "N")) {
      std::vector<std::string> parts = SplitVCardValue(n->value, ';');
      parts.resize(3);
      c.fields[kName] = JoinName(parts[1], parts[2], parts[0]);
    }
  }

  // Telephone: PREF, else CELL, else the first; the others go to 其他.
  const VCardProperty* version = First(card, "VERSION");
  const bool version4 = version && Trim(version->value) == "4.0";
  std::vector<const VCardProperty*> phones;
  for (const VCardProperty& p : card) {
    if (p.name == "TEL" && !PhoneOf(p, version4).empty()) phones.push_back(&p);
  }
  const VCardProperty* phone = nullptr;
  for (const VCardProperty* p : phones) {
    if (!phone && p->HasType("PREF")) phone = p;
  }
  for (const VCardProperty* p : phones) {
    if (!phone && p->HasType("CELL")) phone = p;
  }
  if (!phone && !phones.empty()) phone = phones[0];
  if (phone) c.fields[kTelephone] = PhoneOf(*phone, version4);
  for (const VCardProperty* p : phones) {
    if (p != phone) AppendLine(extra, kPhoneLabel + PhoneOf(*p, version4));
  }

  // Address: the home one, else the first: region, city, street; its postal code.
  const VCardProperty* adr = nullptr;
  for (const VCardProperty& p : card) {
    if (p.name == "ADR" && !adr && p.HasType("HOME")) adr = &p;
  }
  if (!adr) adr = First(card, "ADR");
  if (adr) {
    std::vector<std::string> parts = SplitVCardValue(adr->value, ';');
    parts.resize(7);
    const std::vector<std::string> place = {parts[4], parts[3], parts[2]};
    c.fields[kAddress] = JoinNonEmpty(place, HasNonAscii(parts[2] + parts[3] + parts[4]) ? "" : ", ");
    c.fields[kPostalCode] = parts[5];
  }

  c.fields[kQq] = TextOf(card, "X-QQ");
  if (c.fields[kQq].empty()) {
    for (const VCardProperty& p : card) {
      if (p.name == "IMPP" && c.fields[kQq].empty()) c.fields[kQq] = QqOfImpp(p);
    }
  }

  if (const VCardProperty* own = First(card, "X-YSL-GENDER")) {
    c.fields[kSex] = UnescapeVCardText(own->value);
  } else if (const VCardProperty* g = First(card, "GENDER")) {
    std::vector<std::string> parts = SplitVCardValue(g->value, ';');
    parts.resize(2);
    c.fields[kSex] = SexFromVCardGender(parts[0], parts[1]);
  } else {
    c.fields[kSex] = SexFromText(TextOf(card, "X-GENDER"));
  }

  c.fields[kRelation] = TextOf(card, "CATEGORIES");
  if (const VCardProperty* own = First(card, "X-YSL-AGE")) {
    c.fields[kAge] = UnescapeVCardText(own->value);
  } else {
    c.fields[kAge] = AgeFromBirthday(TextOf(card, "BDAY"), today);
  }

  const std::string nickname = TextOf(card, "NICKNAME");
  std::string organization;
  if (const VCardProperty* org = First(card, "ORG")) organization = JoinNonEmpty(SplitVCardValue(org->value, ';'), " ");
  const std::string title = TextOf(card, "TITLE");
  c.fields[kRemarks] = !nickname.empty() ? nickname : JoinNonEmpty({organization, title}, " ");

  // 其他: NOTE without the lines our own writer added for what our X- properties hold, then the rest.
  std::string note = TextOf(card, "NOTE");
  const std::string ours = NoteLinesOf(c);
  if (!ours.empty()) {
    if (note == ours) {
      note.clear();
    } else if (note.size() > ours.size() + 2 && note.compare(note.size() - ours.size(), ours.size(), ours) == 0 &&
               note.compare(note.size() - ours.size() - 2, 2, "\r\n") == 0) {
      note.resize(note.size() - ours.size() - 2);
    }
  }
  std::string email;
  for (const VCardProperty& p : card) {
    if (p.name == "EMAIL") {
      const std::string e = UnescapeVCardText(p.value);
      if (email.empty()) email = e;
      if (!e.empty()) AppendLine(extra, kEmailLabel + e);
    } else if (p.name == "URL") {
      const std::string u = UnescapeVCardText(p.value);
      if (!u.empty()) AppendLine(extra, kWebLabel + u);
    }
  }
  c.fields[kOther] = note;
  if (!extra.empty()) {
    if (!c.fields[kOther].empty()) c.fields[kOther] += "\r\n";
    c.fields[kOther] += extra;
  }

  if (c.fields[kName].empty()) {
    c.fields[kName] = FallbackName({nickname, organization, email, c.fields[kTelephone]});
  }

  // The first photo whose bytes begin as a picture form does; other bytes (a damaged card, a photo cut
  // short in transfer) would only show as a broken picture, and are left out, with a note for the summary.
  for (const VCardProperty& p : card) {
    if (p.name != "PHOTO" || !p.isBinary || p.binary.empty()) continue;
    if (picture::SniffFormat(p.binary.data(), p.binary.size()) == picture::Format::Unknown) {
      c.photoUnrecognised = true;
      continue;
    }
    c.photo = p.binary;
    c.photoUnrecognised = false;
    break;
  }
  if (c.fields[kName].empty()) return false;
  *contact = std::move(c);
  return true;
}

VCardContacts ReadVCardContacts(std::string_view file, Date today) {
  VCardContacts out;
  VCardFile parsed = ParseVCards(file);
  out.error = parsed.error;
  if (parsed.error != VCardError::None) return out;
  out.contacts.reserve(parsed.cards.size());
  for (VCard& card : parsed.cards) {
    Contact c;
    if (ContactFromVCard(card, today, &c)) {
      out.contacts.push_back(std::move(c));
    } else {
      ++out.nameless;
    }
    card.clear();
    card.shrink_to_fit();
  }
  return out;
}

namespace {

// Text escaped for a vCard value. ';' only where it separates components (N, ADR): a single-valued property
// such as FN or NOTE takes it bare, and readers that do not unescape it there (ical.js) would show "\;".
std::string EscapeText(std::string_view v, bool structured = false) {
  std::string out;
  out.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case ',': out += "\\,"; break;
      case ';': out += structured ? "\\;" : ";"; break;
      case '\r':
        out += "\\n";
        if (i + 1 < v.size() && v[i + 1] == '\n') ++i;
        break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

// Folds a content line at 75 octets, never inside a UTF-8 character, and ends it with CR LF.
void AppendFolded(std::string& out, std::string_view line) {
  constexpr size_t kMax = 75;
  size_t limit = kMax;
  while (line.size() > limit) {
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    if (cut == 0) cut = limit;  // no character start at all: not UTF-8, cut where the octets say
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    limit = kMax - 1;
  }
  out.append(line);
  out += "\r\n";
}

void AppendProperty(std::string& out, std::string_view nameAndParams, std::string_view value) {
  std::string line(nameAndParams);
  if (HasNonAscii(value)) line += ";CHARSET=UTF-8";
  line += ':';
  line += value;
  AppendFolded(out, line);
}

// The vCard 3.0 type of a photo in a form phones show, which goes as it is stored; nullptr for any other.
const char* StoredPhotoType(const base::Bytes& photo) {
  switch (picture::SniffFormat(photo.data(), photo.size())) {
    case picture::Format::Jpeg: return "JPEG";
    case picture::Format::Png: return "PNG";
    case picture::Format::Gif: return "GIF";
    default: return nullptr;
  }
}

// A photo in a form phones do not show (BMP, PCX, icons and cursors), decoded whole and written as PNG; WebP
// too, which vCard 3.0 names no type for and which many phones' and address books' card import refuses.
// Empty when the photo does not decode completely, or memory runs out on the way.
base::Bytes PngOfPhoto(const base::Bytes& photo) {
  try {
    picture::Image image;
    if (picture::DecodeWholePicture(photo.data(), photo.size(), picture::kMaxDibSide, picture::kMaxDibSide, image) !=
        picture::Error::Ok)
      return {};
    return picture::EncodePng(image);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace

std::string WriteVCard(const Contact& c, CardNotes* notes) {
  std::string out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  AppendProperty(out, "N", EscapeText(c.fields[kName], true) + ";;;;");
  AppendProperty(out, "FN", EscapeText(c.fields[kName]));
  for (const FieldMapping& m : kFieldMappings) {
    const std::string& v = c.fields[m.field];
    switch (m.field) {
      case kName:
      case kPostalCode:
      case kOther:
        break;
      case kAddress:
        if (!v.empty() || !c.fields[kPostalCode].empty()) {
          AppendProperty(out, "ADR;TYPE=HOME",
                         ";;" + EscapeText(v, true) + ";;;" + EscapeText(c.fields[kPostalCode], true) + ";");
        }
        break;
      case kTelephone:
        if (!v.empty()) AppendProperty(out, "TEL;TYPE=CELL", EscapeText(v));
        break;
      default:
        if (!v.empty()) AppendProperty(out, m.vcard, EscapeText(v));
    }
  }
  std::string note = c.fields[kOther];
  const std::string lines = NoteLinesOf(c);
  if (!lines.empty()) {
    if (!note.empty()) note += "\r\n";
    note += lines;
  }
  if (!note.empty()) AppendProperty(out, "NOTE", EscapeText(note));

  const char* type = StoredPhotoType(c.photo);
  base::Bytes converted;
  const bool convert = !c.photo.empty() && !type;
  if (convert) {
    converted = PngOfPhoto(c.photo);
    if (!converted.empty()) type = "PNG";
  }
  if (notes) {
    notes->photo = c.photo.empty() ? PhotoOutcome::None
                   : !convert      ? PhotoOutcome::AsStored
                   : type          ? PhotoOutcome::Converted
                                   : PhotoOutcome::Damaged;
  }
  if (type) {
    std::string line = "PHOTO;ENCODING=b;TYPE=";
    line += type;
    line += ':';
    AppendBase64(line, converted.empty() ? c.photo : converted);
    AppendFolded(out, line);
  }
  out += "END:VCARD\r\n";
  return out;
}

}  // namespace interop
