// CSV contacts: RFC 4180 records, the header names of Google, Outlook and our own, and the two exports.
#include "interop/Csv.h"

#include <cstdlib>

#include "interop/Ascii.h"
#include "interop/Charset.h"
#include "interop/FieldMapping.h"
#include "interop/ValueRules.h"

namespace interop {

namespace {

// What a column holds. Our own field names come first: they give the field exactly.
enum class Role {
  None, Field, FullName, Given, Middle, Family, Phone, Email, Street, City, Region, Postal, Gender,
  Categories, Birthday, Nickname, Organization, Title, Notes, Web, Qq, CustomLabel, CustomValue
};

struct Header {
  const char* name;
  Role role;
  int priority;  // phones: the lower, the more it is the contact's number
};

// Headers with a number ("Phone 2 - Value") are matched by their pattern in RoleOf.
const Header kHeaders[] = {
    {"Name", Role::FullName, 0},
    {"First Name", Role::Given, 0}, {"Given Name", Role::Given, 0}, {"名", Role::Given, 0},
    {"Middle Name", Role::Middle, 0}, {"Additional Name", Role::Middle, 0}, {"中间名", Role::Middle, 0},
    {"Last Name", Role::Family, 0}, {"Family Name", Role::Family, 0}, {"姓", Role::Family, 0},
    {"Mobile Phone", Role::Phone, 0}, {"移动电话", Role::Phone, 0}, {"手机", Role::Phone, 0},
    {"Primary Phone", Role::Phone, 20}, {"主要电话", Role::Phone, 20},
    {"Home Phone", Role::Phone, 30}, {"住宅电话", Role::Phone, 30},
    {"Business Phone", Role::Phone, 40}, {"商务电话", Role::Phone, 40},
    {"Other Phone", Role::Phone, 50}, {"其他电话", Role::Phone, 50},
    {"E-mail Address", Role::Email, 0}, {"E-mail 2 Address", Role::Email, 0}, {"E-mail 3 Address", Role::Email, 0},
    {"电子邮件地址", Role::Email, 0}, {"电子邮件 2 地址", Role::Email, 0}, {"电子邮件 3 地址", Role::Email, 0},
    {"Address 1 - Street", Role::Street, 0}, {"Home Street", Role::Street, 0},
    {"住宅地址 街道", Role::Street, 0}, {"住宅所在街道", Role::Street, 0},
    {"Address 1 - City", Role::City, 0}, {"Home City", Role::City, 0},
    {"住宅地址 市/县", Role::City, 0}, {"住宅所在地的市/县", Role::City, 0},
    {"Address 1 - Region", Role::Region, 0}, {"Home State", Role::Region, 0},
    {"住宅地址 省/市/自治区", Role::Region, 0}, {"住宅所在地的省/市/自治区", Role::Region, 0},
    {"Address 1 - Postal Code", Role::Postal, 0}, {"Home Postal Code", Role::Postal, 0},
    {"住宅地址 邮政编码", Role::Postal, 0}, {"住宅所在地的邮政编码", Role::Postal, 0},
    {"Gender", Role::Gender, 0},
    {"Labels", Role::Categories, 0}, {"Group Membership", Role::Categories, 0}, {"Categories", Role::Categories, 0},
    {"类别", Role::Categories, 0},
    {"Birthday", Role::Birthday, 0}, {"生日", Role::Birthday, 0},
    {"Nickname", Role::Nickname, 0}, {"昵称", Role::Nickname, 0},
    {"Organization Name", Role::Organization, 0}, {"Organization 1 - Name", Role::Organization, 0},
    {"Company", Role::Organization, 0}, {"单位", Role::Organization, 0}, {"公司", Role::Organization, 0},
    {"Organization Title", Role::Title, 0}, {"Organization 1 - Title", Role::Title, 0}, {"Job Title", Role::Title, 0},
    {"职务", Role::Title, 0},
    {"Notes", Role::Notes, 0}, {"附注", Role::Notes, 0},
    {"Web Page", Role::Web, 0}, {"网页", Role::Web, 0},
    {"QQ", Role::Qq, 0},
};

// "<prefix><number><suffix>", e.g. "Phone 2 - Value"; the number in *n.
bool MatchNumbered(std::string_view h, std::string_view prefix, std::string_view suffix, int* n) {
  if (h.size() <= prefix.size() + suffix.size()) return false;
  if (!EqualsNoCase(h.substr(0, prefix.size()), prefix)) return false;
  if (!EqualsNoCase(h.substr(h.size() - suffix.size()), suffix)) return false;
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
  size_t field = 0;   // Role::Field
  int number = 0;     // phones: priority; custom fields: their number
};

Column ColumnOf(std::string_view header) {
  const std::string h = Trim(header);
  Column c;
  for (size_t f = 0; f < kFieldCount; ++f) {
    if (EqualsNoCase(h, FieldLabel(f))) return {Role::Field, f, 0};
  }
  for (const Header& k : kHeaders) {
    if (EqualsNoCase(h, k.name)) return {k.role, 0, k.priority};
  }
  int n;
  if (MatchNumbered(h, "Phone ", " - Value", &n)) return {Role::Phone, 0, 10 + n};
  if (MatchNumbered(h, "E-mail ", " - Value", &n)) return {Role::Email, 0, n};
  if (MatchNumbered(h, "Website ", " - Value", &n)) return {Role::Web, 0, n};
  if (MatchNumbered(h, "Custom Field ", " - Label", &n) || MatchNumbered(h, "Custom Field ", " - Type", &n)) {
    return {Role::CustomLabel, 0, n};
  }
  if (MatchNumbered(h, "Custom Field ", " - Value", &n)) return {Role::CustomValue, 0, n};
  return c;
}

// Google's labels: "* myContacts ::: 朋友"; the system's own labels (with '*') are left out.
std::string CategoriesOf(const std::string& v) {
  if (v.find(" ::: ") == std::string::npos && (v.empty() || v[0] != '*')) return v;
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t at = v.find(" ::: ", from);
    const std::string part = Trim(v.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (!part.empty() && part[0] != '*') {
      if (!out.empty()) out += ',';
      out += part;
    }
    if (at == std::string::npos) break;
    from = at + 5;
  }
  return out;
}

bool ContactFromRow(const std::vector<Column>& columns, const std::vector<std::string>& row, Date today,
                    Contact* contact) {
  Contact c;
  bool own[kFieldCount] = {};
  std::string full, given, middle, family, street, city, region, nickname, organization, title, notes, extra;
  std::string email, gender, birthday, categories, qq, postal;
  struct Phone {
    int priority;
    std::string number;
  };
  std::vector<Phone> phones;
  std::vector<std::pair<int, std::string>> customLabels, customValues;
  for (size_t i = 0; i < columns.size() && i < row.size(); ++i) {
    const std::string v = WithCrLf(row[i]);
    const Column& col = columns[i];
    if (v.empty() && col.role != Role::Field) continue;
    switch (col.role) {
      case Role::None: break;
      case Role::Field: c.fields[col.field] = v; own[col.field] = true; break;
      case Role::FullName: full = v; break;
      case Role::Given: given = v; break;
      case Role::Middle: middle = v; break;
      case Role::Family: family = v; break;
      case Role::Phone: phones.push_back({col.number, v}); break;
      case Role::Email:
        if (email.empty()) email = v;
        AppendLine(extra, kEmailLabel + v);
        break;
      case Role::Street: street = v; break;
      case Role::City: city = v; break;
      case Role::Region: region = v; break;
      case Role::Postal: postal = v; break;
      case Role::Gender: gender = v; break;
      case Role::Categories: categories = CategoriesOf(v); break;
      case Role::Birthday: birthday = v; break;
      case Role::Nickname: nickname = v; break;
      case Role::Organization: organization = v; break;
      case Role::Title: title = v; break;
      case Role::Notes: notes = v; break;
      case Role::Web: AppendLine(extra, kWebLabel + v); break;
      case Role::Qq: qq = v; break;
      case Role::CustomLabel: customLabels.emplace_back(col.number, Trim(v)); break;
      case Role::CustomValue: customValues.emplace_back(col.number, v); break;
    }
  }
  for (const auto& [n, label] : customLabels) {
    for (const auto& [m, value] : customValues) {
      if (n != m) continue;
      if (EqualsNoCase(label, "QQ") || label == FieldLabel(kQq)) {
        if (qq.empty()) qq = value;
      } else if (label == FieldLabel(kAge)) {
        if (!own[kAge] && c.fields[kAge].empty()) c.fields[kAge] = value;
      } else {
        AppendLine(extra, label + "：" + value);
      }
    }
  }
  auto set = [&](size_t f, const std::string& v) {
    if (!own[f]) c.fields[f] = v;
  };
  set(kName, !full.empty() ? full : JoinName(given, middle, family));
  // The first phone by priority, then in column order; the others go to 其他.
  size_t best = phones.size();
  for (size_t i = 0; i < phones.size(); ++i) {
    if (best == phones.size() || phones[i].priority < phones[best].priority) best = i;
  }
  if (best < phones.size()) set(kTelephone, phones[best].number);
  std::string other = notes;
  if (!own[kOther]) {
    for (size_t i = 0; i < phones.size(); ++i) {
      if (i != best) AppendLine(extra, kPhoneLabel + phones[i].number);
    }
    if (!extra.empty()) AppendLine(other, extra);
    c.fields[kOther] = other;
  }
  const std::vector<std::string> place = {region, city, street};
  std::string address;
  for (const std::string& p : place) {
    if (p.empty()) continue;
    if (!address.empty() && !HasNonAscii(region + city + street)) address += ", ";
    address += p;
  }
  set(kAddress, address);
  set(kPostalCode, postal);
  if (!qq.empty()) set(kQq, qq);
  if (!gender.empty()) set(kSex, gender);  // as written: a CSV has no codes of its own
  set(kRelation, categories);
  if (!birthday.empty() && !own[kAge] && c.fields[kAge].empty()) c.fields[kAge] = AgeFromBirthday(birthday, today);
  set(kRemarks, !nickname.empty() ? nickname : [&] {
    std::string r = organization;
    if (!title.empty()) r += (r.empty() ? "" : " ") + title;
    return r;
  }());
  if (c.fields[kName].empty()) c.fields[kName] = FallbackName({nickname, organization, email, c.fields[kTelephone]});
  if (c.fields[kName].empty()) return false;
  *contact = std::move(c);
  return true;
}

std::string Cell(std::string_view v) {
  bool quote = !v.empty() && (v.front() == ' ' || v.back() == ' ' || v.front() == '\t' || v.back() == '\t');
  for (const char c : v) quote = quote || c == ',' || c == '"' || c == '\r' || c == '\n';
  if (!quote) return std::string(v);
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

// RFC 4180 records: quoted cells may hold commas, quotes ("") and line breaks. False for a quote left open.
bool ParseCsvRecords(std::string_view s, std::vector<std::vector<std::string>>* records) {
  records->clear();
  std::vector<std::string> record;
  std::string cell;
  size_t i = 0;
  bool any = false;  // something seen on this record
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"' && cell.empty()) {
      // A quoted cell; the whole cell is the quoted part plus what follows up to the separator.
      ++i;
      bool closed = false;
      while (i < s.size()) {
        if (s[i] == '"') {
          if (i + 1 < s.size() && s[i + 1] == '"') {
            cell += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        cell += s[i++];
      }
      if (!closed) return false;
      any = true;
      continue;
    }
    if (c == ',') {
      record.push_back(std::move(cell));
      cell.clear();
      any = true;
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      ++i;
      if (any || !cell.empty()) {
        record.push_back(std::move(cell));
        records->push_back(std::move(record));
      }
      record.clear();
      cell.clear();
      any = false;
      continue;
    }
    cell += c;
    any = true;
    ++i;
  }
  if (any || !cell.empty()) {
    record.push_back(std::move(cell));
    records->push_back(std::move(record));
  }
  return true;
}

}  // namespace

CsvContacts ReadCsvContacts(std::string_view file, Date today) {
  CsvContacts out;
  const DetectedCharset d = DetectCharset(file);
  const std::string_view body = file.substr(d.bomLength);
  const std::string text = ToUtf8(body, d.charset);
  if (text.find('\0') != std::string::npos) {
    out.error = CsvError::Binary;
    return out;
  }
  std::vector<std::vector<std::string>> records;
  if (!ParseCsvRecords(text, &records)) {
    out.error = CsvError::Malformed;
    return out;
  }
  if (records.empty()) {
    out.error = CsvError::NoHeader;
    return out;
  }
  std::vector<Column> columns;
  bool known = false;
  for (const std::string& h : records[0]) {
    columns.push_back(ColumnOf(h));
    known = known || columns.back().role != Role::None;
  }
  if (!known) {
    out.error = CsvError::NoHeader;
    return out;
  }
  for (size_t r = 1; r < records.size(); ++r) {
    Contact c;
    if (ContactFromRow(columns, records[r], today, &c)) {
      out.contacts.push_back(std::move(c));
    } else {
      ++out.nameless;
    }
  }
  return out;
}

std::string WriteCsvHeader(CsvKind kind) {
  std::string out;
  for (const ExportColumn& c : ExportColumns(kind)) {
    if (!out.empty()) out += ',';
    out += Cell(c.header);
  }
  return out + "\r\n";
}

std::string WriteCsvRecord(CsvKind kind, const Contact& contact, bool* controlsDropped) {
  if (controlsDropped) *controlsDropped = false;
  std::string out;
  bool first = true;
  for (const ExportColumn& c : ExportColumns(kind)) {
    if (!first) out += ',';
    first = false;
    if (c.field >= kFieldCount) continue;
    if (!c.label.empty()) {
      if (!contact.fields[c.field].empty()) out += Cell(c.label);
    } else {
      out += Cell(contact.fields[c.field]);
    }
  }
  return out + "\r\n";
}

}  // namespace interop
