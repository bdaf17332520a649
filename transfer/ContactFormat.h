// Which form a contact file takes: for an export, by the name the user typed and the type chosen; for an
// import, by what the file holds, whatever it is called.
#pragma once

#include <cstddef>
#include <string_view>

namespace transfer {

enum class ExportFormat { VCard = 1, GoogleCsv = 2, OutlookCsv = 3 };  // the save dialog's types, in order

// A typed .vcf or .csv wins over a type that disagrees (a .csv typed with the vCard type is Google's CSV,
// the one most programs read); a chosen CSV type stays for .csv, and any other name keeps the chosen type.
ExportFormat ExportFormatFor(std::string_view path, ExportFormat chosen);

// The bytes looked at to recognise a card: enough for a byte-order mark and a few blank lines.
constexpr size_t kCardSniffBytes = 4096;

// Whether the file's text begins with BEGIN:VCARD (ASCII letters in either case), after a byte-order mark
// and blank lines, as the vCard reader takes it; UTF-16 is read as the reader reads it.
bool BeginsAsVCard(std::string_view bytes);

}  // namespace transfer
