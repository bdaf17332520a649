// A contact as the outside formats carry it: the store's ten fields in UTF-8 and the photo's bytes.
// Readers and writers of vCard and CSV meet here; the one mapping table of fields to properties and columns is
// in Mapping.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bytes.h"

namespace interop {

// The fields by their place in the store's field table.
enum Field : size_t {
  kName, kAge, kSex, kRelation, kRemarks, kQq, kPostalCode, kTelephone, kAddress, kOther, kFieldCount
};

struct Contact {
  std::array<std::string, kFieldCount> fields;  // UTF-8; a line break is CR LF, as the edit boxes hold it
  platform::Bytes photo;
};

struct Date {
  int year, month, day;
};

// The one table of the fields and the formats, read by the readers and the writers alike. vCard: the property
// (for 家庭地址 and 邮政编码 their components of ADR); an X- property of ours also goes into NOTE as a labelled
// line, for programs that do not know it. CSV: the column written for Google Contacts (nullptr: a custom
// field labelled with the field's own name) and for Outlook on Chinese Windows.
struct FieldMapping {
  size_t field;
  const char* vcard;
  bool ownProperty;
  const char* google;
  const char* outlook;
};
extern const FieldMapping kFieldMappings[kFieldCount];  // in field order

// Our own name of each field ("姓名", …, UTF-8): CSV headers of our own and the labels of NOTE lines.
const char* FieldLabel(size_t field);

// Labels of the lines that carry what has no field of its own, in 其他 ("电话：…").
extern const char kPhoneLabel[];
extern const char kEmailLabel[];
extern const char kWebLabel[];

// The age in whole years on `today` of someone born on the date a vCard BDAY or a CSV birthday gives
// ("1990-01-15", "19900115", "1990/1/15", with or without a time); empty when the text holds no full date
// or the date lies after today.
std::string AgeFromBirthday(std::string_view text, Date today);

// Sex as the field holds it: "男" or "女" for the usual words and letters of the formats, else the text.
std::string SexFromText(std::string_view text);

// A whole name from its parts: family then given without a space when either holds a non-ASCII character
// (Chinese), else given, middle and family with spaces.
std::string JoinName(std::string_view given, std::string_view middle, std::string_view family);

// The name a contact without one falls back to: nickname, organisation, e-mail, then telephone.
struct NameFallback {
  std::string nickname, organization, email, telephone;
};
std::string FallbackName(const NameFallback& f);

// Line breaks as the edit boxes hold them: CR LF for LF, CR or CR LF.
std::string WithCrLf(std::string_view text);

// The labelled lines of 其他 for the fields that have no standard vCard property (age, sex, QQ), as the vCard
// writer appends them to NOTE; the reader takes them off again when our own properties say the same.
std::string NoteLinesOf(const Contact& c);

// Photo kinds the formats name.
enum class PhotoKind { None, Jpeg, Png, Gif, Other };
PhotoKind PhotoKindOf(const platform::Bytes& photo);

}  // namespace interop
