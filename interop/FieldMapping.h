// The fields' own names, the one table of the fields and the formats, and the labelled lines of 其他.
#pragma once

#include <cstddef>
#include <string>

#include "interop/Contact.h"

namespace interop {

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

// Labels of the lines that carry what has no field of its own, in 其他 ("电话：…"). The vCard writer gives
// the lines of a birthday, an organisation, a title, an address and a web address back to their properties.
extern const char kPhoneLabel[];
extern const char kEmailLabel[];
extern const char kWebLabel[];
extern const char kBirthdayLabel[];
extern const char kOrganizationLabel[];
extern const char kTitleLabel[];
extern const char kAddressLabel[];
extern const char kNameLabel[];  // the whole name of a contact stored under a shorter or changed one

// The labelled lines of 其他 for the fields that have no standard vCard property (age, sex, QQ), as the vCard
// writer appends them to NOTE; the reader takes them off again when our own properties say the same.
std::string NoteLinesOf(const Contact& c);

}  // namespace interop
