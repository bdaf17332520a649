// A contact written as a vCard 3.0 card (RFC 2426), which our reader gives back field for field.
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "interop/Ascii.h"
#include "interop/FieldMapping.h"
#include "interop/VCard.h"
#include "interop/VCardLines.h"
#include "interop/ValueRules.h"
#include "picture/Limits.h"
#include "picture/Picture.h"
#include "picture/PngWrite.h"

namespace interop {

namespace {

// A photo converted to PNG is decoded whole first: more pixels than this (64 MB of them, 4096 x 4096) is more
// than an address book's photo needs, and more than a 32-bit program can hold twice over.
constexpr uint64_t kMaxConvertedPixels = uint64_t{1} << 24;

struct CardText {
  std::string out;
  bool controlsDropped = false;
  bool fold = true;

  // Text escaped for a vCard value. ';' only where it separates components (N, ADR, ORG): a single-valued
  // property such as FN or NOTE takes it bare, and readers that do not unescape it there (ical.js) would
  // show "\;". NUL and the other C0 controls but TAB are left out: readers refuse them.
  std::string Escape(std::string_view v, bool structured = false) {
    std::string e;
    e.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      const char c = v[i];
      switch (c) {
        case '\\': e += "\\\\"; break;
        case ',': e += "\\,"; break;
        case ';': e += structured ? "\\;" : ";"; break;
        case '\r':
          e += "\\n";
          if (i + 1 < v.size() && v[i + 1] == '\n') ++i;
          break;
        case '\n': e += "\\n"; break;
        default: Append(e, c);
      }
    }
    return e;
  }

  // A value that is a URI, not text (URL): as it is, but without controls (the lines of 其他 it comes from
  // hold no line break).
  std::string Uri(std::string_view v) {
    std::string e;
    for (const char c : v) Append(e, c);
    return e;
  }

  void Append(std::string& e, char c) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      controlsDropped = true;
    } else {
      e += c;
    }
  }

  // Folds a content line at 75 octets, never inside a UTF-8 character, and ends it with CR LF.
  void Folded(std::string_view line) {
    constexpr size_t kMax = 75;
    size_t limit = kMax;
    while (fold && line.size() > limit) {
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

  void Property(std::string_view nameAndParams, std::string_view escapedValue) {
    std::string line(nameAndParams);
    if (HasNonAscii(escapedValue)) line += ";CHARSET=UTF-8";
    line += ':';
    line += escapedValue;
    Folded(line);
  }
};

// The labelled lines at the end of 其他 that go back to their own properties, so that other address books
// show them in their places. Only the longest run of last lines that our reader makes again from those
// properties, in its order and to the byte, is taken: birthday, organisation, title, addresses, telephones,
// e-mail, web addresses. The rest of 其他 stays in NOTE.
struct LinesToProperties {
  std::string note;  // what stays in NOTE
  std::string birthday, organization, title;
  std::vector<std::string> addresses, phones, emails, webs;
};

enum LineKind { kBirthdayLine, kOrganizationLine, kTitleLine, kAddressLine, kPhoneLine, kEmailLine, kWebLine };
struct LabelledLine {
  const char* label;
  bool repeats;
};
const LabelledLine kLabelledLines[] = {
    {kBirthdayLabel, false}, {kOrganizationLabel, false}, {kTitleLabel, false}, {kAddressLabel, true},
    {kPhoneLabel, true},     {kEmailLabel, true},         {kWebLabel, true},
};

// Whether a line's value, written as its property, comes back as the same line and leaves every field as
// it was.
bool GoesBack(LineKind kind, std::string_view value, const Contact& c) {
  if (value.empty() || NameFromText(value) != value) return false;
  switch (kind) {
    case kBirthdayLine:  // a date or date-time as RFC 2426 and 6350 write them: nothing else is a BDAY
      return value.find_first_not_of("0123456789-:TZ+") == std::string_view::npos;
    case kOrganizationLine:
    case kTitleLine:  // without a nickname, ORG and TITLE would come back as 备注
      return !TrimValue(c.fields[kRemarks]).empty();
    case kAddressLine:  // without the home address written, the first other one would come back as it
      return !c.fields[kAddress].empty() || !c.fields[kPostalCode].empty();
    case kPhoneLine:  // without a telephone written as CELL, the first other one would come back as it
      return !TrimValue(c.fields[kTelephone]).empty();
    case kEmailLine: return true;
    case kWebLine: return value.find('\\') == std::string_view::npos;  // written as a URI, without escapes
  }
  return false;
}

LinesToProperties SplitOther(const Contact& c) {
  const std::string& other = c.fields[kOther];
  std::vector<std::string_view> lines;
  for (size_t from = 0;;) {
    const size_t end = other.find("\r\n", from);
    lines.push_back(std::string_view(other).substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) break;
    from = end + 2;
  }
  std::vector<std::pair<LineKind, std::string_view>> moved;
  size_t keep = lines.size();
  int allowed = kWebLine;  // going back from the last line, each kind may follow only the ones after it
  for (size_t i = lines.size(); i-- > 0;) {
    int kind = -1;
    std::string_view value;
    for (int k = 0; k <= kWebLine && kind < 0; ++k) {
      if (lines[i].rfind(kLabelledLines[k].label, 0) == 0) {
        kind = k;
        value = lines[i].substr(std::char_traits<char>::length(kLabelledLines[k].label));
      }
    }
    if (kind < 0 || kind > allowed || !GoesBack(static_cast<LineKind>(kind), value, c)) break;
    allowed = kLabelledLines[kind].repeats ? kind : kind - 1;
    keep = i;
  }
  // An empty first line would leave NOTE empty, and the lines after it would come back without it.
  if (keep == 1 && lines.size() > 1 && lines[0].empty()) keep = 2;

  LinesToProperties r;
  for (size_t i = 0; i < keep; ++i) {
    if (i) r.note += "\r\n";
    r.note += lines[i];
  }
  for (size_t i = keep; i < lines.size(); ++i) {
    for (int k = 0; k <= kWebLine; ++k) {
      const std::string_view label = kLabelledLines[k].label;
      if (lines[i].rfind(label, 0) != 0) continue;
      const std::string value(lines[i].substr(label.size()));
      switch (k) {
        case kBirthdayLine: r.birthday = value; break;
        case kOrganizationLine: r.organization = value; break;
        case kTitleLine: r.title = value; break;
        case kAddressLine: r.addresses.push_back(value); break;
        case kPhoneLine: r.phones.push_back(value); break;
        case kEmailLine: r.emails.push_back(value); break;
        case kWebLine: r.webs.push_back(value); break;
      }
      break;
    }
  }
  return r;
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
PhotoOutcome PngOfPhoto(const base::Bytes& photo, base::Bytes* png) {
  try {
    picture::Image probe;  // a box of no size: the decoder reads the size only
    picture::DecodePicture(photo.data(), photo.size(), picture::Limits{0, 0}, probe);
    if (static_cast<uint64_t>(probe.width) * static_cast<uint64_t>(probe.height) > kMaxConvertedPixels)
      return PhotoOutcome::TooLarge;
    picture::Image image;
    const picture::Error e =
        picture::DecodeWholePicture(photo.data(), photo.size(), picture::kMaxDibSide, picture::kMaxDibSide, image);
    if (e == picture::Error::TooLarge) return PhotoOutcome::TooLarge;
    if (e != picture::Error::Ok) return PhotoOutcome::Damaged;
    *png = picture::EncodePng(image);
    // A decoded picture that does not encode ran out of memory; one our reader would not keep is as large.
    if (png->empty() || png->size() > vcard::kMaxPhotoBytes) return PhotoOutcome::TooLarge;
    return PhotoOutcome::Converted;
  } catch (const std::bad_alloc&) {
    return PhotoOutcome::TooLarge;
  }
}

}  // namespace

std::string WriteVCard(const Contact& stored, CardNotes* notes, const CardOptions& options) {
  // The values as our reader gives them back (trimmed, the name one line), so that what NOTE carries for our
  // X- properties is recognised again and a value with blanks at its ends changes nothing else.
  Contact c;
  for (size_t f = 0; f < kFieldCount; ++f) {
    c.fields[f] = f == kName ? NameFromText(stored.fields[f]) : f == kOther ? stored.fields[f] : TrimValue(stored.fields[f]);
  }
  for (size_t f = 0; f < kFieldCount; ++f) {
    if (f != kName && options.leftOut[f]) c.fields[f].clear();
  }
  if (options.leftOut[kAddress]) c.fields[kPostalCode].clear();
  static const base::Bytes kNoPhoto;
  const base::Bytes& photoBytes = options.photo ? stored.photo : kNoPhoto;
  CardText card;
  card.fold = options.fold;
  card.out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  const LinesToProperties lines = SplitOther(c);
  card.Property("N", card.Escape(c.fields[kName], true) + ";;;;");
  card.Property("FN", card.Escape(c.fields[kName]));
  for (const FieldMapping& m : kFieldMappings) {
    const std::string& v = c.fields[m.field];
    switch (m.field) {
      case kName:
      case kPostalCode:
      case kOther:
        break;
      case kAge:  // an empty age with a birthday: our reader would otherwise work one out
        if (!v.empty() || !lines.birthday.empty()) card.Property(m.vcard, card.Escape(v));
        break;
      case kAddress:
        if (!v.empty() || !c.fields[kPostalCode].empty()) {
          card.Property("ADR;TYPE=HOME",
                        ";;" + card.Escape(v, true) + ";;;" + card.Escape(c.fields[kPostalCode], true) + ";");
        }
        break;
      case kTelephone:
        if (!v.empty()) card.Property("TEL;TYPE=CELL", card.Escape(v));
        break;
      default:
        if (!v.empty()) card.Property(m.vcard, card.Escape(v));
    }
  }
  if (!lines.birthday.empty()) card.Property("BDAY", card.Escape(lines.birthday));
  if (!lines.organization.empty()) card.Property("ORG", card.Escape(lines.organization, true));
  if (!lines.title.empty()) card.Property("TITLE", card.Escape(lines.title));
  for (const std::string& a : lines.addresses) card.Property("ADR", ";;" + card.Escape(a, true) + ";;;;");
  for (const std::string& t : lines.phones) card.Property("TEL", card.Escape(t));
  for (const std::string& e : lines.emails) card.Property("EMAIL;TYPE=INTERNET", card.Escape(e));
  for (const std::string& u : lines.webs) card.Property("URL", card.Uri(u));

  std::string note = lines.note;
  const std::string own = NoteLinesOf(c);
  if (!own.empty()) {
    if (!note.empty()) note += "\r\n";
    note += own;
  }
  if (!note.empty() && !options.leftOut[kOther]) card.Property("NOTE", card.Escape(note));

  PhotoOutcome photo = PhotoOutcome::None;
  const char* type = nullptr;
  base::Bytes converted;
  if (photoBytes.size() > vcard::kMaxPhotoBytes) {
    photo = PhotoOutcome::TooLarge;  // our reader, and so our import, would not keep it
  } else if ((type = StoredPhotoType(photoBytes))) {
    photo = PhotoOutcome::AsStored;
  } else if (!photoBytes.empty()) {
    photo = PngOfPhoto(photoBytes, &converted);
    if (photo == PhotoOutcome::Converted) type = "PNG";
  }
  if (type) {
    std::string line = "PHOTO;ENCODING=b;TYPE=";
    line += type;
    line += ':';
    vcard::AppendBase64(line, converted.empty() ? photoBytes : converted);
    card.Folded(line);
  }
  card.out += "END:VCARD\r\n";
  if (notes) {
    notes->photo = photo;
    notes->controlsDropped = card.controlsDropped;
  }
  return std::move(card.out);
}

}  // namespace interop
