// A new record file built at once: the exact bytes that WriteContact's ten profile writes leave in a file
// that did not exist, so that one write can take their place. No Win32 here: it builds natively too.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "store/ContactStore.h"

namespace store {

// Why a value cannot go into a record built at once; the ten profile writes refuse the same values.
enum class RecordProblem {
  None,
  TooLong,   // over kMaxFieldBytes, or a stored form over kMaxStoredUnits (FitsInRecord)
  NotWhole,  // a stored form that is not whole GBK: the profile writer would turn it into other bytes
};

struct RecordBytes {
  std::string bytes;  // empty unless problem is None
  RecordProblem problem = RecordProblem::None;
  size_t field = 0;   // with a problem: the index of the first value refused, in table order
};

// For each field in order, "[section]\r\nkey=stored\r\n", stored being EncodeProfileValue(value): what the
// profile writer gives a file of one key a section, written in ANSI with no byte-order mark, no blank lines
// and nothing after the last line break. The writer converts every text to UTF-16 and back through code
// page 936, which gives back the same bytes only for whole GBK: single bytes 0x01..0x80 and 0xFF, and a lead
// byte 0x81..0xFE followed by a trail byte. A stray lead byte comes out as '?' (taking the next byte with
// it) or is dropped at the end of a value; such a value is refused here, as WriteContact refuses it when
// it reads the value back.
RecordBytes NewRecordBytes(std::span<const ContactField, 10> fields, std::span<const std::string, 10> values);

// Writes the record of kContactFields and these values to a file that must not exist yet (CREATE_NEW), with
// one WriteFile, and closes it; the path is the program's text, opened with CreateFileW. False with *error: ERROR_FILE_EXISTS when the file is there (left as it
// was), ERROR_INVALID_DATA for a value too long and ERROR_WRITE_FAULT for one not whole (as WriteContact
// gives them; nothing is created), else the system's error; a file cut short is deleted. Win32 build only.
bool WriteNewRecordFile(const std::string& path, std::span<const std::string, 10> values, unsigned long* error);

// The Unicode record: for a contact with a character GBK does not hold. Its limits, in UTF-16 units (a
// character beyond the BMP takes two), are those of the GBK record in the units the profile writer works in:
// a value of at most kMaxFieldBytes units, and a stored form (EncodeProfileValueUtf8) of at most
// kMaxStoredUnits. A GBK character is one unit and at most two bytes, so every value a GBK record holds
// (FitsInRecord) fits here too, and a contact moves to a Unicode record with its longest values whole.
bool FitsInUnicodeRecord(std::string_view value);

// The bytes ten WritePrivateProfileStringW calls leave in a file that holds only the UTF-16LE byte order mark
// (FF FE): the mark, then for each field in order "[section]\r\nkey=stored\r\n" in UTF-16LE, stored being
// EncodeProfileValueUtf8(value). The writer keeps the file's encoding and writes every unit as it is handed;
// a later write of one field (W or A) changes only that field's line and keeps the file UTF-16.
// Fields' names and values are UTF-8 here. A value that is not well-formed UTF-8 (UnicodeText.h) is refused as
// NotWhole, a value beyond the limits above as TooLong.
RecordBytes NewUnicodeRecordBytes(std::span<const ContactField, 10> fields, std::span<const std::string, 10> values);

#if defined(_WIN32)
// kContactFields with their names in UTF-8 (converted from GBK by code page 936 once).
std::span<const ContactField, 10> ContactFieldsUtf8();

// WriteNewRecordFile for a Unicode record: the record of ContactFieldsUtf8 and these UTF-8 values written with
// one WriteFile to a file that must not exist yet, its path in UTF-8 (opened with CreateFileW). The same
// errors: ERROR_FILE_EXISTS (the file is left as it was), ERROR_INVALID_DATA for a value too long,
// ERROR_WRITE_FAULT for one not well-formed, ERROR_NO_UNICODE_TRANSLATION for a path not well-formed (nothing
// is created), else the system's error; a file cut short is deleted.
bool WriteNewUnicodeRecordFile(const std::string& pathUtf8, std::span<const std::string, 10> values,
                               unsigned long* error);
#endif

}  // namespace store
