#include "interop/Csv.h"

#include <gtest/gtest.h>

#include <string>

namespace interop {
namespace {

const Date kToday{2026, 6, 15};

struct CsvCase {
  const char* name;
  std::string file;
  Contact want;
};

Contact Fields(std::array<std::string, kFieldCount> f) { return Contact{f, {}}; }

TEST(CsvReader, HeadersAndCharsets) {
  const CsvCase cases[] = {
      {"Google current, UTF-8 with BOM",
       "\xEF\xBB\xBF" "First Name,Middle Name,Last Name,Nickname,Birthday,Labels,E-mail 1 - Value,Phone 1 - Label,"
       "Phone 1 - Value,Phone 2 - Value,Address 1 - Street,Address 1 - City,Address 1 - Region,"
       "Address 1 - Postal Code,Custom Field 1 - Label,Custom Field 1 - Value,Notes\r\n"
       "三,,张,小张,1990-06-14,* myContacts ::: 朋友,a@example.com,Mobile,138-0000-0001,010-0000-0000,某路1号,深圳,"
       "广东,518000,QQ,10001,备忘\r\n",
       Fields({"张三", "36", "", "朋友", "小张", "10001", "518000", "138-0000-0001", "广东深圳某路1号",
               "备忘\r\n电子邮件：a@example.com\r\n电话：010-0000-0000"})},
      {"Google old",
       "Name,Given Name,Family Name,Gender,Group Membership,Phone 1 - Type,Phone 1 - Value,Organization 1 - Name,"
       "Organization 1 - Title\n"
       "John Doe,John,Doe,male,* My Contacts,Mobile,138-0000-0002,Example Co,Engineer\n",
       Fields({"John Doe", "", "male", "", "Example Co Engineer", "", "", "138-0000-0002", "", ""})},
      {"Outlook English",
       "First Name,Last Name,Business Phone,Mobile Phone,Home Street,Home Postal Code,Categories,Notes,Gender\r\n"
       "John,Doe,010-0000-0001,138-0000-0003,1 Example Road,100000,Friends,hi,Female\r\n",
       Fields({"John Doe", "", "Female", "Friends", "", "", "100000", "138-0000-0003", "1 Example Road",
               "hi\r\n电话：010-0000-0001"})},
      {"Outlook Chinese 2003/2007, GBK",
       // 名,姓,移动电话,住宅地址 街道,住宅地址 邮政编码,性别,类别,单位,附注 / 三,张,138-0000-0004,某路1号,...
       "\xC3\xFB,\xD0\xD5,\xD2\xC6\xB6\xAF\xB5\xE7\xBB\xB0,\xD7\xA1\xD5\xAC\xB5\xD8\xD6\xB7 \xBD\xD6\xB5\xC0,"
       "\xD7\xA1\xD5\xAC\xB5\xD8\xD6\xB7 \xD3\xCA\xD5\xFE\xB1\xE0\xC2\xEB,\xD0\xD4\xB1\xF0,\xC0\xE0\xB1\xF0,"
       "\xB5\xA5\xCE\xBB,\xB8\xBD\xD7\xA2\r\n"
       "\xC8\xFD,\xD5\xC5,138-0000-0004,\xC4\xB3\xC2\xB7" "1\xBA\xC5,100000,\xC4\xD0,\xC5\xF3\xD3\xD1,"
       "\xC4\xB3\xB9\xAB\xCB\xBE,\x81\x5Cx\r\n",
       Fields({"张三", "", "男", "朋友", "某公司", "", "100000", "138-0000-0004", "某路1号", "乗x"})},
      {"Outlook Chinese 2010",
       "名,姓,住宅所在街道,住宅所在地的邮政编码,移动电话\r\n三,张,某路2号,200000,138-0000-0005\r\n",
       Fields({"张三", "", "", "", "", "", "200000", "138-0000-0005", "某路2号", ""})},
      {"our own field names, any letter case, RFC 4180 quoting",
       "姓名,年龄,性别,关系,备注,腾讯qq,邮政编码,联系电话,家庭地址,其他\r\n"
       "\" 张三 \",30,男,\"a,b\",\"say \"\"hi\"\"\",10001,100000,138-0000-0006,\"某路\r\n1号\",\"x\ny\"\r\n",
       Fields({" 张三 ", "30", "男", "a,b", "say \"hi\"", "10001", "100000", "138-0000-0006", "某路\r\n1号",
               "x\r\ny"})},
      {"UTF-16 LE with BOM",
       std::string("\xFF\xFE" "F\0i\0r\0s\0t\0 \0N\0a\0m\0e\0\r\0\n\0\x20\x5F\x09\x4E\r\0\n\0", 30),
       Fields({"张三", "", "", "", "", "", "", "", "", ""})},
      {"name falls back to the e-mail", "E-mail Address,Notes\r\na@example.com,\r\n",
       Fields({"a@example.com", "", "", "", "", "", "", "", "", "电子邮件：a@example.com"})},
  };
  for (const CsvCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CsvContacts r = ReadCsvContacts(c.file, kToday);
    ASSERT_EQ(r.error, CsvError::None);
    ASSERT_EQ(r.contacts.size(), 1u);
    EXPECT_EQ(r.contacts[0].fields, c.want.fields);
  }
}

// A CSV's 性别 has no codes of its own: Google's round trip gives back what it was given.
TEST(CsvReader, GenderStaysAsWritten) {
  const CsvContacts r = ReadCsvContacts(
      "First Name,Last Name,Gender\r\nAnn,Lee,F\r\nBob,Lee,M\r\nCat,Lee,female\r\nDan,Lee,男\r\n", kToday);
  ASSERT_EQ(r.error, CsvError::None);
  ASSERT_EQ(r.contacts.size(), 4u);
  const char* const want[] = {"F", "M", "female", "男"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.contacts[i].fields[kSex], want[i]) << i;
}

TEST(CsvReader, BadFiles) {
  EXPECT_EQ(ReadCsvContacts("First Name\r\n\"open", kToday).error, CsvError::Malformed);
  EXPECT_EQ(ReadCsvContacts("a,b,c\r\n1,2,3\r\n", kToday).error, CsvError::NoHeader);
  EXPECT_EQ(ReadCsvContacts("", kToday).error, CsvError::NoHeader);
  const CsvContacts nameless = ReadCsvContacts("First Name,Notes\r\n,x\r\n", kToday);
  EXPECT_EQ(nameless.error, CsvError::None);
  EXPECT_EQ(nameless.nameless, 1u);
}

TEST(CsvWriter, GoogleAndOutlookRecords) {
  Contact c;
  c.fields = {"张三", "30", "男", "朋友", "小张", "10001", "100000", "138-0000-0001", "某路1号", "a,\"b\"\r\nc"};
  EXPECT_EQ(WriteCsvHeader(CsvKind::Google),
            "First Name,Middle Name,Last Name,Custom Field 1 - Label,Custom Field 1 - Value,Gender,Labels,Nickname,"
            "Custom Field 2 - Label,Custom Field 2 - Value,Address 1 - Postal Code,Phone 1 - Value,"
            "Address 1 - Street,Notes\r\n");
  EXPECT_EQ(WriteCsvRecord(CsvKind::Google, c),
            "张三,,,年龄,30,男,朋友,小张,腾讯QQ,10001,100000,138-0000-0001,某路1号,\"a,\"\"b\"\"\r\nc\"\r\n");
  EXPECT_EQ(WriteCsvHeader(CsvKind::OutlookChinese),
            "名,姓,年龄,性别,类别,单位,腾讯QQ,住宅地址 邮政编码,移动电话,住宅地址 街道,附注\r\n");

  for (const CsvKind kind : {CsvKind::Google, CsvKind::OutlookChinese}) {
    const CsvContacts back = ReadCsvContacts(WriteCsvHeader(kind) + WriteCsvRecord(kind, c), kToday);
    ASSERT_EQ(back.contacts.size(), 1u);
    EXPECT_EQ(back.contacts[0].fields, c.fields);
  }
}

}  // namespace
}  // namespace interop
