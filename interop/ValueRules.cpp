// The value rules of the vCard and CSV readers: age, sex, whole and fallback names, line breaks.
#include "interop/ValueRules.h"

#include "interop/Ascii.h"

namespace interop {

namespace {

// Reads up to maxDigits decimal digits at s[*i].
bool ReadNumber(std::string_view s, size_t* i, size_t maxDigits, int* value) {
  // *value is written even when no digit is found, as 0, so callers go by the result alone. With
  // the limits of 4 and 2 digits used here, v cannot overflow.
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

std::string AgeFromBirthday(std::string_view text, Date today) {
  const std::string t = Trim(text);
  size_t i = 0;
  int year, month, day;
  // Eight leading digits make the compact form; npos, the result for text of digits alone, also
  // passes the >= 8 test. The 4-2-2 split uses exactly those eight, so 19900115 gives 1990, 1 and
  // 15.
  if (t.size() >= 8 && t.find_first_not_of("0123456789") >= 8) {  // 19900115
    if (!ReadNumber(t, &i, 4, &year) || !ReadNumber(t, &i, 2, &month) || !ReadNumber(t, &i, 2, &day)) return {};
  } else {
    // The year needs all four digits, so "90-1-15" is refused; month and day may have one or two.
    if (!ReadNumber(t, &i, 4, &year) || i != 4) return {};
    if (i >= t.size() || (t[i] != '-' && t[i] != '/' && t[i] != '.')) return {};
    ++i;
    if (!ReadNumber(t, &i, 2, &month)) return {};
    if (i >= t.size() || (t[i] != '-' && t[i] != '/' && t[i] != '.')) return {};
    ++i;
    if (!ReadNumber(t, &i, 2, &day)) return {};
  }
  // A digit right after the day means a longer number, such as "1990-01-155", not a date. Other
  // text may follow, which lets a time like "T10:00" through.
  if (i < t.size() && t[i] >= '0' && t[i] <= '9') return {};
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31) return {};
  int age = today.year - year;
  // Before this year's birthday the difference is one too high: born 1990-01-15, on 2024-01-14 the
  // 34 drops to 33. A birthday later in the current year gives -1 and so an empty text.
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

std::string SexFromVCardGender(std::string_view sex, std::string_view identity) {
  const std::string code = Trim(sex);
  if (code.empty()) return std::string(identity);
  // Only a one-letter code is translated; a longer code, or a letter without a case, falls through
  // to sex as passed in.
  if (code.size() == 1) {
    switch (AsciiLower(code[0])) {
      case 'm': return "男";
      case 'f': return "女";
      case 'o': return identity.empty() ? "其他" : std::string(identity);
      case 'n': return "无";
      case 'u': return {};
    }
  }
  return std::string(sex);
}

std::string JoinName(std::string_view given, std::string_view middle, std::string_view family) {
  // One non-ASCII part is enough, the middle name included, and the middle name then stands
  // between family and given.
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

namespace {

bool IsBlankOrBreak(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string TrimValue(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlankOrBreak(text[b])) ++b;
  while (e > b && IsBlankOrBreak(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

std::string NameFromText(std::string_view text) {
  const std::string t = TrimValue(text);
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\r' && t[i] != '\n') {
      out += t[i];
      continue;
    }
    while (i + 1 < t.size() && (t[i + 1] == '\r' || t[i + 1] == '\n')) ++i;
    // t is trimmed, so it does not end in a line break and t[i + 1] exists after the run. A blank
    // already on either side serves as the separator: "A", blank, LF, "B" gives "A B".
    if (!out.empty() && out.back() != ' ' && t[i + 1] != ' ') out += ' ';
  }
  return out;
}

std::string JoinAddress(const AddressParts& a, bool withPostal) {
  // The postal code takes part in this test even when withPostal is false, so that flag does not
  // change the order of the parts.
  bool chinese = HasNonAscii(a.city) || HasNonAscii(a.region) || HasNonAscii(a.postal) || HasNonAscii(a.country);
  for (const std::string& s : a.street) chinese = chinese || HasNonAscii(s);
  const std::string postal = withPostal ? a.postal : std::string();
  std::string out;
  if (chinese) {
    out = a.country + a.region + a.city;
    for (const std::string& s : a.street) out += s;
    if (!postal.empty()) out += (out.empty() ? "" : " ") + postal;
    return out;
  }
  // Region and postal code form one part, which keeps the comma from falling between them; without
  // a region the code stands there alone.
  std::string regionPostal = a.region;
  if (!postal.empty()) regionPostal += (regionPostal.empty() ? "" : " ") + postal;
  std::vector<const std::string*> parts;
  for (const std::string& s : a.street) parts.push_back(&s);
  for (const std::string* s : {&a.city, static_cast<const std::string*>(&regionPostal), &a.country}) {
    parts.push_back(s);
  }
  for (const std::string* s : parts) {
    if (s->empty()) continue;
    if (!out.empty()) out += ", ";
    out += *s;
  }
  return out;
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += "\r\n";
      // Skipping the LF makes a CR LF pair one break; LF followed by CR gives two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace interop
