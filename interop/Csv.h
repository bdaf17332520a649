// CSV as Google Contacts, Outlook and Thunderbird write it (RFC 4180), read from a file's bytes, and the two
// CSV exports.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interop/Contact.h"

namespace interop {

enum class CsvError { None, Malformed, NoHeader, Binary, Cancelled };

struct CsvContacts {
  CsvError error = CsvError::None;
  std::vector<Contact> contacts;
  size_t nameless = 0;  // rows refused for having no name at all
};
// Charset from the bytes (BOM, UTF-16, strict UTF-8, else GBK); the header row names the columns:
// Google (current and old), Outlook (English, Chinese 2003/2007 and 2010), Thunderbird (English, Chinese) or
// our own field names. What has no field of its own (further phones, e-mails, addresses, a birthday, …) becomes
// labelled lines of 其他 after the notes, and the contact's extraLines is set.
// keepGoing, when given, is asked between records: false stops the reading with Cancelled.
CsvContacts ReadCsvContacts(std::string_view file, Date today, const std::function<bool()>& keepGoing = {});

enum class CsvKind { Google, OutlookChinese };
// The header row and one record per contact, CRLF, quoted where needed; in UTF-8 (the caller adds the BOM
// for Google and converts to GBK for Outlook). A cell that starts like a spreadsheet formula (= + - @ TAB CR)
// is written after an apostrophe, which our reader takes off again.
std::string WriteCsvHeader(CsvKind kind);
// *controlsDropped is set when a value held characters no reader takes (NUL and other controls), left out.
std::string WriteCsvRecord(CsvKind kind, const Contact& c, bool* controlsDropped = nullptr);

}  // namespace interop
