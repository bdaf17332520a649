// The signature table: the bytes each form begins with, and for the forms whose first bytes are too short
// to tell (icons, cursors, PCX) the header fields that must hold as well.
#include "picture/Signature.h"

#include <cstring>
#include <string_view>

namespace picture {
namespace {

using namespace std::string_view_literals;

// ICONDIR: reserved 0, type 1 (icon) or 2 (cursor), then a non-zero entry count. The count keeps
// files that merely begin with 00 00 02 00 (an uncompressed true-colour TGA does) from passing as cursors.
bool HasIconEntries(const Byte* data, size_t size) { return size >= 6 && (data[4] | (data[5] << 8)) != 0; }

// ZSoft PCX: after manufacturer 10, version 0/2/3/4/5, encoding 0 (raw) or 1 (RLE), 1/2/4/8 bits per pixel.
bool IsPcxHeader(const Byte* data, size_t size) {
  if (size < 4) return false;
  const Byte version = data[1], encoding = data[2], bits = data[3];
  const bool versionOk = version == 0 || version == 2 || version == 3 || version == 4 || version == 5;
  const bool bitsOk = bits == 1 || bits == 2 || bits == 4 || bits == 8;
  return versionOk && encoding <= 1 && bitsOk;
}

struct Signature {
  Format format;
  std::string_view lead;                        // the file's first bytes
  size_t alsoAt;                                // and these bytes at that offset (RIFF's form type)
  std::string_view also;
  bool (*fieldsHold)(const Byte*, size_t);      // header fields that must hold too, or nullptr
};

bool Matches(const Signature& s, const Byte* data, size_t size) {
  if (size < s.lead.size() || std::memcmp(data, s.lead.data(), s.lead.size()) != 0) return false;
  if (!s.also.empty() &&
      (size < s.alsoAt + s.also.size() || std::memcmp(data + s.alsoAt, s.also.data(), s.also.size()) != 0))
    return false;
  return !s.fieldsHold || s.fieldsHold(data, size);
}

const Signature kSignatures[] = {
    // form          first bytes                 at  also         fields
    {Format::Png,    "\x89PNG\r\n\x1A\n"sv,      0,  {},          nullptr},
    {Format::Webp,   "RIFF"sv,                   8,  "WEBP"sv,    nullptr},
    {Format::Jpeg,   "\xFF\xD8\xFF"sv,           0,  {},          nullptr},  // SOI, then any marker
    {Format::Bmp,    "BM"sv,                     0,  {},          nullptr},
    {Format::Gif,    "GIF87a"sv,                 0,  {},          nullptr},
    {Format::Gif,    "GIF89a"sv,                 0,  {},          nullptr},
    {Format::Icon,   "\0\0\1\0"sv,               0,  {},          HasIconEntries},
    {Format::Cursor, "\0\0\2\0"sv,               0,  {},          HasIconEntries},
    {Format::Pcx,    "\x0A"sv,                   0,  {},          IsPcxHeader},
};

}  // namespace

bool HasSignature(Format format, const Byte* data, size_t size) {
  if (!data) return false;
  for (const Signature& s : kSignatures)
    if (s.format == format && Matches(s, data, size)) return true;
  return false;
}

Format SniffFormat(const Byte* data, size_t size) {
  if (!data) return Format::Unknown;
  for (const Signature& s : kSignatures)
    if (Matches(s, data, size)) return s.format;
  return Format::Unknown;
}

}  // namespace picture
