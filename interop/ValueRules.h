// The rules that turn the values of outside files into fields, shared by the vCard and CSV readers: the age
// from a birthday, the sex, a whole name from its parts, the name of a contact without one, line breaks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interop/Contact.h"

namespace interop {

// The age in whole years on `today` of someone born on the date a vCard BDAY or a CSV birthday gives
// ("1990-01-15", "19900115", "1990/1/15", with or without a time); empty when the text holds no full date
// or the date lies after today.
std::string AgeFromBirthday(std::string_view text, Date today);

// Sex as the field holds it: "男" or "女" for the usual English words and letters (X-GENDER), else the text.
std::string SexFromText(std::string_view text);

// Sex from a vCard 4.0 GENDER (RFC 6350 6.2.7): its sex code M, F, O (other), N (none or not applicable) or
// U (unknown, no value), any other text as written; an empty code gives the identity text.
std::string SexFromVCardGender(std::string_view sex, std::string_view identity);

// A whole name from its parts: family then given without a space when either holds a non-ASCII character
// (Chinese), else given, middle and family with spaces.
std::string JoinName(std::string_view given, std::string_view middle, std::string_view family);

// The name a contact without one falls back to: nickname, organisation, e-mail, then telephone.
struct NameFallback {
  std::string nickname, organization, email, telephone;
};
std::string FallbackName(const NameFallback& f);

// A single-line value without the blanks and line breaks at either end (an unfolded telephone, iOS's FN
// that ends in a line break).
std::string TrimValue(std::string_view text);

// A name as one line: trimmed like a value, and every run of line breaks inside it one blank.
std::string NameFromText(std::string_view text);

// An address as one line of text, the same for the 家庭地址 field and for an "地址：" line of 其他. Latin
// addresses run street first: the street lines, city, region, country with ", " between them, the postal
// code (when wanted) after the region with one blank ("1 Main St, Springfield, IL 62701, USA"). An address
// with any non-ASCII character is Chinese: country, region, city and the street lines without separators,
// then the postal code after one blank ("中国广东深圳某路1号 518000"). Empty parts are left out.
struct AddressParts {
  std::vector<std::string> street;  // the street lines in order (street, extended address, PO box, …)
  std::string city, region, postal, country;
};
std::string JoinAddress(const AddressParts& a, bool withPostal);

// Line breaks as the edit boxes hold them: CR LF for LF, CR or CR LF.
std::string WithCrLf(std::string_view text);

}  // namespace interop
