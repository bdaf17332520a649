// GB18030 over any bytes: each step stays inside the input, reading gives strict UTF-8, and a text written
// reads back as itself, but for code page 936's private-use stand-ins, whose codes read as the characters
// GB18030 gives them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "interop/Charset.h"
#include "base/Gb18030.h"

namespace {

bool HasStandIn(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    size_t n;
    const char32_t c = interop::DecodeUtf8(utf8, i, &n);
    if (c >= 0xE766 && c <= 0xE864) return true;
    i += n;
  }
  return false;
}

// Text through GB18030 and back: itself, or, with a stand-in, a text that stays the same from then on.
void CheckRoundTrip(const std::string& text) {
  const std::string back = interop::Gb18030ToUtf8(interop::Utf8ToGb18030(text));
  if (back != text && !HasStandIn(text)) abort();
  if (interop::Gb18030ToUtf8(interop::Utf8ToGb18030(back)) != back) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (size_t i = 0; i < bytes.size();) {
    size_t n = 0;
    base::DecodeGb18030(bytes, i, &n);
    if (n == 0 || n > 4 || n > bytes.size() - i) abort();
    i += n;
  }
  const std::string read = interop::Gb18030ToUtf8(bytes);
  if (!interop::IsStrictUtf8(read)) abort();
  CheckRoundTrip(read);
  CheckRoundTrip(interop::ToUtf8(bytes, interop::Charset::Utf8));  // the same bytes as text
  return 0;
}
