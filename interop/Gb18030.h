// GB18030 of our own, the same in every build (Wine has no code page 54936): reading as GB 18030-2022
// reads, writing GBK text byte for byte as code page 936 writes it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace interop {

// One character of GB18030 at bytes[i] (i < bytes.size()); *length receives the bytes it took. A code that is
// no character gives U+FFFD and takes the lead byte only, so that what follows is read again; a sequence cut
// by the end gives one U+FFFD for the rest. The byte 80 is the euro sign, as code page 936 reads it.
char32_t DecodeGb18030(std::string_view bytes, size_t i, size_t* length);

// Appends c in GB18030. Every code point has a code; the surrogates, which UTF-8 never holds, give U+FFFD.
void AppendGb18030(std::string& out, char32_t c);

}  // namespace interop
