// Fuzz target: the usable-name rule never reads past the name and is consistent with itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "store/ContactStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const store::NameProblem problem = store::CheckContactName(name);
  // A control byte can never be a trail byte, so it always makes the name unusable.
  for (unsigned char c : name)
    if (c < 0x20 && problem == store::NameProblem::None) std::abort();
  // An extension changes nothing: the device test looks only at the part before the first dot.
  if (store::IsUsableName(name) != store::IsUsableName(name + ".ini")) std::abort();
  // Latin letters are valid trail bytes in either case, so folding them keeps every character boundary.
  std::string upper = name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (store::CheckContactName(upper) != problem) std::abort();
  // The nearest usable name is usable, four-byte codes and all, and a usable name is its own.
  const std::string nearest = store::NearestUsableName(name);
  if (store::CheckContactName(nearest) != store::NameProblem::None) std::abort();
  if (problem == store::NameProblem::None && nearest != name) std::abort();
  return 0;
}
