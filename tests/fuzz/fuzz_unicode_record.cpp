// Fuzz target: the UTF-8 value codec gives back every input on one line the reader keeps; UTF-8 and UTF-16 convert
// back and forth without loss; a Unicode record built from the input's values reads back as those values; and
// the reader takes any bytes after either byte order mark.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/RecordBytes.h"
#include "store/RecordText.h"
#include "store/UnicodeText.h"
#include "store/ValueCodec.h"

namespace {

bool IsReaderBlank(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1A; }
bool IsQuote(unsigned char c) { return c == '"' || c == '\''; }

// A stand-in for the system's conversions: byte n is unit n.
class Latin1 final : public store::ProfileCodePage {
 public:
  std::u16string AnsiToUnits(std::string_view bytes) const override {
    std::u16string units;
    for (const char c : bytes) units.push_back(static_cast<unsigned char>(c));
    return units;
  }
  std::u16string Utf8ToUnits(std::string_view bytes) const override { return AnsiToUnits(bytes); }
  std::string UnitsToAnsi(std::u16string_view units) const override {
    std::string bytes;
    for (const char16_t u : units) bytes.push_back(u < 0x100 ? static_cast<char>(u) : '?');
    return bytes;
  }
};

const store::ContactField kFields[10] = {
    {1, "s1", "name"}, {2, "s2", "age"},  {3, "s3", "sex"},   {4, "s4", "relation"}, {5, "s5", "remarks"},
    {6, "s6", "QQ"},   {7, "s7", "post"}, {8, "s8", "phone"}, {9, "s9", "address"},  {10, "s10", "other"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const std::string stored = store::EncodeProfileValueUtf8(input);
  if (store::DecodeProfileValueUtf8(stored) != input) std::abort();
  if (stored.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) std::abort();
  if (!stored.empty()) {
    const auto first = static_cast<unsigned char>(stored.front());
    const auto last = static_cast<unsigned char>(stored.back());
    if (IsReaderBlank(first) || IsReaderBlank(last)) std::abort();
    if (stored.size() >= 2 && IsQuote(first) && first == last) std::abort();
  }
  if (store::IsPlainProfileValueUtf8(input) != (stored == input)) std::abort();

  // Well-formed UTF-8 comes back byte for byte; any units give well-formed UTF-8, the same units when no
  // surrogate stands alone.
  if (const std::optional<std::u16string> units = store::Utf8ToUnits(input)) {
    if (store::UnitsToUtf8(*units) != input) std::abort();
  }
  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  const std::optional<std::u16string> back = store::Utf8ToUnits(store::UnitsToUtf8(units));
  if (!back) std::abort();
  bool lone = false;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
      ++i;
    else if (u >= 0xD800 && u <= 0xDFFF)
      lone = true;
  }
  if (!lone && *back != units) std::abort();

  const Latin1 codePage;
  for (const std::string& file : {"\xFF\xFE" + std::string(input), "\xFE\xFF" + std::string(input)})
    (void)store::FieldValuesUtf8(file, kFields, codePage);

  // Ten values (the input cut at 0xFF bytes, which UTF-8 never holds) in a Unicode record, read back whole.
  std::string values[10];
  size_t field = 0;
  for (const char c : input) {
    if (static_cast<unsigned char>(c) == 0xFF && field < 9) {
      ++field;
      continue;
    }
    values[field].push_back(c);
  }
  const store::RecordBytes record = store::NewUnicodeRecordBytes(kFields, values);
  if (record.problem != store::RecordProblem::None) {
    if (!record.bytes.empty()) std::abort();
    return 0;
  }
  const std::vector<std::string> read = store::FieldValuesUtf8(record.bytes, kFields, codePage);
  for (size_t i = 0; i < 10; ++i)
    if (read[i] != values[i]) std::abort();
  return 0;
}
