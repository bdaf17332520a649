// Fuzz target: the record parser over any bytes (in every encoding it knows), and a record in the store's own
// form built from the input's values, which must read back as those values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "store/RecordText.h"
#include "store/ValueCodec.h"

namespace {

// A stand-in for the system's conversions: byte n is unit n, so every byte string comes back as it was.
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
  const Latin1 codePage;

  // Any file: a value never holds a line break or a NUL.
  for (const std::string& file : {std::string(input), "\xFF\xFE" + std::string(input), "\xFE\xFF" + std::string(input)}) {
    for (const std::string& v : store::StoredFieldValues(file, kFields, codePage)) {
      if (v.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) std::abort();
      (void)store::DecodeProfileValue(v);
    }
  }
  // The store's form: ten values (the input cut at 0xFF bytes), each escaped behind its key, read back whole.
  std::vector<std::string> values(10);
  size_t field = 0;
  for (const char c : input) {
    if (static_cast<unsigned char>(c) == 0xFF && field < 9) {
      ++field;
      continue;
    }
    values[field].push_back(c);
  }
  std::string record;
  for (size_t i = 0; i < 10; ++i)
    record += std::string("[") + kFields[i].section + "]\r\n" + kFields[i].key + "=" +
              store::EncodeProfileValue(values[i]) + "\r\n";
  const std::vector<std::string> read = store::StoredFieldValues(record, kFields, codePage);
  for (size_t i = 0; i < 10; ++i)
    if (store::DecodeProfileValue(read[i]) != values[i]) std::abort();
  return 0;
}
