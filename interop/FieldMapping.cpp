// The fields' own names, the labelled lines of 其他, and the value rules shared by the vCard and CSV readers.
#include <cstdio>

#include "interop/Ascii.h"
#include "interop/Contact.h"

namespace interop {

namespace {

const char* const kFieldLabels[kFieldCount] = {
    "姓名", "年龄", "性别", "关系", "备注", "腾讯QQ", "邮政编码", "联系电话", "家庭地址", "其他",
};

bool HasNonAscii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

// Reads up to maxDigits decimal digits at s[*i].
bool ReadNumber(std::string_view s, size_t* i, size_t maxDigits, int* value) {
  size_t n = 0;
  int v = 0;
  while (*i < s.size() && n < maxDigits && s[*i] >= '0' && s[*i] <= '9') {
    v = v * 10 + (s[*i] - '0');
    ++*i, ++n;
  }
  *value = v;
  return n > 0;
}

}  // namespace

const FieldMapping kFieldMappings[kFieldCount] = {
    // field      vCard         own    Google                      Outlook (Chinese)
    {kName,       "FN",         false, "First Name",               "名"},
    {kAge,        "X-YSL-AGE",  true,  nullptr,                    "年龄"},
    {kSex,        "X-YSL-GENDER", true, "Gender",                  "性别"},
    {kRelation,   "CATEGORIES", false, "Labels",                   "类别"},
    {kRemarks,    "NICKNAME",   false, "Nickname",                 "单位"},
    {kQq,         "X-QQ",       true,  nullptr,                    "腾讯QQ"},
    {kPostalCode, "ADR",        false, "Address 1 - Postal Code",  "住宅地址 邮政编码"},
    {kTelephone,  "TEL",        false, "Phone 1 - Value",          "移动电话"},
    {kAddress,    "ADR",        false, "Address 1 - Street",       "住宅地址 街道"},
    {kOther,      "NOTE",       false, "Notes",                    "附注"},
};

const char kPhoneLabel[] = "电话：";
const char kEmailLabel[] = "电子邮件：";
const char kWebLabel[] = "网址：";

const char* FieldLabel(size_t field) { return field < kFieldCount ? kFieldLabels[field] : ""; }

std::string AgeFromBirthday(std::string_view text, Date today) {
  const std::string t = Trim(text);
  size_t i = 0;
  int year, month, day;
  if (t.size() >= 8 && t.find_first_not_of("0123456789") >= 8) {  // 19900115
    if (!ReadNumber(t, &i, 4, &year) || !ReadNumber(t, &i, 2, &month) || !ReadNumber(t, &i, 2, &day)) return {};
  } else {
    if (!ReadNumber(t, &i, 4, &year) || i != 4) return {};
    if (i >= t.size() || (t[i] != '-' && t[i] != '/' && t[i] != '.')) return {};
    ++i;
    if (!ReadNumber(t, &i, 2, &month)) return {};
    if (i >= t.size() || (t[i] != '-' && t[i] != '/' && t[i] != '.')) return {};
    ++i;
    if (!ReadNumber(t, &i, 2, &day)) return {};
  }
  if (i < t.size() && t[i] >= '0' && t[i] <= '9') return {};
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31) return {};
  int age = today.year - year;
  if (today.month < month || (today.month == month && today.day < day)) --age;
  if (age < 0) return {};
  return std::to_string(age);
}

std::string SexFromText(std::string_view text) {
  std::string t = Trim(text);
  std::string lower;
  for (const char c : t) lower += AsciiLower(c);
  if (lower == "m" || lower == "male" || lower == "man") return "男";
  if (lower == "f" || lower == "female" || lower == "woman") return "女";
  return std::string(text);
}

std::string JoinName(std::string_view given, std::string_view middle, std::string_view family) {
  if (HasNonAscii(given) || HasNonAscii(middle) || HasNonAscii(family)) {
    return std::string(family) + std::string(middle) + std::string(given);
  }
  std::string out;
  for (const std::string_view part : {given, middle, family}) {
    if (part.empty()) continue;
    if (!out.empty()) out += ' ';
    out += part;
  }
  return out;
}

std::string FallbackName(const NameFallback& f) {
  for (const std::string* s : {&f.nickname, &f.organization, &f.email, &f.telephone}) {
    if (!s->empty()) return *s;
  }
  return {};
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string NoteLinesOf(const Contact& c) {
  std::string out;
  for (const FieldMapping& m : kFieldMappings) {
    const size_t f = m.field;
    if (!m.ownProperty || c.fields[f].empty()) continue;
    if (!out.empty()) out += "\r\n";
    out += std::string(FieldLabel(f)) + "：" + c.fields[f];
  }
  return out;
}

PhotoKind PhotoKindOf(const platform::Bytes& p) {
  if (p.empty()) return PhotoKind::None;
  if (p.size() >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return PhotoKind::Jpeg;
  if (p.size() >= 8 && p[0] == 0x89 && p[1] == 'P' && p[2] == 'N' && p[3] == 'G') return PhotoKind::Png;
  if (p.size() >= 6 && p[0] == 'G' && p[1] == 'I' && p[2] == 'F' && p[3] == '8') return PhotoKind::Gif;
  return PhotoKind::Other;
}

}  // namespace interop
