// The leading bytes that name each picture form, one table for the sniffer, the decoders and the contact
// exports, so that a file is taken for the same form everywhere.
#pragma once

#include <cstddef>

#include "picture/Picture.h"

namespace picture {

// True when the data begins with the signature of that form (never for Format::Unknown). SniffFormat,
// declared in Picture.h, reads the same table.
bool HasSignature(Format format, const Byte* data, size_t size);

}  // namespace picture
