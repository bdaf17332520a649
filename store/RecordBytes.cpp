// The bytes of a new record file (see RecordBytes.h).
#include "store/RecordBytes.h"

#include <optional>

#include "base/GbkText.h"
#include "store/UnicodeText.h"
#include "store/ValueCodec.h"

namespace store {

namespace {

// True when every byte of stored belongs to a character that code page 936 maps to UTF-16 and back to the
// same bytes. NUL never reaches the writer whole: it ends the text it is handed.
bool IsWholeGbk(std::string_view stored) {
  for (size_t i = 0; i < stored.size();) {
    const auto c = static_cast<unsigned char>(stored[i]);
    if (c == 0) return false;
    if (!base::IsGbkLeadByte(c)) {
      ++i;
      continue;
    }
    if (i + 1 >= stored.size() || !base::IsGbkTrailByte(static_cast<unsigned char>(stored[i + 1]))) return false;
    i += 2;
  }
  return true;
}

// The units the stored form takes in the writer's UTF-16 line: one per GBK character.
size_t StoredUnits(std::string_view stored) {
  size_t units = 0;
  for (size_t i = 0; i < stored.size(); i += base::GbkCharacterLength(stored, i)) ++units;
  return units;
}

// Whether a UTF-8 value and its stored form fit a Unicode record; nothing when the value is not well-formed.
std::optional<bool> UnicodeFits(std::string_view value, std::u16string* storedUnits) {
  const std::optional<std::u16string> units = Utf8ToUnits(value);
  if (!units) return std::nullopt;
  if (units->size() > kMaxFieldBytes) return false;
  // The stored form only adds ASCII to a well-formed value: it converts too.
  *storedUnits = *Utf8ToUnits(EncodeProfileValueUtf8(value));
  return storedUnits->size() <= kMaxStoredUnits;
}

void AppendUnitsLe(std::string& out, std::u16string_view units) {
  for (const char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
}

}  // namespace

bool FitsInUnicodeRecord(std::string_view value) {
  std::u16string stored;
  return UnicodeFits(value, &stored).value_or(false);
}

RecordBytes NewUnicodeRecordBytes(std::span<const ContactField, 10> fields, std::span<const std::string, 10> values) {
  RecordBytes record;
  std::u16string stored[10];
  for (size_t i = 0; i < values.size(); ++i) {
    const std::optional<bool> fits = UnicodeFits(values[i], &stored[i]);
    if (!fits || !*fits) {
      record.problem = fits ? RecordProblem::TooLong : RecordProblem::NotWhole;
      record.field = i;
      return record;
    }
  }
  std::u16string text;
  for (size_t i = 0; i < values.size(); ++i) {
    // The table's names are ASCII or Chinese: well-formed.
    text += u'[';
    text += Utf8ToUnits(fields[i].section).value_or(u"");
    text += u"]\r\n";
    text += Utf8ToUnits(fields[i].key).value_or(u"");
    text += u'=';
    text += stored[i];
    text += u"\r\n";
  }
  record.bytes.reserve(2 + 2 * text.size());
  record.bytes = "\xFF\xFE";
  AppendUnitsLe(record.bytes, text);
  return record;
}

RecordBytes NewRecordBytes(std::span<const ContactField, 10> fields, std::span<const std::string, 10> values) {
  RecordBytes record;
  std::string stored[10];
  size_t size = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    stored[i] = EncodeProfileValue(values[i]);
    // In the writer's order: the length is checked before the value is written, wholeness when it is read back.
    if (values[i].size() > kMaxFieldBytes || StoredUnits(stored[i]) > kMaxStoredUnits)
      record.problem = RecordProblem::TooLong;
    else if (!IsWholeGbk(stored[i]))
      record.problem = RecordProblem::NotWhole;
    if (record.problem != RecordProblem::None) {
      record.field = i;
      return record;
    }
    size += std::char_traits<char>::length(fields[i].section) + std::char_traits<char>::length(fields[i].key) +
            stored[i].size() + 8;
  }
  record.bytes.reserve(size);
  for (size_t i = 0; i < values.size(); ++i) {
    record.bytes += '[';
    record.bytes += fields[i].section;
    record.bytes += "]\r\n";
    record.bytes += fields[i].key;
    record.bytes += '=';
    record.bytes += stored[i];
    record.bytes += "\r\n";
  }
  return record;
}

}  // namespace store
