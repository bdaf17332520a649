// vCard 2.1, 3.0 and 4.0 read from a file's bytes, and vCard 3.0 written. No Win32 here: the charset
// conversions are the edge's (Charset.h).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interop/Contact.h"

namespace interop {

// One property of a card after unfolding, quoted-printable and charset decoding; the escapes are still in
// the value (they are taken out per component, after the charset, so a GBK trail byte 0x5C is never one).
struct VCardProperty {
  std::string name;                                        // upper case, without its group
  std::vector<std::pair<std::string, std::string>> params;  // upper-case names; a bare 2.1 parameter is a TYPE
  std::string value;                                       // UTF-8
  base::Bytes binary;                                      // a base64 or data: URI value, decoded
  bool isBinary = false;
  bool cut = false;  // the value ran past what a card may hold (a photo over 64 MB, a text over 1 MB): not whole
  bool HasType(std::string_view type) const;  // TYPE=…, letter case ignored (also PREF=1 for "PREF")
  std::string Param(std::string_view name) const;
};
using VCard = std::vector<VCardProperty>;

// Unreadable: a file read in pieces (VCardPieces.h) failed to give its bytes.
enum class VCardError { None, NoCard, Truncated, Binary, Cancelled, Unreadable };

struct VCardFile {
  VCardError error = VCardError::None;
  std::vector<VCard> cards;
};
VCardFile ParseVCards(std::string_view file);

// The value split at unescaped separators, each part unescaped ("\n" is CR LF).
std::vector<std::string> SplitVCardValue(std::string_view value, char separator);
std::string UnescapeVCardText(std::string_view value);

// A card as a contact; false for a card with no name of any kind (NICKNAME, ORG, e-mail, telephone). Every
// value but 其他 is trimmed, the name made one line. What has no field of its own follows NOTE in 其他 as
// labelled lines (extraLines), in this order: 生日 (BDAY as written), 单位 and 职务 (ORG and TITLE, when
// NICKNAME is 备注), 地址 (the addresses after the home or first one, which fills 家庭地址 and 邮政编码), 电话
// (the telephones but the main one), 电子邮件, 网址. An address is written as people write it: Latin street
// first, comma-separated, the postal code after the region ("1 Main St, Springfield, IL 62701, USA"); Chinese
// from the country down, without separators, the postal code after a blank ("中国广东省深圳市公司路2号 518000").
bool ContactFromVCard(const VCard& card, Date today, Contact* contact);

// The whole file read as contacts, a card at a time; a file that fails gives only its error. Files put one
// after another are read whole, each part in the charset its byte-order mark names. A photo over 64 MB is
// not kept (photoUnrecognised); a text value is kept to 1 MB, which the store refuses as too long anyway.
struct VCardContacts {
  VCardError error = VCardError::None;
  std::vector<Contact> contacts;
  size_t nameless = 0;  // cards refused for having no name at all
};
// keepGoing, when given, is asked between lines: false stops the reading with Cancelled.
VCardContacts ReadVCardContacts(std::string_view file, Date today, const std::function<bool()>& keepGoing = {});

// What became of a contact on its way into a card.
enum class PhotoOutcome {
  None,       // no photo
  AsStored,   // JPEG, PNG or GIF, as stored
  Converted,  // another form, written as PNG
  Damaged,    // does not decode: left out
  TooLarge,   // decodes, but is larger than can be converted: left out
};
struct CardNotes {
  PhotoOutcome photo = PhotoOutcome::None;
  bool controlsDropped = false;  // a value held characters no reader takes (NUL and other controls): left out
};

// For a card that is not a file (the QR code): no photo, no folding, and fields left out whole; a left-out
// 其他 takes NOTE with it, and 家庭地址 takes 邮政编码 (they are one ADR).
struct CardOptions {
  bool photo = true;
  bool fold = true;
  std::array<bool, kFieldCount> leftOut{};
};

// vCard 3.0: UTF-8 without BOM, CRLF, folded at 75 octets between characters, full escaping, N and FN,
// ;CHARSET=UTF-8 on every non-ASCII property, no control character but TAB. The labelled lines at the end of
// 其他 go back to BDAY, ORG, TITLE, ADR, TEL, EMAIL and URL as far as ReadVCardContacts makes the same lines
// of them again, so the card reads back as the contact. JPEG, PNG and GIF photos go as they are stored; any
// other form is converted to PNG, and a photo that does not convert is left out (*notes says which).
std::string WriteVCard(const Contact& c, CardNotes* notes = nullptr, const CardOptions& options = {});

}  // namespace interop
