// Bytes: a length and that many bytes (photos, file contents), kept apart from text.
#pragma once

#include <vector>

namespace platform {
using Bytes = std::vector<unsigned char>;
}
