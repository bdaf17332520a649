// The fields' own names, the table of the fields and the formats, and the labelled lines of 其他.
#include "interop/FieldMapping.h"

namespace interop {

namespace {

// Indexed by field number through FieldLabel, so the entries must stay in the order of the field
// constants.
const char* const kFieldLabels[kFieldCount] = {
    "姓名", "年龄", "性别", "关系", "备注", "腾讯QQ", "邮政编码", "联系电话", "家庭地址", "其他",
};

}  // namespace

// WriteVCard emits properties in this row order, and the QR card drops its remaining fields in it
// too.
const FieldMapping kFieldMappings[kFieldCount] = {
    // field      vCard         own    Google                      Outlook (Chinese)
    {kName,       "FN",         false, "First Name",               "名"},
    {kAge,        "X-YSL-AGE",  true,  nullptr,                    "年龄"},
    {kSex,        "X-YSL-GENDER", true, "Gender",                  "性别"},
    {kRelation,   "CATEGORIES", false, "Labels",                   "类别"},
    {kRemarks,    "NICKNAME",   false, "Nickname",                 "单位"},
    {kQq,         "X-QQ",       true,  nullptr,                    "腾讯QQ"},
    {kPostalCode, "ADR",        false, "Address 1 - Postal Code",  "住宅地址 邮政编码"},
    {kTelephone,  "TEL",        false, "Phone 1 - Value",          "移动电话"},
    {kAddress,    "ADR",        false, "Address 1 - Street",       "住宅地址 街道"},
    {kOther,      "NOTE",       false, "Notes",                    "附注"},
};

// These labels carry their own full-width colon because callers append the value directly; the
// field labels above have none.
const char kPhoneLabel[] = "电话：";
const char kEmailLabel[] = "电子邮件：";
const char kWebLabel[] = "网址：";
const char kBirthdayLabel[] = "生日：";
const char kOrganizationLabel[] = "单位：";
const char kTitleLabel[] = "职务：";
const char kAddressLabel[] = "地址：";
const char kNameLabel[] = "姓名：";

const char* FieldLabel(size_t field) { return field < kFieldCount ? kFieldLabels[field] : ""; }

// ContactFromVCard rebuilds this text from the parsed fields and strips it from the end of NOTE
// only on an exact match, so a changed label, order or separator leaves the lines of existing
// cards in 其他. Age 30 and QQ 12345 give "年龄：30", CR LF, "腾讯QQ：12345".
std::string NoteLinesOf(const Contact& c) {
  std::string out;
  for (const FieldMapping& m : kFieldMappings) {
    const size_t f = m.field;
    if (!m.ownProperty || c.fields[f].empty()) continue;
    // No break follows the last line; the reader removes the one before the block separately.
    if (!out.empty()) out += "\r\n";
    out += std::string(FieldLabel(f)) + "：" + c.fields[f];
  }
  return out;
}

}  // namespace interop
