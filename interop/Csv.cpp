// CSV contacts: RFC 4180 records, the header names of Google, Outlook, Thunderbird and our own, and the two
// exports.
#include "interop/Csv.h"

#include <algorithm>
#include <array>
#include <map>

#include "interop/Ascii.h"
#include "interop/Charset.h"
#include "interop/FieldMapping.h"
#include "interop/ValueRules.h"

namespace interop {

namespace {

// What one row can make, whatever the file holds: columns past kMaxColumns are not read, and a cell stops
// growing at kMaxCellBytes. That is far above what the store keeps whole, so a cut value is still reported
// by the import as too long, never stored cut.
constexpr size_t kMaxColumns = 4096;
constexpr size_t kMaxCellBytes = 1u << 20;

// Google Contacts writes several values of one kind in one cell: "+86 138 1234 5678 ::: 021-6666 8888".
constexpr std::string_view kGoogleSeparator = " ::: ";

// What a column holds. Our own field names come first: they give the field exactly.
enum class Role {
  None, Field, DisplayName, FullName, Given, Middle, Family, Phone, Email, Web, Address, Organization, Department,
  Title, Gender, Categories, Birthday, BirthYear, BirthMonth, BirthDay, Nickname, Notes, Qq, CustomLabel,
  CustomValue, Labelled
};

// The parts of an address column.
enum Part : size_t { kStreet, kStreet2, kStreet3, kExtended, kPoBox, kCity, kRegion, kPostal, kCountry, kFormatted,
                     kPartCount };

struct Header {
  const char* name;
  Role role;
  int number;  // phones: the lower, the more it is the contact's number
};

// Headers with a number ("Phone 2 - Value") are matched by their pattern in ColumnOf, addresses by
// kAddressFamilies.
const Header kHeaders[] = {
    {"Display Name", Role::DisplayName, 0}, {"显示名称", Role::DisplayName, 0},
    {"Name", Role::FullName, 0},
    {"First Name", Role::Given, 0}, {"Given Name", Role::Given, 0}, {"名", Role::Given, 0},
    {"Middle Name", Role::Middle, 0}, {"Additional Name", Role::Middle, 0}, {"中间名", Role::Middle, 0},
    {"Last Name", Role::Family, 0}, {"Family Name", Role::Family, 0}, {"姓", Role::Family, 0},
    {"Mobile Phone", Role::Phone, 0}, {"Mobile Number", Role::Phone, 0},
    {"移动电话", Role::Phone, 0}, {"移动电话号码", Role::Phone, 0}, {"手机", Role::Phone, 0},
    {"Primary Phone", Role::Phone, 20}, {"主要电话", Role::Phone, 20},
    {"Home Phone", Role::Phone, 30}, {"住宅电话", Role::Phone, 30},
    {"Business Phone", Role::Phone, 40}, {"Work Phone", Role::Phone, 40},
    {"商务电话", Role::Phone, 40}, {"工作电话", Role::Phone, 40},
    {"Other Phone", Role::Phone, 50}, {"其他电话", Role::Phone, 50},
    {"Home Phone 2", Role::Phone, 60}, {"Business Phone 2", Role::Phone, 60}, {"Company Main Phone", Role::Phone, 60},
    {"Car Phone", Role::Phone, 60}, {"住宅电话 2", Role::Phone, 60}, {"商务电话 2", Role::Phone, 60},
    {"Business Fax", Role::Phone, 70}, {"Home Fax", Role::Phone, 70}, {"Other Fax", Role::Phone, 70},
    {"Fax Number", Role::Phone, 70}, {"Pager", Role::Phone, 70}, {"Pager Number", Role::Phone, 70},
    {"商务传真", Role::Phone, 70}, {"住宅传真", Role::Phone, 70}, {"传真号码", Role::Phone, 70},
    {"寻呼机", Role::Phone, 70}, {"寻呼机号码", Role::Phone, 70},
    {"E-mail Address", Role::Email, 0}, {"E-mail 2 Address", Role::Email, 0}, {"E-mail 3 Address", Role::Email, 0},
    {"电子邮件地址", Role::Email, 0}, {"电子邮件 2 地址", Role::Email, 0}, {"电子邮件 3 地址", Role::Email, 0},
    {"Primary Email", Role::Email, 0}, {"Secondary Email", Role::Email, 0},
    {"主要电子邮件", Role::Email, 0}, {"次要电子邮件", Role::Email, 0},
    {"Gender", Role::Gender, 0},
    {"Labels", Role::Categories, 0}, {"Group Membership", Role::Categories, 0}, {"Categories", Role::Categories, 0},
    {"类别", Role::Categories, 0},
    {"Birthday", Role::Birthday, 0}, {"生日", Role::Birthday, 0},
    {"Birth Year", Role::BirthYear, 0}, {"出生年份", Role::BirthYear, 0},
    {"Birth Month", Role::BirthMonth, 0}, {"出生月份", Role::BirthMonth, 0},
    {"Birth Day", Role::BirthDay, 0}, {"出生日", Role::BirthDay, 0},
    {"Nickname", Role::Nickname, 0}, {"昵称", Role::Nickname, 0},
    {"Organization Name", Role::Organization, 0}, {"Organization", Role::Organization, 0},
    {"Company", Role::Organization, 0}, {"单位", Role::Organization, 0}, {"公司", Role::Organization, 0},
    {"Organization Department", Role::Department, 0}, {"Department", Role::Department, 0},
    {"部门", Role::Department, 0},
    {"Organization Title", Role::Title, 0}, {"Job Title", Role::Title, 0}, {"职务", Role::Title, 0},
    {"职位", Role::Title, 0},
    {"Notes", Role::Notes, 0}, {"附注", Role::Notes, 0},
    {"Web Page", Role::Web, 0}, {"Web Page 1", Role::Web, 0}, {"Web Page 2", Role::Web, 0},
    {"网页", Role::Web, 0}, {"网页 1", Role::Web, 0}, {"网页 2", Role::Web, 0},
    {"QQ", Role::Qq, 0},
    // Thunderbird's columns without a field of their own: kept under their own names.
    {"Screen Name", Role::Labelled, 0},
    {"Custom 1", Role::Labelled, 0}, {"Custom 2", Role::Labelled, 0}, {"Custom 3", Role::Labelled, 0},
    {"Custom 4", Role::Labelled, 0},
    {"自定义 1", Role::Labelled, 0}, {"自定义 2", Role::Labelled, 0}, {"自定义 3", Role::Labelled, 0},
    {"自定义 4", Role::Labelled, 0},
};

// Address columns are a kind (home, work, other: the order in which they are the contact's address) and a
// part: "Home" + " " + "Street", "住宅地址 " + "街道".
struct AddressKind {
  const char* prefix;
  int slot;
};
struct AddressPartName {
  const char* suffix;
  Part part;
};
struct AddressFamily {
  std::vector<AddressKind> kinds;
  std::vector<AddressPartName> parts;
};
const AddressFamily kAddressFamilies[] = {
    // Outlook, English
    {{{"Home ", 1}, {"Business ", 2}, {"Other ", 3}},
     {{"Street", kStreet}, {"Street 2", kStreet2}, {"Street 3", kStreet3}, {"PO Box", kPoBox}, {"City", kCity},
      {"State", kRegion}, {"Postal Code", kPostal}, {"Country/Region", kCountry}, {"Country", kCountry}}},
    // Thunderbird, English
    {{{"Home ", 1}, {"Work ", 2}},
     {{"Address", kStreet}, {"Address 2", kStreet2}, {"City", kCity}, {"State", kRegion}, {"ZipCode", kPostal},
      {"Country", kCountry}}},
    // Outlook 2003/2007, Chinese
    {{{"住宅地址 ", 1}, {"商务地址 ", 2}, {"其他地址 ", 3}},
     {{"街道", kStreet}, {"街道 2", kStreet2}, {"街道 3", kStreet3}, {"邮政信箱", kPoBox}, {"市/县", kCity},
      {"省/市/自治区", kRegion}, {"邮政编码", kPostal}, {"国家/地区", kCountry}}},
    // Outlook 2010, Chinese
    {{{"住宅", 1}, {"商务", 2}, {"其他", 3}},
     {{"所在街道", kStreet}, {"所在街道 2", kStreet2}, {"所在街道 3", kStreet3}, {"所在地的市/县", kCity},
      {"所在地的省/市/自治区", kRegion}, {"所在地的邮政编码", kPostal}, {"所在国家/地区", kCountry}}},
    // Thunderbird, Chinese
    {{{"住宅", 1}, {"工作", 2}},
     {{"地址", kStreet}, {"地址 2", kStreet2}, {"所在城市", kCity}, {"所在省/直辖市/自治区", kRegion},
      {"邮政编码", kPostal}, {"所在国家/地区", kCountry}}},
};
// Google: "Address 2 - Street"; the formatted address counts only where the parts are all empty.
const AddressPartName kGoogleAddressParts[] = {
    {" - Street", kStreet}, {" - Extended Address", kExtended}, {" - PO Box", kPoBox}, {" - City", kCity},
    {" - Region", kRegion}, {" - Postal Code", kPostal}, {" - Country", kCountry}, {" - Formatted", kFormatted},
};

// Organisations: name, department, title.
enum OrgPart : size_t { kOrgName, kOrgDepartment, kOrgTitle, kOrgPartCount };

// "<prefix><number><suffix>", e.g. "Phone 2 - Value"; the number in *n.
bool MatchNumbered(std::string_view h, std::string_view prefix, std::string_view suffix, int* n) {
  if (h.size() <= prefix.size() + suffix.size()) return false;
  if (!StartsWithNoCase(h, prefix) || !EndsWithNoCase(h, suffix)) return false;
  const std::string_view digits = h.substr(prefix.size(), h.size() - prefix.size() - suffix.size());
  if (digits.empty() || digits.size() > 3) return false;
  int v = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *n = v;
  return true;
}

struct Column {
  Role role = Role::None;
  size_t field = 0;   // Role::Field; Role::Address: its Part; Role::Organization etc.: its OrgPart
  int number = 0;     // phones: priority; custom fields: their number; addresses, organisations: their slot
  std::string label;  // Role::Labelled: the column's own name
};

Column ColumnOf(std::string_view header) {
  const std::string h = Trim(header);
  for (size_t f = 0; f < kFieldCount; ++f) {
    if (EqualsNoCase(h, FieldLabel(f))) return {Role::Field, f, 0, {}};
  }
  for (const Header& k : kHeaders) {
    if (!EqualsNoCase(h, k.name)) continue;
    const size_t part = k.role == Role::Department ? kOrgDepartment : k.role == Role::Title ? kOrgTitle : kOrgName;
    return {k.role, part, k.number, k.role == Role::Labelled ? h : std::string()};
  }
  for (const AddressFamily& family : kAddressFamilies) {
    for (const AddressKind& kind : family.kinds) {
      if (!StartsWithNoCase(h, kind.prefix)) continue;
      const std::string_view rest = std::string_view(h).substr(std::string_view(kind.prefix).size());
      for (const AddressPartName& p : family.parts) {
        if (EqualsNoCase(rest, p.suffix)) return {Role::Address, p.part, kind.slot, {}};
      }
    }
  }
  int n;
  for (const AddressPartName& p : kGoogleAddressParts) {
    if (MatchNumbered(h, "Address ", p.suffix, &n)) return {Role::Address, p.part, n, {}};
  }
  if (MatchNumbered(h, "Organization ", " - Name", &n)) return {Role::Organization, kOrgName, n, {}};
  if (MatchNumbered(h, "Organization ", " - Department", &n)) return {Role::Department, kOrgDepartment, n, {}};
  if (MatchNumbered(h, "Organization ", " - Title", &n)) return {Role::Title, kOrgTitle, n, {}};
  if (MatchNumbered(h, "Phone ", " - Value", &n)) return {Role::Phone, 0, 10 + n, {}};
  if (MatchNumbered(h, "E-mail ", " - Value", &n)) return {Role::Email, 0, n, {}};
  if (MatchNumbered(h, "Website ", " - Value", &n)) return {Role::Web, 0, n, {}};
  if (MatchNumbered(h, "Custom Field ", " - Label", &n) || MatchNumbered(h, "Custom Field ", " - Type", &n)) {
    return {Role::CustomLabel, 0, n, {}};
  }
  if (MatchNumbered(h, "Custom Field ", " - Value", &n)) return {Role::CustomValue, 0, n, {}};
  return {};
}

// The values of a Google cell, each trimmed; one value for a cell without the separator.
std::vector<std::string> SplitValues(std::string_view v) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t at = v.find(kGoogleSeparator, from);
    out.push_back(TrimValue(v.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from)));
    if (at == std::string_view::npos) return out;
    from = at + kGoogleSeparator.size();
  }
}

// Google's labels: "* myContacts ::: 朋友"; the system's own labels (with '*') are left out.
std::string CategoriesOf(const std::string& v) {
  if (v.find(kGoogleSeparator) == std::string::npos && (v.empty() || v[0] != '*')) return v;
  std::string out;
  for (const std::string& part : SplitValues(v)) {
    if (part.empty() || part[0] == '*') continue;
    if (!out.empty()) out += ',';
    out += part;
  }
  return out;
}

// A birthday from Thunderbird's three columns, as a date AgeFromBirthday reads: "1990-01-15", "--01-15"
// without a year.
std::string BirthdayFromParts(const std::string& year, const std::string& month, const std::string& day) {
  auto two = [](const std::string& s) { return s.size() == 1 && s[0] >= '0' && s[0] <= '9' ? "0" + s : s; };
  if (month.empty() && day.empty()) return year;
  std::string out = year.empty() ? "-" : year;
  out += "-" + two(month);
  if (!day.empty()) out += "-" + two(day);
  return out;
}

// Outlook writes "0/0/00" for a contact without a birthday.
bool IsNoDate(std::string_view s) {
  return s.find_first_not_of("0/-. ") == std::string_view::npos;
}

std::string JoinBlank(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return a + b;
  return a + " " + b;
}

// The apostrophe our export sets before a cell a spreadsheet would take for a formula (OWASP's CSV
// injection: = + - @ TAB CR), after any apostrophes of the value's own, so that taking one off gives the
// value back exactly.
bool LooksLikeFormula(std::string_view v) {
  const size_t i = v.find_first_not_of('\'');
  if (i == std::string_view::npos) return false;
  const char c = v[i];
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}
// A telephone or a plain number ("+86 138 1234 5678", "-"): nothing a spreadsheet could run, only sums, and an
// apostrophe would stay in the number at Google and in Outlook. It goes bare, unless the value's own
// apostrophes come first (then the guard is what lets our reader give them back).
bool IsBareNumber(std::string_view v) {
  if (v.empty() || (v[0] != '+' && v[0] != '-')) return false;
  return v.find_first_not_of("0123456789 +-()./") == std::string_view::npos;
}
std::string_view WithoutFormulaGuard(std::string_view v) {
  return !v.empty() && v[0] == '\'' && LooksLikeFormula(v) ? v.substr(1) : v;
}

bool ContactFromRow(const std::vector<Column>& columns, const std::vector<std::string>& row, Date today,
                    Contact* contact) {
  Contact c;
  bool own[kFieldCount] = {};
  std::string display, full, given, middle, family, nickname, notes, gender, birthday, birthYear, birthMonth,
      birthDay, categories, qq;
  struct Phone {
    int priority;
    std::string number;
  };
  std::vector<Phone> phones;
  std::vector<std::string> emails, webs, labelled;
  std::map<int, std::array<std::vector<std::string>, kPartCount>> addresses;
  std::map<int, std::array<std::vector<std::string>, kOrgPartCount>> organizations;
  // Google pairs "Custom Field N - Label" with "Custom Field N - Value"; where a number comes again, the
  // second label goes with the second value of that number.
  std::map<int, std::vector<std::string>> customLabels;
  struct CustomValue {
    int number;
    size_t occurrence;
    std::string value;
  };
  std::vector<CustomValue> customValues;
  std::map<int, size_t> customValueCount;
  for (size_t i = 0; i < columns.size() && i < row.size(); ++i) {
    const Column& col = columns[i];
    std::string v = WithCrLf(WithoutFormulaGuard(row[i]));
    if (col.role == Role::Field) {
      c.fields[col.field] = col.field == kOther ? v : col.field == kName ? NameFromText(v) : TrimValue(v);
      own[col.field] = true;
      continue;
    }
    if (col.role == Role::CustomValue) {  // counted even when empty: it keeps its place beside its label
      const size_t k = customValueCount[col.number]++;
      if (!TrimValue(v).empty()) customValues.push_back({col.number, k, std::move(v)});
      continue;
    }
    if (col.role == Role::CustomLabel) {
      customLabels[col.number].push_back(TrimValue(v));
      continue;
    }
    if (col.role == Role::Notes) {
      if (!v.empty()) AppendLine(notes, v);
      continue;
    }
    const std::string t = TrimValue(v);
    if (t.empty()) continue;
    switch (col.role) {
      case Role::None: case Role::Field: case Role::Notes: case Role::CustomLabel: case Role::CustomValue: break;
      case Role::DisplayName: display = t; break;
      case Role::FullName: full = t; break;
      case Role::Given: given = t; break;
      case Role::Middle: middle = t; break;
      case Role::Family: family = t; break;
      case Role::Phone:
        for (std::string& p : SplitValues(v)) {
          if (!p.empty()) phones.push_back({col.number, std::move(p)});
        }
        break;
      case Role::Email:
      case Role::Web:
        for (std::string& p : SplitValues(v)) {
          if (!p.empty()) (col.role == Role::Email ? emails : webs).push_back(std::move(p));
        }
        break;
      case Role::Address:
      case Role::Organization:
      case Role::Department:
      case Role::Title: {
        // A column that comes again adds further addresses or organisations.
        std::vector<std::string>& values = col.role == Role::Address ? addresses[col.number][col.field]
                                                                      : organizations[col.number][col.field];
        for (std::string& p : SplitValues(v)) values.push_back(std::move(p));
        break;
      }
      case Role::Gender: gender = t; break;
      case Role::Categories: categories = CategoriesOf(t); break;
      case Role::Birthday: birthday = t; break;
      case Role::BirthYear: birthYear = t; break;
      case Role::BirthMonth: birthMonth = t; break;
      case Role::BirthDay: birthDay = t; break;
      case Role::Nickname: nickname = t; break;
      case Role::Qq: qq = t; break;
      case Role::Labelled: labelled.push_back(col.label + "：" + t); break;
    }
  }

  // Lines of 其他 for what has no field of its own, after the notes in the order the vCard reader gives them:
  // birthday, organisations, addresses, phones, e-mails, web sites, then the others in column order.
  std::vector<std::string> birthdayLines, organizationLines, addressLines, phoneLines, emailLines, webLines;
  auto set = [&](size_t f, const std::string& v) {
    if (!own[f]) c.fields[f] = v;
  };

  // Custom fields: QQ and 年龄 have fields of their own; the others are lines under their own labels.
  for (const CustomValue& cv : customValues) {
    const std::vector<std::string>& labels = customLabels[cv.number];
    std::string label = cv.occurrence < labels.size() ? labels[cv.occurrence] : std::string();
    if (label.empty()) label = "Custom Field " + std::to_string(cv.number);
    if (label == FieldLabel(kAge)) {
      if (!own[kAge] && c.fields[kAge].empty()) c.fields[kAge] = TrimValue(cv.value);
      continue;
    }
    const bool isQq = EqualsNoCase(label, "QQ") || label == FieldLabel(kQq);
    for (const std::string& p : SplitValues(cv.value)) {
      if (p.empty()) continue;
      if (isQq && qq.empty()) {
        qq = p;
      } else {
        labelled.push_back(label + "：" + p);
      }
    }
  }

  // The name: ours, else the display name, the whole name, the name's parts.
  set(kName, NameFromText(!display.empty() ? display : !full.empty() ? full : JoinName(given, middle, family)));

  // The first phone by priority, then in column order; the others are lines.
  size_t best = phones.size();
  for (size_t i = 0; i < phones.size(); ++i) {
    if (best == phones.size() || phones[i].priority < phones[best].priority) best = i;
  }
  if (own[kTelephone]) best = phones.size();
  if (best < phones.size()) c.fields[kTelephone] = phones[best].number;
  for (size_t i = 0; i < phones.size(); ++i) {
    if (i != best) phoneLines.push_back(kPhoneLabel + phones[i].number);
  }
  for (const std::string& e : emails) emailLines.push_back(kEmailLabel + e);
  for (const std::string& w : webs) webLines.push_back(kWebLabel + w);

  // Addresses: a Google cell's k-th value of each part makes its k-th address. The first one is the field
  // (and its postal code 邮政编码) unless the file gives those fields itself; the others are lines.
  bool mainAddress = own[kAddress] || own[kPostalCode];
  for (const auto& slot : addresses) {
    const auto& parts = slot.second;
    size_t count = 0;
    for (const std::vector<std::string>& p : parts) count = std::max(count, p.size());
    for (size_t k = 0; k < count; ++k) {
      auto part = [&](size_t p) { return k < parts[p].size() ? parts[p][k] : std::string(); };
      AddressParts a;
      for (const size_t p : {kStreet, kStreet2, kStreet3, kExtended, kPoBox}) {
        if (!part(p).empty()) a.street.push_back(part(p));
      }
      a.city = part(kCity), a.region = part(kRegion), a.postal = part(kPostal), a.country = part(kCountry);
      if (a.street.empty() && a.city.empty() && a.region.empty() && a.country.empty() && !part(kFormatted).empty()) {
        a.street.push_back(part(kFormatted));
      }
      if (!mainAddress) {
        mainAddress = true;
        c.fields[kAddress] = JoinAddress(a, false);
        c.fields[kPostalCode] = a.postal;
        continue;
      }
      const std::string text = JoinAddress(a, true);
      if (!text.empty()) addressLines.push_back(kAddressLabel + text);
    }
  }

  // The birthday: the age from it, and the date as written.
  if (birthday.empty()) birthday = BirthdayFromParts(birthYear, birthMonth, birthDay);
  if (IsNoDate(birthday)) birthday.clear();
  if (!birthday.empty()) {
    if (!own[kAge] && c.fields[kAge].empty()) c.fields[kAge] = AgeFromBirthday(birthday, today);
    birthdayLines.push_back(kBirthdayLabel + birthday);
  }

  // 备注 holds the nickname, else the first organisation and title; what it cannot hold are lines.
  std::string firstOrganization;
  bool remarksFree = !own[kRemarks] && nickname.empty();
  for (const auto& slot : organizations) {
    const auto& parts = slot.second;
    size_t count = 0;
    for (const std::vector<std::string>& p : parts) count = std::max(count, p.size());
    for (size_t k = 0; k < count; ++k) {
      auto part = [&](size_t p) { return k < parts[p].size() ? parts[p][k] : std::string(); };
      const std::string name = JoinBlank(part(kOrgName), part(kOrgDepartment));
      const std::string title = part(kOrgTitle);
      if (name.empty() && title.empty()) continue;
      if (firstOrganization.empty()) firstOrganization = name;
      if (remarksFree) {
        remarksFree = false;
        c.fields[kRemarks] = JoinBlank(name, title);
        continue;
      }
      if (!name.empty()) organizationLines.push_back(kOrganizationLabel + name);
      if (!title.empty()) organizationLines.push_back(kTitleLabel + title);
    }
  }
  if (!nickname.empty()) set(kRemarks, nickname);

  // 其他: ours, the notes, then the lines.
  std::string& other = c.fields[kOther];
  if (!notes.empty()) AppendLine(other, notes);
  for (const std::vector<std::string>* group :
       {&birthdayLines, &organizationLines, &addressLines, &phoneLines, &emailLines, &webLines, &labelled}) {
    for (const std::string& l : *group) AppendLine(other, l);
    c.extraLines = c.extraLines || !group->empty();
  }

  if (!qq.empty()) set(kQq, qq);
  if (!gender.empty()) set(kSex, gender);  // as written: a CSV has no codes of its own
  set(kRelation, categories);
  if (c.fields[kName].empty()) {
    c.fields[kName] = NameFromText(
        FallbackName({nickname, firstOrganization, emails.empty() ? std::string() : emails[0], c.fields[kTelephone]}));
  }
  if (c.fields[kName].empty()) return false;
  *contact = std::move(c);
  return true;
}

// A cell as the export writes it: without the characters no reader takes (NUL and the other C0 controls
// but TAB, CR and LF), guarded against formulas, quoted where needed.
std::string Cell(std::string_view value, bool* controlsDropped) {
  std::string v;
  v.reserve(value.size() + 1);
  for (const char ch : value) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (u < 0x20 && ch != '\t' && ch != '\r' && ch != '\n') {
      *controlsDropped = true;
      continue;
    }
    v += ch;
  }
  if (LooksLikeFormula(v) && !IsBareNumber(v)) v.insert(v.begin(), '\'');
  bool quote = !v.empty() && (v.front() == ' ' || v.back() == ' ' || v.front() == '\t' || v.back() == '\t');
  for (const char c : v) quote = quote || c == ',' || c == '"' || c == '\r' || c == '\n';
  if (!quote) return v;
  std::string out = "\"";
  for (const char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// The exported columns in order: a header and the field it holds (kFieldCount: none); a custom field's label
// column holds its label when the field has a value.
struct ExportColumn {
  std::string header;
  size_t field;
  std::string label;
};

std::vector<ExportColumn> MakeExportColumns(CsvKind kind) {
  std::vector<ExportColumn> cols;
  int custom = 0;
  for (const FieldMapping& m : kFieldMappings) {
    if (kind == CsvKind::OutlookChinese) {
      cols.push_back({m.outlook, m.field, {}});
      if (m.field == kName) cols.push_back({"姓", kFieldCount, {}});
    } else if (m.google) {
      cols.push_back({m.google, m.field, {}});
      if (m.field == kName) {
        cols.push_back({"Middle Name", kFieldCount, {}});
        cols.push_back({"Last Name", kFieldCount, {}});
      }
    } else {
      ++custom;
      const std::string n = std::to_string(custom);
      cols.push_back({"Custom Field " + n + " - Label", m.field, FieldLabel(m.field)});
      cols.push_back({"Custom Field " + n + " - Value", m.field, {}});
    }
  }
  return cols;
}

const std::vector<ExportColumn>& ExportColumns(CsvKind kind) {
  static const std::vector<ExportColumn> google = MakeExportColumns(CsvKind::Google);
  static const std::vector<ExportColumn> outlook = MakeExportColumns(CsvKind::OutlookChinese);
  return kind == CsvKind::Google ? google : outlook;
}

// RFC 4180 records one at a time, in one pass: quoted cells may hold commas, quotes ("") and line breaks;
// a quoted cell is the quoted part plus what follows up to the separator. Empty lines are no records.
class RecordReader {
 public:
  explicit RecordReader(std::string_view s) : s_(s) {}

  // The next record's first maxCells cells (the rest are read past); false at the end of the text, or at a
  // quote left open (then malformed()).
  bool Next(std::vector<std::string>* cells, size_t maxCells) {
    cells->clear();
    std::string cell;
    size_t length = 0;  // of the cell as written, kept or not
    size_t count = 0;   // cells ended on this record
    bool any = false;   // something seen on this record
    auto add = [&](char c) {
      if (count < maxCells && cell.size() < kMaxCellBytes) cell += c;
      ++length;
    };
    auto endCell = [&] {
      if (count++ < maxCells) cells->push_back(std::move(cell));
      cell.clear();
      length = 0;
    };
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '"' && length == 0) {
        ++i_;
        bool closed = false;
        while (i_ < s_.size()) {
          if (s_[i_] == '"') {
            if (i_ + 1 < s_.size() && s_[i_ + 1] == '"') {
              add('"');
              i_ += 2;
              continue;
            }
            ++i_;
            closed = true;
            break;
          }
          add(s_[i_++]);
        }
        if (!closed) {
          malformed_ = true;
          return false;
        }
        any = true;
        continue;
      }
      if (c == ',') {
        endCell();
        any = true;
        ++i_;
        continue;
      }
      if (c == '\r' || c == '\n') {
        if (c == '\r' && i_ + 1 < s_.size() && s_[i_ + 1] == '\n') ++i_;
        ++i_;
        if (any) {
          endCell();
          return true;
        }
        continue;
      }
      add(c);
      any = true;
      ++i_;
    }
    if (any) {
      endCell();
      return true;
    }
    return false;
  }

  bool malformed() const { return malformed_; }

 private:
  std::string_view s_;
  size_t i_ = 0;
  bool malformed_ = false;
};

}  // namespace

CsvContacts ReadCsvContacts(std::string_view file, Date today, const std::function<bool()>& keepGoing) {
  CsvContacts out;
  const DetectedCharset d = DetectCharset(file);
  const std::string_view body = file.substr(d.bomLength);
  const std::string text = ToUtf8(body, d.charset);
  if (text.find('\0') != std::string::npos) {
    out.error = CsvError::Binary;
    return out;
  }
  RecordReader reader(text);
  std::vector<std::string> record;
  const bool headed = reader.Next(&record, kMaxColumns);
  std::vector<Column> columns;
  bool known = false, thunderbird = false;
  for (const std::string& h : record) {
    columns.push_back(ColumnOf(h));
    known = known || columns.back().role != Role::None;
    thunderbird = thunderbird || columns.back().role == Role::DisplayName;
  }
  // Thunderbird's Chinese export names its notes 备注, which is our own remarks field's name.
  for (size_t i = 0; thunderbird && i < columns.size(); ++i) {
    if (columns[i].role == Role::Field && columns[i].field == kRemarks) columns[i] = {Role::Notes, 0, 0, {}};
  }
  if (!headed || !known) {
    while (reader.Next(&record, 0)) {
    }
    out.error = reader.malformed() ? CsvError::Malformed : CsvError::NoHeader;
    return out;
  }
  while (reader.Next(&record, columns.size())) {
    if (keepGoing && !keepGoing()) {
      out = CsvContacts();
      out.error = CsvError::Cancelled;
      return out;
    }
    Contact c;
    if (ContactFromRow(columns, record, today, &c)) {
      out.contacts.push_back(std::move(c));
    } else {
      ++out.nameless;
    }
  }
  if (reader.malformed()) {
    out = CsvContacts();
    out.error = CsvError::Malformed;
  }
  return out;
}

std::string WriteCsvHeader(CsvKind kind) {
  std::string out;
  bool dropped = false;
  for (const ExportColumn& c : ExportColumns(kind)) {
    if (!out.empty()) out += ',';
    out += Cell(c.header, &dropped);
  }
  return out + "\r\n";
}

std::string WriteCsvRecord(CsvKind kind, const Contact& contact, bool* controlsDropped) {
  bool dropped = false;
  std::string out;
  bool first = true;
  for (const ExportColumn& c : ExportColumns(kind)) {
    if (!first) out += ',';
    first = false;
    if (c.field >= kFieldCount) continue;
    if (!c.label.empty()) {
      if (!contact.fields[c.field].empty()) out += Cell(c.label, &dropped);
    } else {
      out += Cell(contact.fields[c.field], &dropped);
    }
  }
  if (controlsDropped) *controlsDropped = dropped;
  return out + "\r\n";
}

}  // namespace interop
