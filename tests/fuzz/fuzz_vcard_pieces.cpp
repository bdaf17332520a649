// The vCard reader in pieces against the whole-file reader over any bytes: the same cards, properties and
// error, for a piece size and a read length taken from the input's first bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "interop/VCardLines.h"
#include "interop/VCardPieces.h"

namespace {

struct Record : interop::vcard::CardSink {
  std::string log;
  void Begin() override { log += "BEGIN\n"; }
  void Property(interop::VCardProperty&& p) override {
    log += p.name;
    for (const auto& [k, v] : p.params) log += ";" + k + "=" + v;
    log += ":" + p.value + "|" + std::string(p.binary.begin(), p.binary.end()) + (p.isBinary ? "|b" : "|") +
           (p.cut ? "|cut\n" : "|\n");
  }
  void End() override { log += "END\n"; }
};

// Reads of at most `most` bytes each.
class Short : public interop::vcard::ByteSource {
 public:
  Short(std::string_view bytes, size_t most) : bytes_(bytes), most_(most) {}
  bool Read(uint64_t at, char* to, size_t n, size_t* got) override {
    return bytes_.Read(at, to, std::min(n, most_), got);
  }

 private:
  interop::vcard::MemorySource bytes_;
  size_t most_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t piece = 1 + data[0] % 64, most = 1 + data[1] % 16;
  const std::string_view file(reinterpret_cast<const char*>(data) + 2, size - 2);
  Record whole, pieces;
  const interop::VCardError a = interop::vcard::ReadCards(file, whole);
  Short source(file, most);
  const interop::VCardError b = interop::vcard::ReadCards(source, pieces, piece);
  if (a != b || whole.log != pieces.log) __builtin_trap();
  return 0;
}
