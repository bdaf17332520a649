// GB18030 of our own, the same in every build (Wine has no code page 54936): reading as GB 18030-2022
// reads, writing GBK text byte for byte as code page 936 writes it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// One character of GB18030 at bytes[i] (i < bytes.size()); *length receives the bytes it took. A code that is
// no character gives U+FFFD and takes the lead byte only, so that what follows is read again; a sequence cut
// by the end gives one U+FFFD for the rest. The byte 80 is the euro sign, as code page 936 reads it.
char32_t DecodeGb18030(std::string_view bytes, size_t i, size_t* length);

// Appends c in GB18030. Every code point has a code; the surrogates, which UTF-8 never holds, give U+FFFD.
void AppendGb18030(std::string& out, char32_t c);

// The program's own texts (GbkText.h): the character the four-byte code at text[i] stands for
// (IsFourByteCode), U+FFFD for an index that stands for none; and the four-byte code of a character that
// code page 936 does not hold. Both follow GB18030-2000, but for the 80 characters it puts at two-byte codes
// that 936 reads as private-use stand-ins: those take the four-byte code GB18030-2000 gives the stand-in.
// Every character 936 lacks so has a code of its own, and text goes to UTF-16 and back unchanged.
char32_t FourByteTextCharacter(std::string_view text, size_t i);
void AppendFourByteText(std::string& out, char32_t c);

}  // namespace base
