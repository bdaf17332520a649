// vCard cards as contacts: which property fills each field, and the labelled lines of 其他 for what has no
// field of its own.
#include <algorithm>
#include <bitset>
#include <iterator>

#include "interop/Ascii.h"
#include "interop/FieldMapping.h"
#include "interop/VCard.h"
#include "interop/VCardLines.h"
#include "interop/VCardPieces.h"
#include "interop/ValueRules.h"
#include "picture/Picture.h"

namespace interop {

namespace {

const VCardProperty* First(const VCard& card, std::string_view name) {
  for (const VCardProperty& p : card) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// A single-line value, trimmed.
std::string TextOf(const VCard& card, std::string_view name) {
  const VCardProperty* p = First(card, name);
  return p ? TrimValue(UnescapeVCardText(p->value)) : std::string();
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

// The components of a structured value, each trimmed; at least `count` of them.
std::vector<std::string> ComponentsOf(const VCardProperty& p, size_t count) {
  std::vector<std::string> parts = SplitVCardValue(p.value, ';');
  parts.resize(std::max(count, parts.size()));
  for (std::string& s : parts) s = TrimValue(s);
  return parts;
}

// A telephone's number: a tel: URI (RFC 3966) without its scheme where the card says it is one, by
// VALUE=uri or by being 4.0, whose TEL is a URI as a rule (RFC 6350 6.4.1). A 3.0 text keeps what it says.
std::string PhoneOf(const VCardProperty& p, bool version4) {
  std::string v = TrimValue(UnescapeVCardText(p.value));
  if ((version4 || EqualsNoCase(p.Param("VALUE"), "uri")) && StartsWithNoCase(v, "tel:")) v = TrimValue(v.substr(4));
  return v;
}

// The QQ number of an IMPP value: "qq:12345" or "x-apple:12345" with X-SERVICE-TYPE=QQ.
std::string QqOfImpp(const VCardProperty& p) {
  const std::string v = TrimValue(UnescapeVCardText(p.value));
  if (StartsWithNoCase(v, "qq:")) return TrimValue(v.substr(3));
  if (EqualsNoCase(p.Param("X-SERVICE-TYPE"), "QQ")) {
    const size_t colon = v.find(':');
    return colon == std::string::npos ? v : TrimValue(v.substr(colon + 1));
  }
  return {};
}

// An address as people write it (ValueRules.h), from its components (RFC 2426 3.2.1: post office box,
// extended, street, locality, region, postal code, country).
std::string AddressText(const std::vector<std::string>& a, bool withPostalCode) {
  return JoinAddress({{a[2], a[1], a[0]}, a[3], a[4], a[5], a[6]}, withPostalCode);
}

// A labelled line of 其他: one line, whatever line breaks the value held.
void AppendLabelled(std::string& lines, const char* label, std::string_view value) {
  const std::string v = NameFromText(value);
  if (!v.empty()) AppendLine(lines, label + v);
}

}  // namespace

bool ContactFromVCard(const VCard& card, Date today, Contact* contact) {
  Contact c;
  // What has no field, as labelled lines after NOTE, in this order: birthday, organisation and title (when
  // the nickname takes 备注), the other addresses, the other telephones, e-mail, web addresses. The vCard
  // writer gives these lines back to their properties in the same order.
  std::string extra;

  if (const VCardProperty* fn = First(card, "FN")) c.fields[kName] = NameFromText(UnescapeVCardText(fn->value));
  if (c.fields[kName].empty()) {
    if (const VCardProperty* n = First(card, "N")) {
      const std::vector<std::string> parts = ComponentsOf(*n, 3);
      c.fields[kName] = NameFromText(JoinName(parts[1], parts[2], parts[0]));
    }
  }

  const VCardProperty* bday = First(card, "BDAY");
  const std::string birthday = bday ? TrimValue(UnescapeVCardText(bday->value)) : std::string();
  AppendLabelled(extra, kBirthdayLabel, birthday);
  if (const VCardProperty* own = First(card, "X-YSL-AGE")) {
    c.fields[kAge] = TrimValue(UnescapeVCardText(own->value));
  } else {
    c.fields[kAge] = AgeFromBirthday(birthday, today);
  }

  const std::string nickname = TextOf(card, "NICKNAME");
  std::string organization;
  if (const VCardProperty* org = First(card, "ORG")) organization = JoinNonEmpty(ComponentsOf(*org, 1), " ");
  const std::string title = TextOf(card, "TITLE");
  if (!nickname.empty()) {
    c.fields[kRemarks] = nickname;
    AppendLabelled(extra, kOrganizationLabel, organization);
    AppendLabelled(extra, kTitleLabel, title);
  } else {
    c.fields[kRemarks] = JoinNonEmpty({organization, title}, " ");
  }

  // Address: the home one, else the first, in 家庭地址 and 邮政编码; the others as lines.
  const VCardProperty* adr = nullptr;
  for (const VCardProperty& p : card) {
    if (p.name == "ADR" && !adr && p.HasType("HOME")) adr = &p;
  }
  if (!adr) adr = First(card, "ADR");
  if (adr) {
    const std::vector<std::string> parts = ComponentsOf(*adr, 7);
    c.fields[kAddress] = TrimValue(AddressText(parts, false));
    c.fields[kPostalCode] = parts[5];
  }
  for (const VCardProperty& p : card) {
    if (p.name == "ADR" && &p != adr) AppendLabelled(extra, kAddressLabel, AddressText(ComponentsOf(p, 7), true));
  }

  // Telephone: PREF, else CELL, else the first; the others as lines.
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
    if (p != phone) AppendLabelled(extra, kPhoneLabel, PhoneOf(*p, version4));
  }

  std::string email;
  for (const VCardProperty& p : card) {
    if (p.name != "EMAIL") continue;
    const std::string e = NameFromText(UnescapeVCardText(p.value));
    if (email.empty()) email = e;
    AppendLabelled(extra, kEmailLabel, e);
  }
  for (const VCardProperty& p : card) {
    if (p.name == "URL") AppendLabelled(extra, kWebLabel, UnescapeVCardText(p.value));
  }

  c.fields[kQq] = TextOf(card, "X-QQ");
  if (c.fields[kQq].empty()) {
    for (const VCardProperty& p : card) {
      if (p.name == "IMPP" && c.fields[kQq].empty()) c.fields[kQq] = QqOfImpp(p);
    }
  }

  if (const VCardProperty* own = First(card, "X-YSL-GENDER")) {
    c.fields[kSex] = TrimValue(UnescapeVCardText(own->value));
  } else if (const VCardProperty* g = First(card, "GENDER")) {
    const std::vector<std::string> parts = ComponentsOf(*g, 2);
    c.fields[kSex] = TrimValue(SexFromVCardGender(parts[0], parts[1]));
  } else {
    c.fields[kSex] = TrimValue(SexFromText(TextOf(card, "X-GENDER")));
  }

  c.fields[kRelation] = TextOf(card, "CATEGORIES");

  // 其他: NOTE as written, without the lines our own writer added for what our X- properties hold, then the
  // labelled lines.
  const VCardProperty* noteProperty = First(card, "NOTE");
  std::string note = noteProperty ? UnescapeVCardText(noteProperty->value) : std::string();
  const std::string ours = NoteLinesOf(c);
  if (!ours.empty()) {
    if (note == ours) {
      note.clear();
    } else if (note.size() > ours.size() + 2 && note.compare(note.size() - ours.size(), ours.size(), ours) == 0 &&
               note.compare(note.size() - ours.size() - 2, 2, "\r\n") == 0) {
      note.resize(note.size() - ours.size() - 2);
    }
  }
  c.fields[kOther] = note;
  if (!extra.empty()) {
    if (!c.fields[kOther].empty()) c.fields[kOther] += "\r\n";
    c.fields[kOther] += extra;
    c.extraLines = true;
  }

  if (c.fields[kName].empty()) {
    c.fields[kName] = NameFromText(FallbackName({nickname, organization, email, c.fields[kTelephone]}));
  }

  // The first photo whose bytes begin as a picture form does; other bytes (a damaged card, a photo cut
  // short in transfer) would only show as a broken picture, and a photo over 64 MB is nobody's: those are
  // left out, with a note for the summary.
  for (const VCardProperty& p : card) {
    if (p.name != "PHOTO" || !p.isBinary || (p.binary.empty() && !p.cut)) continue;
    if (p.cut || picture::SniffFormat(p.binary.data(), p.binary.size()) == picture::Format::Unknown) {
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

namespace {

// Builds each card's contact as soon as the card ends, keeping only the properties a contact is made of: the
// first of each single one, and of the lists (telephones, e-mail, web and postal addresses) at most
// kMaxListed with something in them. A card with more has far more in 其他 than the store holds (30,000
// bytes), so the import refuses it as too long either way.
class ContactSink : public vcard::CardSink {
 public:
  ContactSink(Date today, VCardContacts* out, const std::function<bool()>& keepGoing)
      : today_(today), out_(out), keepGoing_(keepGoing) {}

  bool KeepGoing() override { return !keepGoing_ || keepGoing_(); }

  void Begin() override {
    card_.clear();
    seen_.reset();
    listed_ = 0;
    picture_ = damagedPhoto_ = qq_ = anyAdr_ = homeAdr_ = false;
  }

  void Property(VCardProperty&& p) override {
    if (Keep(p)) card_.push_back(std::move(p));
  }

  void End() override {
    Contact c;
    if (ContactFromVCard(card_, today_, &c)) {
      out_->contacts.push_back(std::move(c));
    } else {
      ++out_->nameless;
    }
    card_.clear();
  }

 private:
  static constexpr size_t kMaxListed = 10000;
  static constexpr const char* kSingles[] = {"VERSION",  "FN",     "N",        "X-QQ",       "X-YSL-GENDER",
                                             "X-YSL-AGE", "GENDER", "X-GENDER", "CATEGORIES", "BDAY",
                                             "NICKNAME", "ORG",    "TITLE",    "NOTE"};

  static bool Blank(std::string_view v, std::string_view blanks) { return v.find_first_not_of(blanks) == std::string_view::npos; }

  bool Keep(const VCardProperty& p) {
    for (size_t i = 0; i < std::size(kSingles); ++i) {
      if (p.name != kSingles[i]) continue;
      if (seen_[i]) return false;
      seen_[i] = true;
      return true;
    }
    if (p.name == "TEL" || p.name == "EMAIL" || p.name == "URL") {
      return !Blank(p.value, " \t") && listed_++ < kMaxListed;
    }
    if (p.name == "ADR") {
      // An empty address still counts as the first or the home one, which fill 家庭地址.
      const bool home = p.HasType("HOME");
      const bool needed = !anyAdr_ || (home && !homeAdr_);
      anyAdr_ = true;
      homeAdr_ = homeAdr_ || home;
      if (needed) return true;
      return !Blank(p.value, " \t;") && listed_++ < kMaxListed;
    }
    if (p.name == "PHOTO") {
      if (picture_ || !p.isBinary) return false;
      if (!p.cut && !p.binary.empty() && picture::SniffFormat(p.binary.data(), p.binary.size()) != picture::Format::Unknown) {
        picture_ = true;
        return true;
      }
      if (damagedPhoto_ || (p.binary.empty() && !p.cut)) return false;
      damagedPhoto_ = true;
      return true;
    }
    if (p.name == "IMPP") {
      if (qq_ || QqOfImpp(p).empty()) return false;
      qq_ = true;
      return true;
    }
    return false;
  }

  Date today_;
  VCardContacts* out_;
  const std::function<bool()>& keepGoing_;
  VCard card_;
  std::bitset<std::size(kSingles)> seen_;
  size_t listed_ = 0;
  bool picture_ = false, damagedPhoto_ = false, qq_ = false, anyAdr_ = false, homeAdr_ = false;
};

}  // namespace

struct VCardContactReader::State {
  State(vcard::ByteSource& source, Date today, size_t piece) : reader(source, piece), sink(today, &out, keepGoing) {}
  vcard::PieceReader reader;
  VCardContacts out;  // the contact of the card just read, if it had a name, and the nameless so far
  std::function<bool()> keepGoing;
  ContactSink sink;
};

VCardContactReader::VCardContactReader(vcard::ByteSource& source, Date today, size_t piece)
    : state_(std::make_unique<State>(source, today, piece)) {}
VCardContactReader::~VCardContactReader() = default;

VCardError VCardContactReader::Scan() { return state_->reader.Scan(); }

bool VCardContactReader::Next(Contact* contact, const std::function<bool()>& keepGoing) {
  state_->keepGoing = keepGoing;
  while (state_->out.contacts.empty()) {
    if (!state_->reader.NextCard(state_->sink)) return false;
  }
  *contact = std::move(state_->out.contacts.back());
  state_->out.contacts.clear();
  return true;
}

VCardError VCardContactReader::Result() const { return state_->reader.Result(); }
size_t VCardContactReader::Nameless() const { return state_->out.nameless; }

VCardContacts ReadVCardContacts(vcard::ByteSource& source, Date today, const std::function<bool()>& keepGoing,
                                size_t piece) {
  VCardContacts out;
  VCardContactReader reader(source, today, piece);
  Contact c;
  while (reader.Next(&c, keepGoing)) out.contacts.push_back(std::move(c));
  out.error = reader.Result();
  out.nameless = reader.Nameless();
  if (out.error != VCardError::None) {
    out.contacts.clear();
    out.nameless = 0;
  }
  return out;
}

VCardContacts ReadVCardContacts(std::string_view file, Date today, const std::function<bool()>& keepGoing) {
  VCardContacts out;
  ContactSink sink(today, &out, keepGoing);
  out.error = vcard::ReadCards(file, sink);
  if (out.error != VCardError::None) {
    out.contacts.clear();
    out.nameless = 0;
  }
  return out;
}

}  // namespace interop
