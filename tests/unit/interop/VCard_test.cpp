/*
 * Checks the vCard reader and writer by their results: cards given as bytes are read into contacts
 * and compared by field, and contacts are written to cards that are compared as text, read back,
 * or both. Most tests are tables of named cases run in a loop, with the name in the trace of a
 * failure. Reading goes through ReadOne wherever one contact is expected, and ages are worked out
 * against one fixed day. The writer's tests lean on the reader, so a change to how the reader
 * trims, unescapes or labels values can fail them as well. The last tests build bitmaps and icons
 * in memory to see which photos are written as stored, converted to PNG or left out.
 */
#include "interop/VCard.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "picture/Picture.h"
#include "tests/unit/picture/BmpIcoTestUtil.h"

namespace interop {
namespace {

using bmpico_test::Bytes;
using bmpico_test::Dib;
using bmpico_test::MakeBmp;
using bmpico_test::MakeIco;
using bmpico_test::SolidIconEntry;

// The expected ages hang on this day. A birthday of 1990-06-16 is still a day away and gives 35,
// while 19900615 falls on it and gives 36.
const Date kToday{2026, 6, 15};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. When no contact
// came back it returns an empty one, so the caller's comparison fails in the normal way and
// nothing is indexed past the end.
Contact ReadOne(const std::string& file) {
  VCardContacts r = ReadVCardContacts(file, kToday);
  EXPECT_EQ(r.error, VCardError::None);
  EXPECT_EQ(r.contacts.size(), 1u);
  return r.contacts.empty() ? Contact{} : r.contacts[0];
}

// The lines passed in must each end in CR LF, or the last one would run into END:VCARD.
std::string Card(const std::string& lines) { return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n"; }

struct FieldCase {
  const char* name;
  std::string file;
  size_t field;
  // The expected text is UTF-8, whatever charset the card itself was written in.
  std::string want;
};

TEST(VCardReader, Quirks) {
  // Several rows fix the order of the steps. In GBK the bytes 81 5C are one character, so the
  // charset has to be decoded before backslash escapes are looked for; the other way round, the 5C
  // and the n after it would turn into a line break. The fold inside a UTF-8 character likewise
  // needs the lines joined before decoding. An ADR value runs street, city, region, postal code,
  // country, while a Chinese address is put together from the country down to the street.
  const FieldCase cases[] = {
      {"2.1 quoted-printable GBK with a soft break",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=GBK;ENCODING=QUOTED-PRINTABLE:=D5=C5=\r\n=C8=FD\r\nEND:VCARD\r\n",
       kName, "张三"},
      {"2.1 bare QUOTED-PRINTABLE, note over soft breaks with a hard line break",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:X\r\nNOTE;CHARSET=UTF-8;QUOTED-PRINTABLE:=E7=AC=AC=E4=B8=80=0D=0A=\r\n"
       "=E7=AC=AC=E4=BA=8C\r\nEND:VCARD\r\n",
       kOther, "第一\r\n第二"},
      {"GBK trail byte 0x5C is no escape", Card("FN;CHARSET=GB2312:\x81\x5Cn\r\n"), kName, "乗n"},
      {"Shift_JIS trail byte 0x5C is no escape", Card("FN;CHARSET=SHIFT_JIS:\x95\x5Cn\r\n"), kName, "表n"},
      {"GBK trail byte 0x5C in quoted-printable", Card("FN;CHARSET=GBK;ENCODING=QUOTED-PRINTABLE:=81=5Cn\r\n"),
       kName, "乗n"},
      {"a quoted-printable NUL is dropped", Card("FN;ENCODING=QUOTED-PRINTABLE:A=00B\r\n"), kName, "AB"},
      {"raw GBK without CHARSET in a GBK file", Card("FN:\xD5\xC5\xC8\xFD\r\n"), kName, "张三"},
      {"CHARSET honoured in 3.0", Card("FN;CHARSET=GB18030:\xC0\xEE\xCB\xC4\r\n"), kName, "李四"},
      {"folded line, fold inside a UTF-8 character", Card("FN:\xE5\xBC\r\n \xA0三\r\n"), kName, "张三"},
      {"folded with a tab", Card("FN:A\r\nNOTE:ab\r\n\tcd\r\n"), kOther, "abcd"},
      {"escapes after decoding", Card("FN:A\r\nNOTE:a\\nb\\,c\\;d\\\\e\r\n"), kOther, "a\r\nb,c;d\\e"},
      {"N put together, Chinese", Card("N:张;三;;;\r\n"), kName, "张三"},
      {"N put together, Latin", Card("N:Doe;John;Q;;\r\n"), kName, "John Q Doe"},
      {"TEL: PREF wins", Card("FN:A\r\nTEL;TYPE=CELL:1\r\nTEL;TYPE=HOME,PREF:2\r\n"), kTelephone, "2"},
      {"TEL: CELL wins over the first", Card("FN:A\r\nTEL;HOME:1\r\nTEL;CELL:2\r\n"), kTelephone, "2"},
      {"TEL: the others go to 其他", Card("FN:A\r\nTEL;HOME:1\r\nTEL;CELL:2\r\nEMAIL:a@example.com\r\n"), kOther,
       "电话：1\r\n电子邮件：a@example.com"},
      {"ADR: home, else first; country region city street", Card("FN:A\r\nADR;TYPE=WORK:;;w;;;1;\r\n"
                                                          "ADR;TYPE=HOME:;;某路1号;深圳;广东;518000;中国\r\n"),
       kAddress, "中国广东深圳某路1号"},
      {"ADR: postal code of that address", Card("FN:A\r\nADR;TYPE=HOME:;;某路1号;深圳;广东;518000;中国\r\n"),
       kPostalCode, "518000"},
      {"X-QQ", Card("FN:A\r\nX-QQ:10001\r\n"), kQq, "10001"},
      {"IMPP qq scheme", Card("FN:A\r\nIMPP:qq:10002\r\n"), kQq, "10002"},
      {"4.0 GENDER", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nGENDER:F\r\nEND:VCARD\r\n", kSex, "女"},
      {"GENDER M", Card("FN:A\r\nGENDER:M\r\n"), kSex, "男"},
      {"GENDER O with its identity", Card("FN:A\r\nGENDER:O;intersex\r\n"), kSex, "intersex"},
      {"GENDER O", Card("FN:A\r\nGENDER:O\r\n"), kSex, "其他"},
      {"GENDER N", Card("FN:A\r\nGENDER:N\r\n"), kSex, "无"},
      {"GENDER U", Card("FN:A\r\nGENDER:U\r\n"), kSex, ""},
      {"GENDER identity alone", Card("FN:A\r\nGENDER:;女\r\n"), kSex, "女"},
      {"GENDER text that is no code", Card("FN:A\r\nGENDER:female\r\n"), kSex, "female"},
      {"X-GENDER", Card("FN:A\r\nX-GENDER:男\r\n"), kSex, "男"},
      {"X-GENDER word", Card("FN:A\r\nX-GENDER:Female\r\n"), kSex, "女"},
      {"4.0 TEL as a tel: URI (ez-vcard, ical.js)",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nTEL;TYPE=cell;VALUE=uri:tel:+1-650-253-0000\r\nEND:VCARD\r\n",
       kTelephone, "+1-650-253-0000"},
      {"4.0 TEL URI without VALUE, scheme in capitals",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nTEL:TEL:+86-10-0000-0000\r\nEND:VCARD\r\n", kTelephone,
       "+86-10-0000-0000"},
      {"4.0 TEL URIs: the others to 其他 without the scheme too",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nTEL;VALUE=uri;TYPE=cell:tel:1\r\nTEL;VALUE=uri:tel:2\r\n"
       "END:VCARD\r\n",
       kOther, "电话：2"},
      {"3.0 TEL;VALUE=uri", Card("FN:A\r\nTEL;VALUE=URI:Tel:+1-650-253-0000\r\n"), kTelephone, "+1-650-253-0000"},
      {"3.0 TEL text keeps what it says", Card("FN:A\r\nTEL:tel:1\r\n"), kTelephone, "tel:1"},
      {"a data: text in a property that is no media stays text",
       Card("FN:A\r\nNOTE:data:image/jpeg;base64\\,SGk=\r\n"), kOther, "data:image/jpeg;base64,SGk="},
      {"CATEGORIES", Card("FN:A\r\nCATEGORIES:朋友,同学\r\n"), kRelation, "朋友,同学"},
      {"BDAY as the age today", Card("FN:A\r\nBDAY:1990-06-16\r\n"), kAge, "35"},
      {"BDAY compact, birthday today", Card("FN:A\r\nBDAY:19900615\r\n"), kAge, "36"},
      {"BDAY without a year gives no age", Card("FN:A\r\nBDAY:--0615\r\n"), kAge, ""},
      {"NICKNAME is the remark", Card("FN:A\r\nNICKNAME:小张\r\nORG:某公司\r\n"), kRemarks, "小张"},
      {"else ORG and TITLE", Card("FN:A\r\nORG:某公司;销售部\r\nTITLE:经理\r\n"), kRemarks, "某公司 销售部 经理"},
      {"no name: NICKNAME", Card("NICKNAME:小张\r\nTEL:1\r\n"), kName, "小张"},
      {"no name: e-mail before telephone", Card("TEL:1\r\nEMAIL:a@example.com\r\n"), kName, "a@example.com"},
      {"group prefix and lower-case names", Card("item1.fn:A\r\nitem1.tel:5\r\n"), kTelephone, "5"},
      {"UTF-16 LE with BOM",
       std::string("\xFF\xFE", 2) + std::string("F\0N\0:\0\x20\x5F\x09\x4E\r\0\n\0", 14), kName, "张三"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = c.file;
    // True for the UTF-16 row alone. Its property is 14 bytes, seven units of two bytes, and was
    // given with its length because every ASCII character in it carries a NUL.
    if (file.rfind("\xFF\xFE", 0) == 0) {
      // Wrap the UTF-16 property in a card, in UTF-16 too.
      auto u16 = [](const std::string& ascii) {
        std::string out;
        // The braces make a string of two characters, the letter and a zero high byte: B becomes
        // 42 00. This holds for ASCII only, which is all that the lines around the property
        // contain.
        for (const char ch : ascii) out += std::string{ch, '\0'};
        return out;
      };
      // The row's own mark is cut off and a single one put in front of the whole, so the property
      // does not start with a mark in the middle of the file.
      file = "\xFF\xFE" + u16("BEGIN:VCARD\r\nVERSION:3.0\r\n") + file.substr(2) + u16("END:VCARD\r\n");
    }
    EXPECT_EQ(ReadOne(file).fields[c.field], c.want);
  }
}

// Every value but 其他 without the blanks and line breaks at its ends, the name on one line.
TEST(VCardReader, ValuesAreTrimmed) {
  // A \\n in these literals is a backslash and an n in the card, the vCard escape for a line
  // break. In a name, a run of breaks and blanks becomes one blank, so the three-part FN reads
  // "Bob Smith Jr". Unfolding takes the line break and one blank away, so the second blank in the
  // TEL row stays between the digits. The tel: URI is trimmed on both sides of its scheme, and
  // NOTE not at all.
  const FieldCase cases[] = {
      {"iOS: FN ends in an escaped line break", Card("N:Smith;Bob;;;\r\nFN:Bob Smith\\n\r\n"), kName, "Bob Smith"},
      {"FN over two lines is one", Card("FN:Bob\\n Smith\\n\\nJr\r\n"), kName, "Bob Smith Jr"},
      {"blanks around FN", Card("FN:  张三 \r\n"), kName, "张三"},
      {"N's parts trimmed before they are joined", Card("N: Doe ; John ;;;\r\n"), kName, "John Doe"},
      {"TEL unfolded with blanks around it", Card("FN:A\r\nTEL;TYPE=CELL: +86 20\r\n  8888 0000 \r\n"), kTelephone,
       "+86 20 8888 0000"},
      {"4.0 tel: URI with blanks", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nTEL;VALUE=uri: tel: +1-650 \r\nEND:VCARD\r\n",
       kTelephone, "+1-650"},
      {"Outlook 2.1 quoted-printable name ending in CR LF",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0=E4=B8=89=0D=0A\r\nEND:VCARD\r\n",
       kName, "张三"},
      {"X-QQ", Card("FN:A\r\nX-QQ: 10001\\n\r\n"), kQq, "10001"},
      {"X-YSL-AGE", Card("FN:A\r\nX-YSL-AGE:30 \r\n"), kAge, "30"},
      {"NICKNAME", Card("FN:A\r\nNICKNAME:\t小张 \r\n"), kRemarks, "小张"},
      {"CATEGORIES", Card("FN:A\r\nCATEGORIES: 朋友 \r\n"), kRelation, "朋友"},
      {"ADR components", Card("FN:A\r\nADR;TYPE=HOME:;; 某路1号 ; 深圳 ;; 518000 ;\r\n"), kAddress, "深圳某路1号"},
      {"ADR postal code", Card("FN:A\r\nADR;TYPE=HOME:;; 某路1号 ; 深圳 ;; 518000 ;\r\n"), kPostalCode, "518000"},
      {"GENDER", Card("FN:A\r\nGENDER: F \r\n"), kSex, "女"},
      {"NOTE is kept as written", Card("FN:A\r\nNOTE: a \\n\r\n"), kOther, " a \r\n"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadOne(c.file).fields[c.field], c.want);
  }
}

// What has no field of its own comes into 其他 as labelled lines, after NOTE, in one order: birthday,
// organisation and title (when the nickname is 备注), the other addresses, telephones, e-mail, web addresses.
TEST(VCardReader, DataWithoutAFieldGoesToOtherAsLines) {
  using Fields = std::array<std::string, kFieldCount>;
  // The main address leaves its postal code to the field for it, while the other addresses carry
  // theirs in the line, as in "IL 62701". A lone work address is taken as the main one. In the
  // Outlook row X-YSL-AGE gives 20, although the birthday would make it 41: an age that was
  // written down wins, and the birthday is still kept as a line.
  const struct {
    const char* name;
    std::string file;
    // In the order of the contact's array: name, age, sex, relation, remarks, QQ number, postal
    // code, telephone, address, other.
    Fields want;
    // True when the reader itself added labelled lines to 其他. It stays false when the organisation
    // and title went into the remarks, or when the only other address was blank.
    bool extraLines;
  } cases[] = {
      {"iOS 3.0, a nickname, two addresses",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//iPhone OS 17.0//EN\r\nN:Smith;Bob;;;\r\nFN:Bob Smith\\n\r\n"
       "NICKNAME:Bobby\r\nORG:Acme Inc.;Sales;\r\nTITLE:Manager\r\n"
       "item1.EMAIL;type=INTERNET;type=pref:bob@example.com\r\nTEL;type=CELL;type=VOICE;type=pref:+1 555 0100\r\n"
       "TEL;type=WORK;type=VOICE:+1 555 0199\r\n"
       "item2.ADR;type=HOME;type=pref:;;1600 Amphitheatre Pkwy;Mountain View;CA;94043;USA\r\n"
       "item3.ADR;type=WORK:;Suite 5;1 Main St;Springfield;IL;62701;USA\r\nitem4.URL;type=pref:https://example.com\r\n"
       "BDAY;value=date:1990-01-15\r\nEND:VCARD\r\n",
       {"Bob Smith", "36", "", "", "Bobby", "", "94043", "+1 555 0100", "1600 Amphitheatre Pkwy, Mountain View, CA, USA",
        "生日：1990-01-15\r\n单位：Acme Inc. Sales\r\n职务：Manager\r\n地址：1 Main St, Suite 5, Springfield, IL 62701, USA\r\n"
        "电话：+1 555 0199\r\n电子邮件：bob@example.com\r\n网址：https://example.com"},
       true},
      {"Android 2.1 quoted-printable, Chinese addresses",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0;=E4=B8=89;;;\r\n"
       "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0=E4=B8=89\r\nTEL;CELL:138 0000 0001\r\n"
       "TEL;HOME:020 8888 0000\r\nADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;=E5=A4=A9=E6=B2=B3=E8=B7=AF=31=E5=8F=B7;"
       "=E5=B9=BF=E5=B7=9E=E5=B8=82;=E5=B9=BF=E4=B8=9C=E7=9C=81;510000;=E4=B8=AD=E5=9B=BD\r\n"
       "ADR;WORK;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;=E5=85=AC=E5=8F=B8=E8=B7=AF=32=E5=8F=B7;"
       "=E6=B7=B1=E5=9C=B3=E5=B8=82;=E5=B9=BF=E4=B8=9C=E7=9C=81;518000;=E4=B8=AD=E5=9B=BD\r\nBDAY:1985-03-02\r\n"
       "END:VCARD\r\n",
       {"张三", "41", "", "", "", "", "510000", "138 0000 0001", "中国广东省广州市天河路1号",
        "生日：1985-03-02\r\n地址：中国广东省深圳市公司路2号 518000\r\n电话：020 8888 0000"},
       true},
      {"Thunderbird 4.0 (ical.js): the work address is the only one, so the main one",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jane Doe\r\nN:Doe;Jane;;;\r\nEMAIL;PREF=1:jane@example.com\r\n"
       "TEL;TYPE=cell;VALUE=uri:tel:+1-650-253-0000\r\nTEL;TYPE=work;VALUE=uri:tel:+1-650-253-0001\r\n"
       "ADR;TYPE=work:;;1 Main St;Springfield;IL;62701;USA\r\nURL;VALUE=url:https://example.org\r\n"
       "BDAY;VALUE=DATE:19900115\r\nNOTE:Met at the fair\r\nEND:VCARD\r\n",
       {"Jane Doe", "36", "", "", "", "", "62701", "+1-650-253-0000", "1 Main St, Springfield, IL, USA",
        "Met at the fair\r\n生日：19900115\r\n电话：+1-650-253-0001\r\n电子邮件：jane@example.com\r\n网址：https://example.org"},
       true},
      {"Outlook 2.1: GBK quoted-printable note over a soft break, a birthday beside our own age",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=gb2312:\xC0\xEE;\xCB\xC4\r\nFN;CHARSET=gb2312:\xC0\xEE\xCB\xC4\r\n"
       "NOTE;CHARSET=gb2312;ENCODING=QUOTED-PRINTABLE:=B5=DA=D2=BB=0D=0A=\r\n=B5=DA=B6=FE\r\nX-YSL-AGE:20\r\n"
       "BDAY:19850302\r\nX-MS-OL-DEFAULT-POSTAL-ADDRESS:0\r\nEND:VCARD\r\n",
       {"李四", "20", "", "", "", "", "", "", "", "第一\r\n第二\r\n生日：19850302"}, true},
      {"Google 3.0: without a nickname, ORG and TITLE are 备注 and nothing is added",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Li Lei\r\nN:Li;Lei;;;\r\nTEL;TYPE=CELL:+86 20 8888 0000\r\nORG:Acme\r\n"
       "TITLE:Sales\r\nEND:VCARD\r\n",
       {"Li Lei", "", "", "", "Acme Sales", "", "", "+86 20 8888 0000", "", ""}, false},
      {"an address that is all blanks adds no line",
       Card("FN:A\r\nADR;TYPE=HOME:;;Road 1;;;;\r\nADR;TYPE=WORK:; ;;;;;\r\n"), {"A", "", "", "", "", "", "", "", "Road 1", ""},
       false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    const Contact c = ReadOne(t.file);
    // Comparing the whole array also catches a value that turns up in a second field.
    EXPECT_EQ(c.fields, t.want);
    EXPECT_EQ(c.extraLines, t.extraLines);
  }
}

TEST(VCardReader, SeveralCardsAndPhotos) {
  // Each card carries its photo in another way: 2.1 base64 over a fold with an empty line after
  // it, 3.0 base64 over a fold, and a 4.0 data: URI in a card with bare LF line ends.
  const std::string file =
      "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/\r\n  4AAQ\r\n\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:B\r\nPHOTO;ENCODING=b;TYPE=PNG:iVBO\r\n Rw0KGgo=\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\nVERSION:4.0\nFN:C\nPHOTO:data:image/gif;base64,R0lGODlh\nEND:VCARD\n";
  VCardContacts r = ReadVCardContacts(file, kToday);
  ASSERT_EQ(r.error, VCardError::None);
  // Has to stop the test, since the lines below index three contacts.
  ASSERT_EQ(r.contacts.size(), 3u);
  // The four characters before the fold give FF D8 FF and the four after it E0 00 10, so no blank
  // of the fold may reach the base64. A few leading bytes are enough for a photo to be kept; these
  // are not whole pictures.
  EXPECT_EQ(r.contacts[0].photo, (base::Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}));
  EXPECT_EQ(r.contacts[1].photo, (base::Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  EXPECT_EQ(r.contacts[2].photo, (base::Bytes{'G', 'I', 'F', '8', '9', 'a'}));
  EXPECT_EQ(r.contacts[2].fields[kName], "C");
}

TEST(VCardReader, PhotosAreKeptOnlyAsPictures) {
  // The 13 bytes that the base64 of the JPEG rows stands for. The last group is a single byte, so
  // the rows also cover the padding.
  const Bytes jfif = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01};
  const struct {
    const char* name;
    std::string file;
    Bytes photo;
    // Set when a card had photo data but none that is a picture. It stays false if a later PHOTO
    // is one, and for a link, where the card holds no photo data at all.
    bool unrecognised;
  } cases[] = {
      {"Thunderbird (ical.js): 4.0 data: URI, its comma escaped",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jane Doe\r\nPHOTO:data:image/jpeg;base64\\,/9j/4AAQSkZJRgABAQ==\r\n"
       "END:VCARD\r\n",
       jfif, false},
      {"4.0 data: URI, folded, bare comma",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jane Doe\r\nPHOTO:data:image/jpeg;base64,/9j/4AAQ\r\n SkZJRgABAQ==\r\n"
       "END:VCARD\r\n",
       jfif, false},
      {"2.1 base64 that is no picture",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Jane Doe\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:aGVsbG8gd29ybGQ=\r\n\r\n"
       "END:VCARD\r\n",
       {}, true},
      {"4.0 data: URI that is no picture",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jane Doe\r\nPHOTO:data:image/png;base64\\,aGVsbG8=\r\nEND:VCARD\r\n",
       {}, true},
      {"a damaged photo, then a picture",
       Card("FN:Jane Doe\r\nPHOTO;ENCODING=b:aGVsbG8=\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQ==\r\n"),
       jfif, false},
      {"a link is no photo of the card's", Card("FN:Jane Doe\r\nPHOTO;VALUE=uri:http://example.com/a.jpg\r\n"),
       {}, false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    const Contact c = ReadOne(t.file);
    // A photo that has to be dropped must not cost the card its other data.
    EXPECT_EQ(c.fields[kName], "Jane Doe");
    EXPECT_EQ(c.photo, t.photo);
    EXPECT_EQ(c.photoUnrecognised, t.unrecognised);
  }
}

TEST(VCardReader, BadFilesGiveTheirErrorAndNoContact) {
  struct Case {
    const char* name;
    std::string file;
    VCardError want;
  };
  // The truncated file has a complete card before the broken one, and that card is not given
  // either: an error means no contacts. The binary row passes its length of 31, because the NUL
  // would otherwise end the string after FN:A, and the case would test a truncated card instead.
  const Case cases[] = {
      {"truncated", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:B\r\n", VCardError::Truncated},
      {"binary", std::string("BEGIN:VCARD\r\nFN:A\0\r\nEND:VCARD\r\n", 31), VCardError::Binary},
      {"no card", "FN:A\r\nTEL:1\r\n", VCardError::NoCard},
      {"empty", "", VCardError::NoCard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VCardContacts r = ReadVCardContacts(c.file, kToday);
    EXPECT_EQ(r.error, c.want);
    EXPECT_TRUE(r.contacts.empty());
  }
  // A card without a name is no error. It is counted apart, so that a caller can say how many
  // cards were left out.
  const VCardContacts nameless = ReadVCardContacts(Card("NOTE:x\r\n"), kToday);
  EXPECT_EQ(nameless.error, VCardError::None);
  EXPECT_EQ(nameless.nameless, 1u);
}

TEST(VCardReader, StopsWhenToldToAndGivesNoContact) {
  std::string file;
  for (int i = 0; i < 100; ++i) file += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:N" + std::to_string(i) + "\r\nEND:VCARD\r\n";
  int asked = 0;
  // Answers yes 49 times and no at the 50th question. Contacts read up to then are dropped, so a
  // cancelled read cannot be taken for a short file.
  const VCardContacts stopped = ReadVCardContacts(file, kToday, [&] { return ++asked < 50; });
  EXPECT_EQ(stopped.error, VCardError::Cancelled);
  EXPECT_TRUE(stopped.contacts.empty());
  EXPECT_EQ(asked, 50) << "asked no more once told to stop";
  // The same file with a callback that goes on gives all 100 contacts, so the empty result above
  // came from the stop and not from the cards.
  const VCardContacts all = ReadVCardContacts(file, kToday, [] { return true; });
  EXPECT_EQ(all.contacts.size(), 100u);
}

TEST(VCardWriter, WritesVCard30Bytes) {
  Contact c;
  // The note holds each character with a rule of its own: a semicolon that stays bare, a comma and
  // a backslash that are escaped, and a CR LF that becomes \n.
  c.fields = {"张三", "30", "男", "朋友", "小张", "10001", "100000", "138-0000-0001", "某路1号", "a;b,c\\d\r\ne"};
  c.photo = {0xFF, 0xD8, 0xFF, 0xE0};
  // CHARSET appears just on the lines with text beyond ASCII, so the age and the telephone have
  // none. Age, sex and QQ number are also repeated as labelled lines at the end of NOTE, beside
  // the X- properties. The fold counts octets and not characters: 19 for the property's name and
  // parameter and 56 for the value up to "1000" make 75, and the last digit moves to the next
  // line.
  EXPECT_EQ(WriteVCard(c),
            "BEGIN:VCARD\r\nVERSION:3.0\r\n"
            "N;CHARSET=UTF-8:张三;;;;\r\n"
            "FN;CHARSET=UTF-8:张三\r\n"
            "X-YSL-AGE:30\r\n"
            "X-YSL-GENDER;CHARSET=UTF-8:男\r\n"
            "CATEGORIES;CHARSET=UTF-8:朋友\r\n"
            "NICKNAME;CHARSET=UTF-8:小张\r\n"
            "X-QQ:10001\r\n"
            "TEL;TYPE=CELL:138-0000-0001\r\n"
            "ADR;TYPE=HOME;CHARSET=UTF-8:;;某路1号;;;100000;\r\n"
            "NOTE;CHARSET=UTF-8:a;b\\,c\\\\d\\ne\\n年龄：30\\n性别：男\\n腾讯QQ：1000\r\n"
            " 1\r\n"  // folded: the line above is 75 octets
            "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4A==\r\n"
            "END:VCARD\r\n");
}

// ";" separates components only in N and ADR; FN, NOTE, NICKNAME, CATEGORIES, TEL and our X- properties are
// single-valued and carry it bare, as ical.js, ez-vcard and vobject read it.
TEST(VCardWriter, SemicolonIsEscapedOnlyBetweenComponents) {
  Contact c;
  // Every field has a semicolon, so that each property shows whether it escapes one.
  c.fields = {"Doe; John", "3;0", "x;y", "a;b", "c;d", "1;2", "10;0", "1;2", "Road;1", "e;f"};
  EXPECT_EQ(WriteVCard(c),
            "BEGIN:VCARD\r\nVERSION:3.0\r\n"
            "N:Doe\\; John;;;;\r\n"
            "FN:Doe; John\r\n"
            "X-YSL-AGE:3;0\r\n"
            "X-YSL-GENDER:x;y\r\n"
            "CATEGORIES:a;b\r\n"
            "NICKNAME:c;d\r\n"
            "X-QQ:1;2\r\n"
            "TEL;TYPE=CELL:1;2\r\n"
            "ADR;TYPE=HOME:;;Road\\;1;;;10\\;0;\r\n"
            "NOTE;CHARSET=UTF-8:e;f\\n年龄：3;0\\n性别：x;y\\n腾讯QQ：1;2\r\n"
            "END:VCARD\r\n");
  // Equal only if the reader takes the three lines that the writer added to NOTE off again, and
  // undoes the escapes in N and ADR.
  EXPECT_EQ(ReadOne(WriteVCard(c)).fields, c.fields);
}

TEST(VCardWriter, FoldsAt75OctetsBetweenCharacters) {
  Contact c;
  c.fields[kName] = "A";
  // Sixty characters of three octets do not fit the limit evenly. After the 19 octets of the name
  // and parameter 18 of them fit, which makes 73; one more would make 76. So a fold at exactly 75
  // would cut a character in two.
  for (int i = 0; i < 60; ++i) c.fields[kOther] += "张";
  const std::string card = WriteVCard(c);
  std::string unfolded;
  size_t from = 0;
  while (from < card.size()) {
    const size_t end = card.find("\r\n", from);
    // Each line must end in CR LF, the last one included, because the loop runs until the card is
    // used up.
    ASSERT_NE(end, std::string::npos);
    const std::string line = card.substr(from, end - from);
    EXPECT_LE(line.size(), 75u) << line;
    if (!line.empty() && line[0] == ' ') {
      ASSERT_GT(line.size(), 1u);
      // A byte of the form 10xxxxxx is the inside of a UTF-8 character. None may follow the blank
      // of a fold, or a reader that decodes line by line would see broken text.
      EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << "a fold inside a character";
      unfolded += line.substr(1);
    } else {
      // Each new line gets its break in front, so the search at the end can ask for a break on
      // both sides and match the whole NOTE line, not a part of it.
      unfolded += "\n" + line;
    }
    from = end + 2;
  }
  EXPECT_NE(unfolded.find("\nNOTE;CHARSET=UTF-8:" + c.fields[kOther] + "\n"), std::string::npos);
}

TEST(VCardWriter, RoundTripIsExact) {
  Contact c;
  // Picked to trip the escaping: a backslash and an n that are text and not a break, CR LF inside
  // the address, and a note that begins and ends with line breaks.
  c.fields = {"张三", "30", "女", "a,b;c", "\\n not a break", "10001", "100000", "138-0000-0001;2",
              "某路\r\n1号", "\r\n第一行 \r\n\"quoted\" ;,\\\r\n"};
  // As 7 and 256 share no factor, the bytes go through all 256 values again and again, so the
  // base64 and its folds see each of them.
  for (int i = 0; i < 5000; ++i) c.photo.push_back(static_cast<unsigned char>(i * 7));
  // The first three bytes are a JPEG's signature. Without them the writer would try to decode the
  // photo and leave it out, and the comparison below would fail.
  c.photo[0] = 0xFF, c.photo[1] = 0xD8, c.photo[2] = 0xFF;
  Contact back = ReadOne(WriteVCard(c));
  EXPECT_EQ(back.fields, c.fields);
  EXPECT_EQ(back.photo, c.photo);

  c.fields[kOther] = "年龄：30 ";  // a note that looks like one of the writer's own lines stays
  // The contact's age is 30 as well, so the note differs from the line the writer adds by the
  // blank at its end. The reader must take away the added line and leave this one.
  back = ReadOne(WriteVCard(c));
  EXPECT_EQ(back.fields, c.fields);

  // Blanks at the ends of a single-line value are not kept (no reader keeps them), and change nothing else.
  Contact padded = c;
  padded.fields[kName] = " 张三\r\n";
  padded.fields[kAge] = "30 ";
  padded.fields[kQq] = "\t10001";
  padded.fields[kPostalCode] = "100000 ";
  back = ReadOne(WriteVCard(padded));
  // Compared with c and not with padded: the four padded values come back trimmed, and the note,
  // which ends in a blank, comes back with it.
  EXPECT_EQ(back.fields, c.fields);
}

// The labelled lines at the end of 其他 go back to their properties, so that other address books show them in
// their places, and the card still reads back as the contact it came from, field for field.
TEST(VCardWriter, LabelledLinesGoBackToTheirProperties) {
  struct Case {
    const char* name;
    std::array<std::string, kFieldCount> fields;
    std::string body;  // the card between VERSION and END
  };
  // The lines are taken from the end of the note backwards while they keep the reader's order.
  // With an e-mail line before a birthday line only the birthday goes, because the reader would
  // put it first. A line also stays where its property would be read as something else: an
  // organisation without a nickname would become the remark, and a telephone without a main one
  // would become the main one. A birthday that goes out without an age needs an empty X-YSL-AGE,
  // or 1990-01-15 would come back as the age 36.
  const Case cases[] = {
      {"every kind, in the reader's order",
       {"Bob Smith", "36", "", "", "Bobby", "", "94043", "+1 555 0100", "1600 Amphitheatre Pkwy",
        "Met at the fair\r\n生日：1990-01-15\r\n单位：Acme Inc. Sales\r\n职务：Manager\r\n"
        "地址：1 Main St, Springfield, IL 62701, USA\r\n电话：+1 555 0199\r\n电话：+1 555 0198\r\n"
        "电子邮件：bob@example.com\r\n网址：https://example.com/?a=1,2;b"},
       "N:Bob Smith;;;;\r\nFN:Bob Smith\r\nX-YSL-AGE:36\r\nNICKNAME:Bobby\r\nTEL;TYPE=CELL:+1 555 0100\r\n"
       "ADR;TYPE=HOME:;;1600 Amphitheatre Pkwy;;;94043;\r\nBDAY:1990-01-15\r\nORG:Acme Inc. Sales\r\n"
       "TITLE:Manager\r\nADR:;;1 Main St\\, Springfield\\, IL 62701\\, USA;;;;\r\nTEL:+1 555 0199\r\n"
       "TEL:+1 555 0198\r\nEMAIL;TYPE=INTERNET:bob@example.com\r\nURL:https://example.com/?a=1,2;b\r\n"
       "NOTE;CHARSET=UTF-8:Met at the fair\\n年龄：36\r\n"},
      {"a birthday without an age: an empty X-YSL-AGE, or the reader would work one out",
       {"A", "", "", "", "", "", "", "", "", "生日：1990-01-15"},
       "N:A;;;;\r\nFN:A\r\nX-YSL-AGE:\r\nBDAY:1990-01-15\r\n"},
      {"organisation and title without 备注 stay: they would come back as it",
       {"A", "", "", "", "", "", "", "", "", "单位：Acme\r\n职务：Boss"},
       "N:A;;;;\r\nFN:A\r\nNOTE;CHARSET=UTF-8:单位：Acme\\n职务：Boss\r\n"},
      {"an address without the home one stays; the web address after it goes",
       {"A", "", "", "", "", "", "", "", "", "地址：1 Main St\r\n网址：https://a.example"},
       "N:A;;;;\r\nFN:A\r\nURL:https://a.example\r\nNOTE;CHARSET=UTF-8:地址：1 Main St\r\n"},
      {"a telephone without the main one stays",
       {"A", "", "", "", "", "", "", "", "", "电话：1"}, "N:A;;;;\r\nFN:A\r\nNOTE;CHARSET=UTF-8:电话：1\r\n"},
      {"out of order: only the lines after the last one out of order go",
       {"A", "36", "", "", "", "", "", "", "", "电子邮件：a@example.com\r\n生日：1990-01-15"},
       "N:A;;;;\r\nFN:A\r\nX-YSL-AGE:36\r\nBDAY:1990-01-15\r\nNOTE;CHARSET=UTF-8:电子邮件：a@example.com\\n年龄：36\r\n"},
      {"two birthdays: the last goes",
       {"A", "35", "", "", "", "", "", "", "", "生日：1990-01-01\r\n生日：1991-02-02"},
       "N:A;;;;\r\nFN:A\r\nX-YSL-AGE:35\r\nBDAY:1991-02-02\r\nNOTE;CHARSET=UTF-8:生日：1990-01-01\\n年龄：35\r\n"},
      {"text after the labelled lines: nothing goes",
       {"A", "", "", "", "", "", "", "", "", "生日：1990-01-15\r\nfree text"},
       "N:A;;;;\r\nFN:A\r\nNOTE;CHARSET=UTF-8:生日：1990-01-15\\nfree text\r\n"},
      {"an empty first line stays with the line after it",
       {"A", "", "", "", "", "", "", "", "", "\r\n网址：https://a.example"},
       "N:A;;;;\r\nFN:A\r\nNOTE;CHARSET=UTF-8:\\n网址：https://a.example\r\n"},
      {"values our reader would not give back the same stay",
       {"A", "", "", "", "", "", "", "2", "", "电话： 1\r\n网址：C:\\dir\r\n生日：明年\r\n电子邮件："},
       "N:A;;;;\r\nFN:A\r\nTEL;TYPE=CELL:2\r\nNOTE;CHARSET=UTF-8:电话： 1\\n网址：C:\\\\dir\\n生日：明年\\n电子\r\n 邮件：\r\n"},
      {"Chinese organisation and address lines",
       {"张三", "", "", "", "小张", "", "", "", "天河路1号", "单位：某公司 销售部\r\n地址：中国广东省深圳市公司路2号 518000"},
       "N;CHARSET=UTF-8:张三;;;;\r\nFN;CHARSET=UTF-8:张三\r\nNICKNAME;CHARSET=UTF-8:小张\r\n"
       "ADR;TYPE=HOME;CHARSET=UTF-8:;;天河路1号;;;;\r\nORG;CHARSET=UTF-8:某公司 销售部\r\n"
       "ADR;CHARSET=UTF-8:;;中国广东省深圳市公司路2号 518000;;;;\r\n"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Contact c;
    c.fields = t.fields;
    const std::string card = WriteVCard(c);
    EXPECT_EQ(card, "BEGIN:VCARD\r\nVERSION:3.0\r\n" + t.body + "END:VCARD\r\n");
    // The rule behind each row: a line may leave the note only if the reader puts it back exactly
    // as it was.
    EXPECT_EQ(ReadOne(card).fields, c.fields);
  }
}

// NUL and the other C0 controls but TAB are no text any reader takes (ours refuses a file with NUL): they
// are left out, and the writer says so.
TEST(VCardWriter, ControlCharactersAreLeftOut) {
  const struct {
    const char* name;
    size_t field;
    // The NUL row gives its length, or the name would end at "Bo". The remark's literal is in two
    // parts because a b right after \x1B would be read as another hex digit.
    std::string value;
    std::string line;
    // False for the last row: TAB is kept as it is, and CR LF and a lone CR both become \n, so no
    // character is lost without a trace.
    bool dropped;
  } cases[] = {
      {"NUL in the name", kName, std::string("Bo\0b", 4), "FN:Bob", true},
      {"bell and escape in the remark", kRemarks, "a\x07\x1B" "b", "NICKNAME:ab", true},
      {"unit separator in 其他", kOther, "x\x1Fy", "NOTE:xy", true},
      {"TAB, CR and LF are text", kOther, "x\ty\r\nz\rw", "NOTE:x\ty\\nz\\nw", false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    Contact c;
    c.fields[kName] = "Bob";
    c.fields[t.field] = t.value;
    CardNotes notes;
    const std::string card = WriteVCard(c, &notes);
    EXPECT_EQ(notes.controlsDropped, t.dropped);
    // The line breaks on both sides make this match a whole line, so nothing may be left in place
    // of the dropped character.
    EXPECT_NE(card.find("\r\n" + t.line + "\r\n"), std::string::npos) << card;
    for (const char ch : card) {
      // Where char is signed, bytes from 0x80 up would be negative and fail the comparison without
      // this cast.
      const auto u = static_cast<unsigned char>(ch);
      EXPECT_TRUE(u >= 0x20 || ch == '\t' || ch == '\r' || ch == '\n') << "control " << int(u);
    }
    EXPECT_EQ(ReadVCardContacts(card, kToday).contacts.size(), 1u);
  }
}

// A 24-bit bitmap whose six pixels all differ, and one of 32 bits with an alpha mask.
Bytes SixColourBmp(int bpp) {
  Dib d;
  d.width = 3;
  d.height = 2;
  d.bpp = bpp;
  if (bpp == 24) {
    // Pixels are stored blue first, so 00 00 FF is red, and the bottom row comes first. Three
    // pixels take 9 bytes and a BMP row is a multiple of 4 long, hence the three zeros after each
    // row.
    d.pixels = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0, 0, 0,
                0x30, 0x20, 0x10, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0, 0, 0};
  } else {
    // The fourth byte of a pixel is its alpha. The values run from 0 through 1, 0x40 and 0x80 to
    // 0xFF, so a conversion that rounds alpha or reduces it to on and off would show. Rows of
    // four-byte pixels need no padding.
    d.pixels = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x40, 0xFF, 0x00, 0x00, 0xFF,
                0x30, 0x20, 0x10, 0x80, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x01};
    // Compression 3 means that the channels are given by the masks below. The longer header has
    // room for the fourth one, without which the alpha bytes would not be declared as such.
    d.compression = 3;
    d.headerSize = 56;
    d.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  }
  return MakeBmp(d);
}

// A 4x2 icon entry, red, its right half transparent by the AND mask.
Bytes HalfClearIconEntry() { return SolidIconEntry(4, 2, 0xFF0000, 24, {0x30, 0, 0, 0, 0x30, 0, 0, 0}); }

// If decoding fails the image returned is empty. Two empty images would compare as equal, so a
// caller has to check HasPixels first.
picture::Image Decoded(const Bytes& b) {
  picture::Image im;
  EXPECT_EQ(picture::DecodePicture(b.data(), b.size(), picture::Limits{}, im), picture::Error::Ok);
  return im;
}

// Gives the property's name and parameters without the value: the 2 skips the line break in front,
// and the text ends before the colon. The result is empty for a card without a photo.
std::string PhotoLine(const std::string& card) {
  const size_t at = card.find("\r\nPHOTO");
  return at == std::string::npos ? "" : card.substr(at + 2, card.find(':', at) - at - 2);
}

TEST(VCardWriter, PhotosPhonesDoNotShowGoAsPng) {
  struct Case {
    const char* name;
    Bytes photo;
    int colourType;  // of the PNG's header: 2 RGB, 6 RGBA
  };
  std::vector<Case> cases = {
      {"BMP, 24 bits", SixColourBmp(24), 2},
      {"BMP, 32 bits with alpha", SixColourBmp(32), 6},
      {"icon", MakeIco({HalfClearIconEntry()}), 6},
      {"cursor", MakeIco({HalfClearIconEntry()}, 2), 6},
  };
  Bytes pcx;
  ASSERT_TRUE(bmpico_test::ReadFile(bmpico_test::DataDir() + "/../picbox/photo.pcx", pcx));
  cases.push_back({"PCX", pcx, 2});
  Bytes webp;  // lossy, opaque
  // This case is added only if its file can be read, so the test runs without the corpus too. The
  // PCX above is required.
  if (bmpico_test::ReadFile(bmpico_test::CorpusDir() + "/webp/libwebp-test-data/small_31x13.webp", webp))
    cases.push_back({"WebP", webp, 2});

  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Contact c;
    c.fields[kName] = "A";
    c.photo = t.photo;
    // A copy to hold against the contact afterwards: the conversion is for the card alone, and the
    // stored photo must stay as it was.
    const Bytes stored = c.photo;
    CardNotes notes;
    const std::string card = WriteVCard(c, &notes);
    EXPECT_EQ(notes.photo, PhotoOutcome::Converted);
    EXPECT_EQ(c.photo, stored);
    EXPECT_EQ(PhotoLine(card), "PHOTO;ENCODING=b;TYPE=PNG");

    const Bytes png = ReadOne(card).photo;
    // In a PNG the signature takes 8 bytes, the first chunk's length and type 8 and the width and
    // height 8, so the bit depth is byte 24 and the colour type byte 25.
    ASSERT_GT(png.size(), 25u);
    EXPECT_EQ(picture::SniffFormat(png.data(), png.size()), picture::Format::Png);
    EXPECT_EQ(png[24], 8) << "bit depth";
    EXPECT_EQ(png[25], t.colourType);
    const picture::Image want = Decoded(t.photo), got = Decoded(png);
    ASSERT_TRUE(want.HasPixels());
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    // Both sides are decoded before they are compared, so this checks that the conversion changes
    // no pixel, whatever the two files look like as bytes.
    EXPECT_EQ(got.pixels, want.pixels);
  }
}

TEST(VCardWriter, PhotosThatDoNotDecodeAreLeftOut) {
  // The file loses the three padding bytes of its last row and one byte of that row's last pixel,
  // so the header still promises more than there is.
  Bytes cut = SixColourBmp(24);
  cut.resize(cut.size() - 4);  // the top row incomplete: the picture box shows the rest, the card nothing
  const struct {
    const char* name;
    Bytes photo;
  } cases[] = {
      {"no picture", {'h', 'e', 'l', 'l', 'o'}},
      {"a BMP's signature only", {'B', 'M', 0, 0}},
      // The forms phones show are told by their whole signature, as the picture box tells them.
      {"PNG's first four bytes, then others", {0x89, 'P', 'N', 'G', ' ', 'x', 'y', 'z'}},
      {"GIF88a", {'G', 'I', 'F', '8', '8', 'a', 1, 0, 1, 0, 0, 0, 0}},
      {"BMP cut short", cut},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    Contact c;
    c.fields[kName] = "A";
    c.photo = t.photo;
    CardNotes notes;
    // The card is still written; the notes are how the caller learns that the photo is not in it.
    const std::string card = WriteVCard(c, &notes);
    EXPECT_EQ(notes.photo, PhotoOutcome::Damaged);
    EXPECT_EQ(card.find("PHOTO"), std::string::npos);
  }
  // None of these is a whole picture, yet all are written: for the three forms the signature
  // decides and nothing is decoded. They contain no NUL, so strlen gives their full length.
  for (const char* jpegPngGif : {"\xFF\xD8\xFF not decoded", "\x89PNG\r\n\x1A\n", "GIF89a"}) {
    SCOPED_TRACE(jpegPngGif);
    Contact c;
    c.fields[kName] = "A";
    c.photo.assign(jpegPngGif, jpegPngGif + std::strlen(jpegPngGif));
    CardNotes notes;
    const std::string card = WriteVCard(c, &notes);
    EXPECT_EQ(notes.photo, PhotoOutcome::AsStored) << "a form phones show goes as stored";
    EXPECT_EQ(ReadOne(card).photo, c.photo);
  }
}

}  // namespace
}  // namespace interop
