/*
 * Checks the path from a contact to a QR picture: QrCardOf turns a contact into vCard text and
 * lists the fields it dropped to make it fit, EncodeQr turns text into a grid of modules, and
 * QrPicture paints that grid. Card texts are compared byte for byte, so property order, charset
 * parameters, escapes and line ends all count. The size limit joins the halves: a card cut to fit
 * must also be one the encoder takes, and a width of 0 means it did not.
 */
#include "interop/QrCard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace interop {
namespace {

// A field listed twice keeps its last value; fields not listed stay as a new Contact has them.
Contact Make(std::initializer_list<std::pair<Field, std::string>> values) {
  Contact c;
  for (const auto& [f, v] : values) c.fields[f] = v;
  return c;
}

const std::string kBegin = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
const std::string kEnd = "END:VCARD\r\n";

// CHARSET appears just on values beyond ASCII: the age has none, the sex has it. Age, sex and QQ
// are written twice, as properties and as labelled lines at the end of NOTE. A semicolon is
// escaped in N and ADR, where it separates components, but not in FN: "a,b;c" gives a\,b\;c in N
// and a\,b;c in FN.
TEST(QrCard, CardText) {
  const std::string longLine(100, 'x');
  Contact withPhoto = Make({{kName, "A"}});
  withPhoto.photo = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0};  // a JPEG the export would carry
  struct Case {
    const char* name;
    Contact contact;
    std::string want;
  } cases[] = {
      {"every field the export writes, 其他 of two lines",
       Make({{kName, "张三"}, {kAge, "30"}, {kSex, "男"}, {kRelation, "同事"}, {kRemarks, "老张"}, {kQq, "10001"},
             {kPostalCode, "100080"}, {kTelephone, "13800138000"}, {kAddress, "北京市海淀区1号"},
             {kOther, "第一行\r\n第二行"}}),
       kBegin + "N;CHARSET=UTF-8:张三;;;;\r\nFN;CHARSET=UTF-8:张三\r\nX-YSL-AGE:30\r\n"
                "X-YSL-GENDER;CHARSET=UTF-8:男\r\nCATEGORIES;CHARSET=UTF-8:同事\r\nNICKNAME;CHARSET=UTF-8:老张\r\n"
                "X-QQ:10001\r\nTEL;TYPE=CELL:13800138000\r\nADR;TYPE=HOME;CHARSET=UTF-8:;;北京市海淀区1号;;;100080;\r\n"
                "NOTE;CHARSET=UTF-8:第一行\\n第二行\\n年龄：30\\n性别：男\\n腾讯QQ：10001\r\n" + kEnd},
      {"a long line is not folded", Make({{kName, "A"}, {kOther, longLine}}),
       kBegin + "N:A;;;;\r\nFN:A\r\nNOTE:" + longLine + "\r\n" + kEnd},
      {"no photo", withPhoto, kBegin + "N:A;;;;\r\nFN:A\r\n" + kEnd},
      {"escapes as the export's", Make({{kName, "a,b;c"}, {kAddress, "x;y"}}),
       kBegin + "N:a\\,b\\;c;;;;\r\nFN:a\\,b;c\r\nADR;TYPE=HOME:;;x\\;y;;;;\r\n" + kEnd},
      {"labelled lines of 其他 go to their properties",
       Make({{kName, "A"}, {kTelephone, "1"}, {kOther, "x\r\n电话：2\r\n电子邮件：a@example.com"}}),
       kBegin + "N:A;;;;\r\nFN:A\r\nTEL;TYPE=CELL:1\r\nTEL:2\r\nEMAIL;TYPE=INTERNET:a@example.com\r\nNOTE:x\r\n" +
           kEnd},
  };
  for (const Case& c : cases) {
    const QrCard card = QrCardOf(c.contact);
    EXPECT_EQ(card.text, c.want) << c.name;
    // Every case here fits, and the photo's absence is not reported as a field left out.
    EXPECT_TRUE(card.leftOut.empty()) << c.name;
  }
}

// The 59 bytes of the first case are 26 of kBegin, 11 of kEnd, 9 of the N line, 6 of FN and 7 of
// NOTE without its value; 2272 more make 2331.
TEST(QrCard, LeavesOutWholeFieldsInOrderUntilItFits) {
  // Longer than a whole code holds, so a field with this value must go, and so must those before
  // it in the order, however short.
  const std::string big(2400, 'x');
  struct Case {
    const char* name;
    Contact contact;
    // In order of removal, which the labels follow too.
    std::vector<size_t> leftOut;
    std::string labels;
  } cases[] = {
      {"59 + 2272 bytes: exactly the capacity", Make({{kName, "A"}, {kOther, std::string(2272, 'x')}}), {}, ""},
      {"one byte more: 其他 goes", Make({{kName, "A"}, {kOther, std::string(2273, 'x')}}), {kOther}, "其他"},
      {"20,000 bytes of 其他, the rest stays",
       Make({{kName, "张三"}, {kQq, "10001"}, {kTelephone, "13800138000"}, {kAddress, "北京"},
             {kOther, std::string(20000, 'x')}}),
       {kOther}, "其他"},
      {"then 家庭地址 with 邮政编码",
       Make({{kName, "A"}, {kPostalCode, "100080"}, {kTelephone, "1"}, {kAddress, big}, {kOther, big}}),
       {kOther, kAddress, kPostalCode}, "其他、家庭地址、邮政编码"},
      {"a postal code alone is named alone",
       Make({{kName, "A"}, {kPostalCode, big}, {kTelephone, "1"}}), {kPostalCode}, "邮政编码"},
      {"then the rest in the table's order, empty fields unnamed",
       Make({{kName, "A"}, {kAge, "30"}, {kRelation, big}, {kRemarks, "r"}, {kTelephone, "1"}, {kOther, big}}),
       {kOther, kAge, kRelation}, "其他、年龄、关系"},
      {"a field of blanks held nothing: not named", Make({{kName, "A"}, {kAge, "  "}, {kTelephone, big}}),
       {kTelephone}, "联系电话"},
      {"the telephone last",
       Make({{kName, "A"}, {kSex, "男"}, {kRemarks, "r"}, {kQq, "1"}, {kTelephone, big}}),
       {kSex, kRemarks, kQq, kTelephone}, "性别、备注、腾讯QQ、联系电话"},
  };
  for (const Case& c : cases) {
    const QrCard card = QrCardOf(c.contact);
    EXPECT_EQ(card.leftOut, c.leftOut) << c.name;
    EXPECT_EQ(LeftOutLabels(card.leftOut), c.labels) << c.name;
    EXPECT_LE(card.text.size(), kQrMaxBytes) << c.name;
    // With 其他 dropped no NOTE may remain, not even for the labelled lines of age, sex or QQ.
    EXPECT_EQ(card.text.find("NOTE"), c.leftOut.empty() || c.leftOut[0] != kOther ? card.text.find("NOTE")
                                                                                  : std::string::npos)
        << c.name;
    EXPECT_NE(EncodeQr(card.text).width, 0) << c.name;
  }
  // What stays is written as before: the 20,000-byte case keeps every other property.
  const QrCard card = QrCardOf(Make({{kName, "张三"}, {kQq, "10001"}, {kTelephone, "13800138000"},
                                     {kAddress, "北京"}, {kOther, std::string(20000, 'x')}}));
  // The QQ number survives in X-QQ although its line in NOTE went with 其他.
  EXPECT_EQ(card.text, kBegin + "N;CHARSET=UTF-8:张三;;;;\r\nFN;CHARSET=UTF-8:张三\r\nX-QQ:10001\r\n"
                                "TEL;TYPE=CELL:13800138000\r\nADR;TYPE=HOME;CHARSET=UTF-8:;;北京;;;;\r\n" + kEnd);
}

TEST(QrCode, SmallestVersionAtLevelM) {
  // Byte-mode capacities at level M (ISO/IEC 18004 table 7): version 1 holds 14, version 2 26, version 40 2331.
  struct Case {
    size_t bytes;
    // Modules a side, 17 + 4 x version: 21 for version 1, 177 for version 40. Empty and too long
    // input both give 0.
    int width;
  } cases[] = {{1, 21}, {14, 21}, {15, 25}, {26, 25}, {27, 29}, {2331, 177}, {2332, 0}, {0, 0}};
  for (const Case& c : cases) {
    // Lower-case letters are outside QR's alphanumeric set, so these need byte mode; capitals
    // could be packed tighter and fit a smaller version.
    const QrModules m = EncodeQr(std::string(c.bytes, 'a'));
    EXPECT_EQ(m.width, c.width) << c.bytes;
    EXPECT_EQ(m.dark.size(), static_cast<size_t>(c.width) * c.width) << c.bytes;
  }
}

TEST(QrCode, PictureBlackOnWhiteInAQuietZone) {
  const QrModules m = EncodeQr("A");
  // The pixel positions below hold for 21 modules only.
  ASSERT_EQ(m.width, 21);
  const picture::Image p = QrPicture(m, 4);
  ASSERT_EQ(p.shownWidth, (21 + 8) * 4);
  ASSERT_EQ(p.shownHeight, (21 + 8) * 4);
  const picture::Pixel white{255, 255, 255, 255}, black{0, 0, 0, 255};
  // One index serves rows and columns because the picture is square.
  for (int i = 0; i < p.shownWidth; ++i) {
    for (int q = 0; q < 16; ++q) {  // the 4-module quiet zone on every side
      EXPECT_EQ(p.At(i, q), white);
      EXPECT_EQ(p.At(q, i), white);
      EXPECT_EQ(p.At(i, p.shownHeight - 1 - q), white);
      EXPECT_EQ(p.At(p.shownWidth - 1 - q, i), white);
    }
  }
  // The top-left finder: a 7-module dark ring, a light ring inside, a 3-module dark core; 4 pixels a module.
  EXPECT_EQ(p.At(16, 16), black);
  // The ring's far corner: 7 modules x 4 pixels end at offset 27. Offset 4 is module 1, the light
  // ring; 8 is module 2, where the core starts; 28 is module 7.
  EXPECT_EQ(p.At(16 + 27, 16 + 27), black);
  EXPECT_EQ(p.At(16 + 4, 16 + 4), white);
  EXPECT_EQ(p.At(16 + 8, 16 + 8), black);
  EXPECT_EQ(p.At(16 + 28, 16), white);  // the separator after it
  for (const picture::Pixel& px : p.pixels) EXPECT_TRUE(px == white || px == black);
  // No modules give no picture, not a white square of quiet zone alone.
  EXPECT_FALSE(QrPicture(QrModules{}, 4).HasPixels());
}

}  // namespace
}  // namespace interop
