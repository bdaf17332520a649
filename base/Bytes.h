// Bytes: a length and that many bytes (photos, file contents), kept apart from text.
#pragma once

#include <cstddef>
#include <vector>

namespace base {
using Bytes = std::vector<unsigned char>;

// The largest photo of a contact, whoever brings it (the add window, an import): a 32-bit process must never
// try to hold a file of gigabytes, and nobody's contact photo is 64 MB.
inline constexpr size_t kMaxPhotoBytes = size_t{64} << 20;
}
