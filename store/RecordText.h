// A record file's fields from one read of its bytes, as the system's profile reader gives them: bulk reads
// (an export) read each record once instead of making ten GetPrivateProfileStringA calls. The parser needs no
// Win32: the code page conversions the profile functions make are handed in, so it also builds natively.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/ContactStore.h"

namespace store {

// The conversions the profile reader makes: the file to UTF-16 (by the ANSI code page, or as UTF-8 after a
// UTF-8 byte order mark), the asked section and key likewise by the ANSI code page, and the value found back
// to the ANSI code page. Each takes the whole input: a lead byte swallows the byte after it, whatever it is.
class ProfileCodePage {
 public:
  virtual ~ProfileCodePage() = default;
  virtual std::u16string AnsiToUnits(std::string_view bytes) const = 0;
  virtual std::u16string Utf8ToUnits(std::string_view bytes) const = 0;
  virtual std::string UnitsToAnsi(std::u16string_view units) const = 0;
};

// The file's text as the profile reader decodes it: after a UTF-8 byte order mark as UTF-8, after a UTF-16 one
// (either byte order) as UTF-16, else by the ANSI code page.
std::u16string ProfileUnits(std::string_view file, const ProfileCodePage& codePage);

// The profile reader's view of a file's text. Lines end at any run of CR and LF; blanks (tab, LF, VT, FF, CR,
// Ctrl-Z and space) at either end of a line are cut. "[name]" opens a section (up to the line's last ']',
// blanks cut);
// any other line is a key, its name before the first '=' and its value after it, blanks around the '=' cut.
// Lines before the first section belong to a section that only the empty name finds.
class ProfileText {
 public:
  explicit ProfileText(std::u16string units);

  // What the reader gives for section and key: the first section of that name, in it the first key of that
  // name; a name ends at a NUL and is compared with ASCII letters folded (the reader folds every letter, so
  // this is exact for names whose letters are ASCII, as the field table's are). The value ends at its first
  // NUL and loses a pair of enclosing quotes ('…' or "…"). Nothing when there is no such key or its line has
  // no '='.
  std::optional<std::u16string> Find(std::u16string_view section, std::u16string_view key) const;

 private:
  struct Range {
    size_t begin = 0, size = 0;
  };
  struct Key {
    Range name;
    bool hasValue = false;
    Range value;
  };
  struct Section {
    Range name;
    std::vector<Key> keys;
  };
  std::u16string_view View(Range r) const { return std::u16string_view(units_).substr(r.begin, r.size); }

  std::u16string units_;
  std::vector<Section> sections_;  // the unnamed one first
};

// For each field, in order, the stored value as GetPrivateProfileStringA(section, key, "", buffer, n, file)
// gives it with a buffer large enough: the empty text when there is none. Not yet decoded (ValueCodec.h).
std::vector<std::string> StoredFieldValues(std::string_view file, std::span<const ContactField> fields,
                                           const ProfileCodePage& codePage);

// For each field, in order, its value as UTF-8 text, decoded: what GetPrivateProfileStringW gives for it with a
// buffer large enough, converted to UTF-8 (UnitsToUtf8) and decoded by DecodeProfileValueUtf8; the empty text
// when there is none. Either kind of record: a Unicode one's units as they are, a GBK one's bytes through
// codePage.AnsiToUnits. Fields' names are UTF-8 here (ContactFieldsUtf8). A Unicode file's odd last byte is
// left out: Wine's reader pairs it with whatever byte follows the file in its memory.
std::vector<std::string> FieldValuesUtf8(std::string_view file, std::span<const ContactField> fields,
                                         const ProfileCodePage& codePage);

#if defined(_WIN32)
// Code page 936, named: the record files of GBK contacts are GBK whatever the system's ANSI code page is.
const ProfileCodePage& GbkProfileCodePage();

// The ten fields of a record file of either kind as UTF-8 text, decoded (FieldValuesUtf8), from one read of
// the file, its path in UTF-8 (opened with CreateFileW, shared as the profile reader shares it). False with
// *error for a file that cannot be read (the system's error), a path not well-formed
// (ERROR_NO_UNICODE_TRANSLATION) or a file over 32 MB, which no record of ours reaches
// (ERROR_FILE_TOO_LARGE); the values are then ten empty texts.
bool ReadRecordFileUtf8(const std::string& pathUtf8, std::array<std::string, 10>* values, unsigned long* error);

// The profile functions' own conversions: the ANSI code page of this process (CP_ACP), with their flags.
const ProfileCodePage& SystemProfileCodePage();

// The ten fields of a contact, decoded, from one read of its record file: for each exactly what
// ReadContactField gives. A missing or unreadable record, or an unusable name, gives ten empty texts.
std::array<std::string, 10> ReadContactFields(const std::string& name);
#endif

}  // namespace store
