// Fuzz target: the escaped form of record-file values must give back every input and stay on one line that the
// profile reader returns unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/GbkText.h"
#include "store/ValueCodec.h"

namespace {

bool IsReaderBlank(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1A; }
bool IsQuote(unsigned char c) { return c == '"' || c == '\''; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  const std::string stored = store::EncodeProfileValue(value);
  if (store::DecodeProfileValue(stored) != value) std::abort();
  if (stored.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) std::abort();
  if (!stored.empty()) {
    const auto first = static_cast<unsigned char>(stored.front());
    const auto last = static_cast<unsigned char>(stored.back());
    if (IsReaderBlank(first) || IsReaderBlank(last)) std::abort();
    if (stored.size() >= 2 && IsQuote(first) && first == last) std::abort();
  }
  if (store::IsPlainProfileValue(value) != (stored == value)) std::abort();
  // Whatever a reader hands back, decoding it is safe, and a cut never keeps half a character.
  (void)store::DecodeProfileValue(value);
  const size_t whole = base::WholeCharacterLength(value);
  if (whole > size || whole + 1 < size) std::abort();
  return 0;
}
