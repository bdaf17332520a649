// The suggestion rules on any typed text and any name: the input is "typed\0name\0number".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/Utf8.h"
#include "suggest/NameMatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const size_t cut = in.find('\0');
  const std::string_view typed = in.substr(0, cut);
  std::string_view rest = cut == std::string_view::npos ? std::string_view() : in.substr(cut + 1);
  const size_t cut2 = rest.find('\0');
  const std::string_view name = rest.substr(0, cut2);
  const std::string_view number = cut2 == std::string_view::npos ? std::string_view() : rest.substr(cut2 + 1);
  const suggest::Query q = suggest::MakeQuery(typed);
  const suggest::Name n = suggest::PrepareName(name);
  suggest::HitList hits;
  hits.Offer({0, suggest::MatchName(q, n), &n, name});
  hits.Offer({1, suggest::MatchNumber(q, number), &n, number});
  hits.Sorted();
  // One order unit a character the walks see.
  if (n.order.size() != n.units.size()) std::abort();
  // The walks take the bytes of a character for the character: the prepared texts must be well-formed.
  if (!base::IsStrictUtf8(q.text) || !base::IsStrictUtf8(q.pinyin) || !base::IsStrictUtf8(n.folded)) std::abort();
  // Any name typed in full is its own exact match.
  if (!name.empty() && suggest::MatchName(suggest::MakeQuery(name), n) != suggest::Rank::ExactName) std::abort();
  return 0;
}
