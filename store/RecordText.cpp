// The profile reader's parse of a record file, on UTF-16 units as the system's reader works (Wine 8 pinned by
// tests/unit/store/RecordText_test.cpp, which runs both over the same files).
#include "store/RecordText.h"

#include <utility>

#include "store/UnicodeText.h"
#include "store/ValueCodec.h"

namespace store {

namespace {

// The reader's blanks: what it cuts at the ends of lines, names and values. Ctrl-Z counts (DOS end of file).
bool IsBlank(char16_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20; }
bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c; }

// A name as the reader compares it: up to its first NUL.
std::u16string_view UpToNul(std::u16string_view s) {
  const size_t nul = s.find(u'\0');
  return nul == std::u16string_view::npos ? s : s.substr(0, nul);
}

bool SameName(std::u16string_view stored, std::u16string_view asked) {
  stored = UpToNul(stored);
  if (stored.size() != asked.size()) return false;
  for (size_t i = 0; i < asked.size(); ++i)
    if (FoldAscii(stored[i]) != FoldAscii(asked[i])) return false;
  return true;
}

// The reader cuts blanks off the asked names too.
std::u16string_view TrimBlanks(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::u16string ProfileUnits(std::string_view file, const ProfileCodePage& codePage) {
  if (file.size() >= 3 && file.substr(0, 3) == "\xEF\xBB\xBF") return codePage.Utf8ToUnits(file.substr(3));
  if (file.size() >= 2 && (file.substr(0, 2) == "\xFF\xFE" || file.substr(0, 2) == "\xFE\xFF")) {
    const bool bigEndian = file[0] == '\xFE';
    std::u16string units;
    units.reserve(file.size() / 2);
    // An odd last byte is no unit.
    for (size_t i = 2; i + 1 < file.size(); i += 2) {
      const auto a = static_cast<unsigned char>(file[i]);
      const auto b = static_cast<unsigned char>(file[i + 1]);
      units.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
    }
    return units;
  }
  return codePage.AnsiToUnits(file);
}

ProfileText::ProfileText(std::u16string units) : units_(std::move(units)) {
  sections_.emplace_back();  // lines before the first section
  const size_t end = units_.size();
  size_t next = 0;
  while (next < end) {
    size_t begin = next;
    while (next < end && !IsLineBreak(units_[next])) ++next;
    size_t stop = next;
    while (next < end && IsLineBreak(units_[next])) ++next;
    while (begin < stop && IsBlank(units_[begin])) ++begin;
    while (stop > begin && IsBlank(units_[stop - 1])) --stop;
    if (begin == stop) continue;
    if (units_[begin] == u'[') {
      size_t close = stop - 1;
      while (close > begin && units_[close] != u']') --close;
      if (close > begin) {
        // The name loses its blanks too: "[ a ]" is section "a".
        size_t nameBegin = begin + 1, nameEnd = close;
        while (nameBegin < nameEnd && IsBlank(units_[nameBegin])) ++nameBegin;
        while (nameEnd > nameBegin && IsBlank(units_[nameEnd - 1])) --nameEnd;
        Section s;
        s.name = {nameBegin, nameEnd - nameBegin};
        sections_.push_back(std::move(s));
        continue;
      }
      // No ']': an ordinary key line.
    }
    Key k;
    size_t eq = begin;
    while (eq < stop && units_[eq] != u'=') ++eq;
    if (eq < stop) {
      size_t nameEnd = eq;
      while (nameEnd > begin && IsBlank(units_[nameEnd - 1])) --nameEnd;
      k.name = {begin, nameEnd - begin};
      size_t value = eq + 1;
      while (value < stop && IsBlank(units_[value])) ++value;
      k.hasValue = true;
      k.value = {value, stop - value};
    } else {
      k.name = {begin, stop - begin};
    }
    sections_.back().keys.push_back(k);
  }
}

std::optional<std::u16string> ProfileText::Find(std::u16string_view section, std::u16string_view key) const {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  if (key.empty()) return std::nullopt;
  // Only the unnamed first section answers to an empty name, and only the first section of a name is looked in.
  for (size_t i = 0; i < sections_.size(); ++i) {
    const Section& s = sections_[i];
    if (i == 0 ? !section.empty() : !SameName(View(s.name), section)) continue;
    for (const Key& k : s.keys) {
      if (!SameName(View(k.name), key)) continue;
      if (!k.hasValue) return std::nullopt;
      std::u16string_view v = UpToNul(View(k.value));
      if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
      return std::u16string(v);
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<std::string> StoredFieldValues(std::string_view file, std::span<const ContactField> fields,
                                           const ProfileCodePage& codePage) {
  const ProfileText text(ProfileUnits(file, codePage));
  std::vector<std::string> values(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!fields[i].section || !fields[i].key) continue;
    const std::optional<std::u16string> v =
        text.Find(codePage.AnsiToUnits(fields[i].section), codePage.AnsiToUnits(fields[i].key));
    if (v && !v->empty()) values[i] = codePage.UnitsToAnsi(*v);
  }
  return values;
}

std::vector<std::string> FieldValuesUtf8(std::string_view file, std::span<const ContactField> fields,
                                         const ProfileCodePage& codePage) {
  const ProfileText text(ProfileUnits(file, codePage));
  std::vector<std::string> values(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!fields[i].section || !fields[i].key) continue;
    const std::optional<std::u16string> section = Utf8ToUnits(fields[i].section);
    const std::optional<std::u16string> key = Utf8ToUnits(fields[i].key);
    if (!section || !key) continue;
    const std::optional<std::u16string> v = text.Find(*section, *key);
    if (v) values[i] = DecodeProfileValueUtf8(UnitsToUtf8(*v));
  }
  return values;
}

}  // namespace store
