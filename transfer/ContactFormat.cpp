// The form of a contact file, by its typed name or by its first bytes.
#include "transfer/ContactFormat.h"

#include <string>

#include "interop/Ascii.h"
#include "interop/Charset.h"

namespace transfer {

using interop::EndsWithNoCase;
using interop::StartsWithNoCase;

// Extensions by ASCII letter case only: in a GBK path a '.' is never a trail byte, so the last four bytes
// are the extension.
ExportFormat ExportFormatFor(std::string_view path, ExportFormat chosen) {
  if (EndsWithNoCase(path, ".vcf")) return ExportFormat::VCard;
  if (EndsWithNoCase(path, ".csv") && chosen == ExportFormat::VCard) return ExportFormat::GoogleCsv;
  return chosen;
}

bool BeginsAsVCard(std::string_view bytes) {
  std::string_view head = bytes.substr(0, kCardSniffBytes);
  const interop::DetectedCharset d = interop::DetectCharset(head);
  head.remove_prefix(d.bomLength);
  std::string converted;
  if (d.charset == interop::Charset::Utf16LE || d.charset == interop::Charset::Utf16BE) {
    converted = interop::ToUtf8(head.substr(0, head.size() & ~size_t{1}), d.charset);
    head = converted;
  }
  // Blank lines before the card: nothing on them but blanks (a line that starts with a blank and holds
  // text is no blank line, and the reader would not see a BEGIN there either).
  for (;;) {
    const size_t text = head.find_first_not_of(" \t\r");
    if (text == std::string_view::npos || head[text] != '\n') break;
    head.remove_prefix(text + 1);
  }
  return StartsWithNoCase(head, "BEGIN:VCARD");
}

}  // namespace transfer
