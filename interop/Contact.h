// A contact as the outside formats carry it: the store's ten fields in UTF-8 and the photo's bytes.
// Readers and writers of vCard and CSV meet here; which property or column holds each field is the table in
// FieldMapping.h, and the rules that turn outside values into fields are in ValueRules.h.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "base/Bytes.h"

namespace interop {

// The fields by their place in the store's field table.
enum Field : size_t {
  kName, kAge, kSex, kRelation, kRemarks, kQq, kPostalCode, kTelephone, kAddress, kOther, kFieldCount
};

struct Contact {
  std::array<std::string, kFieldCount> fields;  // UTF-8; a line break is CR LF, as the edit boxes hold it
  base::Bytes photo;
  bool photoUnrecognised = false;  // the file gave a photo whose bytes are no picture: it is not kept
  bool extraLines = false;  // the file held data with no field of its own, kept as labelled lines of 其他
};

struct Date {
  int year, month, day;
};

}  // namespace interop
