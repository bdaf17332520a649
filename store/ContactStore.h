// The contact store: one record file (ten fields) and one photo file per contact, named by the contact's name,
// in data\联系人资料 and data\联系人相片 under the run directory. Failures show only in the results.
#pragma once

#include <string>
#include <string_view>

#include "platform/Bytes.h"

namespace store {

struct ContactField {
  int number;           // 1..10, by which the windows name the field
  const char* section;  // GBK, e.g. "个人信息1"
  const char* key;      // GBK, e.g. "姓名"
};
extern const ContactField kContactFields[10];  // table order, fields 1..10

// The usable-name rule: a name is a record key only if it is a valid single file-name component. The test is
// made on GBK characters, so a double-byte character whose second byte is 0x5C is ordinary.
enum class NameProblem { None, ForbiddenCharacter, ControlCharacter, DeviceName };
NameProblem CheckContactName(std::string_view name);  // "" is usable (it names ".ini")
inline bool IsUsableName(std::string_view name) { return CheckContactName(name) == NameProblem::None; }

std::string ContactRecordPath(const std::string& name);  // root + "\\data\\联系人资料\\" + name + ".ini"
std::string ContactPhotoPath(const std::string& name);   // root + "\\data\\联系人相片\\" + name + ".jpg"

// On failure *error (when given) receives the system error code (GetLastError) or ERROR_INVALID_NAME for an
// unusable name. No operation creates a folder or shows anything.
bool WriteContactField(const std::string& name, const ContactField& field, const std::string& value,
                       unsigned long* error = nullptr);
std::string ReadContactField(const std::string& name, const ContactField& field);
bool WriteContactPhoto(const std::string& name, const platform::Bytes& bytes, unsigned long* error = nullptr);
platform::Bytes ReadContactPhoto(const std::string& name);

struct Deletion {  // which files were really deleted
  bool record = false;
  bool photo = false;
};
Deletion DeleteContactRecord(const std::string& name);

// The folder the two data folders hang under: RunDirectory() unless a test or benchmark has set another
// (an empty root goes back to RunDirectory()).
void SetRootForTesting(std::string root);

}  // namespace store
