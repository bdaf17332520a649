// Bytes: a length and that many bytes (photos, file contents), kept apart from text.
#pragma once

#include <vector>

namespace base {
using Bytes = std::vector<unsigned char>;
}
