/*
 * Checks the CSV side of contact exchange in both directions. The reader tests hand
 * ReadCsvContacts a whole file as a string and compare the contact's fields, in field order, and
 * the flag for added lines; other tests cover bad files, size limits and cancelling. The writer
 * tests build contacts with MakeContact, compare the exact bytes of WriteCsvHeader and
 * WriteCsvRecord, and read them back to show that the two halves agree. A change to quoting,
 * trimming or the apostrophe guard therefore has to be made in reader and writer together. Ages
 * are reckoned from one fixed date that the tests share.
 */
#include "interop/Csv.h"

#include <gtest/gtest.h>

#include <string>

#include "interop/Charset.h"

namespace interop {
namespace {

// A fixed day keeps the expected ages from changing with the clock. It lies between two birthdays
// used below: born 1990-06-14 gives 36, born 1990-06-16 still gives 35.
const Date kToday{2026, 6, 15};

using Fields = std::array<std::string, kFieldCount>;

// One file that must give exactly one contact. `want` lists the fields in the order name, age,
// sex, relation, remarks, QQ, postcode, telephone, address, other. `extraLines` is true where the
// reader itself adds labelled lines to the last field, and false where that field holds just the
// file's own notes or nothing.
struct CsvCase {
  const char* name;
  std::string file;
  Fields want;
  bool extraLines;
};

// The ASSERT lines come first because contacts[0] may not be touched when the list is empty. A
// failed ASSERT leaves just this helper, so the caller's loop goes on with its next case, and the
// trace names the case that failed.
void ExpectOneContact(const CsvCase& c) {
  SCOPED_TRACE(c.name);
  const CsvContacts r = ReadCsvContacts(c.file, kToday);
  ASSERT_EQ(r.error, CsvError::None);
  ASSERT_EQ(r.contacts.size(), 1u);
  EXPECT_EQ(r.contacts[0].fields, c.want);
  EXPECT_EQ(r.contacts[0].extraLines, c.extraLines);
}

// Each case differs in the header names that identify the exporter, or in the charset. A Chinese
// name is joined family name first without a blank (三 and 张 give 张三), a Latin one given name first
// with a blank. Google's own group "* myContacts" is no relation, so of "* myContacts ::: 朋友" just
// 朋友 stays. Outlook's 0/0/00 means no birthday: neither an age nor a line comes of it.
TEST(CsvReader, HeadersAndCharsets) {
  // The GBK case has no byte order mark, so the charset must be found from the bytes; its note
  // holds a character whose second byte is 0x5C, a backslash in ASCII. The UTF-16 text contains
  // NULs and needs its length given: 2 bytes of mark, 20 for "First Name", 4 for the line break
  // and 4 for the name make 30. The string thus ends right after the name, which also tests a last
  // row without a line break.
  const CsvCase cases[] = {
      {"Google current, UTF-8 with BOM",
       "\xEF\xBB\xBF" "First Name,Middle Name,Last Name,Nickname,Birthday,Labels,E-mail 1 - Value,Phone 1 - Label,"
       "Phone 1 - Value,Phone 2 - Value,Address 1 - Street,Address 1 - City,Address 1 - Region,"
       "Address 1 - Postal Code,Custom Field 1 - Label,Custom Field 1 - Value,Notes\r\n"
       "三,,张,小张,1990-06-14,* myContacts ::: 朋友,a@example.com,Mobile,138-0000-0001,010-0000-0000,某路1号,深圳,"
       "广东,518000,QQ,10001,备忘\r\n",
       {"张三", "36", "", "朋友", "小张", "10001", "518000", "138-0000-0001", "广东深圳某路1号",
        "备忘\r\n生日：1990-06-14\r\n电话：010-0000-0000\r\n电子邮件：a@example.com"},
       true},
      {"Google old",
       "Name,Given Name,Family Name,Gender,Group Membership,Phone 1 - Type,Phone 1 - Value,Organization 1 - Name,"
       "Organization 1 - Title\n"
       "John Doe,John,Doe,male,* My Contacts,Mobile,138-0000-0002,Example Co,Engineer\n",
       {"John Doe", "", "male", "", "Example Co Engineer", "", "", "138-0000-0002", "", ""}, false},
      {"Outlook English",
       "First Name,Last Name,Business Phone,Mobile Phone,Home Street,Home Postal Code,Categories,Notes,Gender,"
       "Birthday\r\n"
       "John,Doe,010-0000-0001,138-0000-0003,1 Example Road,100000,Friends,hi,Female,0/0/00\r\n",
       {"John Doe", "", "Female", "Friends", "", "", "100000", "138-0000-0003", "1 Example Road",
        "hi\r\n电话：010-0000-0001"},
       true},
      {"Outlook Chinese 2003/2007, GBK",
       // 名,姓,移动电话,住宅地址 街道,住宅地址 邮政编码,性别,类别,单位,附注 / 三,张,138-0000-0004,某路1号,...
       "\xC3\xFB,\xD0\xD5,\xD2\xC6\xB6\xAF\xB5\xE7\xBB\xB0,\xD7\xA1\xD5\xAC\xB5\xD8\xD6\xB7 \xBD\xD6\xB5\xC0,"
       "\xD7\xA1\xD5\xAC\xB5\xD8\xD6\xB7 \xD3\xCA\xD5\xFE\xB1\xE0\xC2\xEB,\xD0\xD4\xB1\xF0,\xC0\xE0\xB1\xF0,"
       "\xB5\xA5\xCE\xBB,\xB8\xBD\xD7\xA2\r\n"
       "\xC8\xFD,\xD5\xC5,138-0000-0004,\xC4\xB3\xC2\xB7" "1\xBA\xC5,100000,\xC4\xD0,\xC5\xF3\xD3\xD1,"
       "\xC4\xB3\xB9\xAB\xCB\xBE,\x81\x5Cx\r\n",
       {"张三", "", "男", "朋友", "某公司", "", "100000", "138-0000-0004", "某路1号", "乗x"}, false},
      {"Outlook Chinese 2010",
       "名,姓,住宅所在街道,住宅所在地的邮政编码,移动电话\r\n三,张,某路2号,200000,138-0000-0005\r\n",
       {"张三", "", "", "", "", "", "200000", "138-0000-0005", "某路2号", ""}, false},
      {"our own field names, any letter case, RFC 4180 quoting",
       "姓名,年龄,性别,关系,备注,腾讯qq,邮政编码,联系电话,家庭地址,其他\r\n"
       "\" 张三 \",30,男,\"a,b\",\"say \"\"hi\"\"\",10001,100000,138-0000-0006,\"某路\r\n1号\",\"x\ny\"\r\n",
       {"张三", "30", "男", "a,b", "say \"hi\"", "10001", "100000", "138-0000-0006", "某路\r\n1号", "x\r\ny"},
       false},
      {"UTF-16 LE with BOM",
       std::string("\xFF\xFE" "F\0i\0r\0s\0t\0 \0N\0a\0m\0e\0\r\0\n\0\x20\x5F\x09\x4E\r\0\n\0", 30),
       {"张三", "", "", "", "", "", "", "", "", ""}, false},
      {"name falls back to the e-mail", "E-mail Address,Notes\r\na@example.com,\r\n",
       {"a@example.com", "", "", "", "", "", "", "", "", "电子邮件：a@example.com"}, true},
  };
  for (const CsvCase& c : cases) ExpectOneContact(c);
}

// Thunderbird's address book export: every column on every row, a comma after the last, CRLF; UTF-8 (its
// "UTF-8" choice) or the system's charset (GBK on Chinese Windows).
const char kThunderbirdEnglishHeader[] =
    "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Screen Name,Work Phone,Home Phone,"
    "Fax Number,Pager Number,Mobile Number,Home Address,Home Address 2,Home City,Home State,Home ZipCode,"
    "Home Country,Work Address,Work Address 2,Work City,Work State,Work ZipCode,Work Country,Job Title,Department,"
    "Organization,Web Page 1,Web Page 2,Birth Year,Birth Month,Birth Day,Custom 1,Custom 2,Custom 3,Custom 4,"
    "Notes,\r\n";
// This header has no counterpart to Screen Name, so it has 36 named columns against 37 in the
// English one, and from the work phone on each stands one place earlier. A row written for one
// header does not fit the other.
const char kThunderbirdChineseHeader[] =
    "名,姓,显示名称,昵称,主要电子邮件,次要电子邮件,工作电话,住宅电话,传真号码,寻呼机号码,移动电话号码,住宅地址,"
    "住宅地址 2,住宅所在城市,住宅所在省/直辖市/自治区,住宅邮政编码,住宅所在国家/地区,工作地址,工作地址 2,"
    "工作所在城市,工作所在省/直辖市/自治区,工作邮政编码,工作所在国家/地区,职位,部门,单位,网页 1,网页 2,出生年份,"
    "出生月份,出生日,自定义 1,自定义 2,自定义 3,自定义 4,备注,\r\n";

// The display name wins over first and last name, and the mobile number is the telephone although
// the work phone stands before it. The home postcode has a field of its own and is left out of the
// address, while the work address becomes a line and keeps its postcode there.
TEST(CsvReader, Thunderbird) {
  const CsvCase cases[] = {
      {"English: display name, street first, work address, birthday from its parts, labelled columns",
       std::string(kThunderbirdEnglishHeader) +
           "John,Doe,Johnny D,,john@example.com,jd@example.org,jdoe,+1 555 0100,+1 555 0101,,,+1 555 0102,"
           "1600 Amphitheatre Pkwy,Building 40,Mountain View,CA,94043,USA,1 Main St,,Springfield,IL,62701,USA,"
           "Engineer,R&D,Example Co,https://example.com,,1990,6,14,blue,,,,\"line 1\r\nline 2\",\r\n",
       {"Johnny D", "36", "", "", "Example Co R&D Engineer", "", "94043", "+1 555 0102",
        "1600 Amphitheatre Pkwy, Building 40, Mountain View, CA, USA",
        "line 1\r\nline 2\r\n生日：1990-06-14\r\n地址：1 Main St, Springfield, IL 62701, USA\r\n"
        "电话：+1 555 0100\r\n电话：+1 555 0101\r\n电子邮件：john@example.com\r\n电子邮件：jd@example.org\r\n"
        "网址：https://example.com\r\nScreen Name：jdoe\r\nCustom 1：blue"},
       true},
      {"English: no display name, a nickname with an organisation, a birthday without its year",
       std::string(kThunderbirdEnglishHeader) +
           "Ann,Lee,,Annie,,,,,,,,,,,,,,,,,,,,,Manager,,Example Co,,,,12,1,,,,,,\r\n",
       {"Ann Lee", "", "", "", "Annie", "", "", "", "", "生日：--12-01\r\n单位：Example Co\r\n职务：Manager"}, true},
      {"Chinese, system charset (GBK): 备注 is the notes",
       Utf8ToGbk(std::string(kThunderbirdChineseHeader) +
                 "三,张,老张,,zhang@example.com,,,010-0000-0001,,,138-0000-0001,某路1号,3楼,深圳,广东,518000,中国,"
                 "某大道2号,,北京,北京,100000,,工程师,技术部,某公司,,,1990,1,15,,,,,备忘,\r\n"),
       {"老张", "36", "", "", "某公司 技术部 工程师", "", "518000", "138-0000-0001", "中国广东深圳某路1号3楼",
        "备忘\r\n生日：1990-01-15\r\n地址：北京北京某大道2号 100000\r\n电话：010-0000-0001\r\n"
        "电子邮件：zhang@example.com"},
       true},
  };
  for (const CsvCase& c : cases) ExpectOneContact(c);
}

// Google Contacts writes the values of one kind and label in one cell, " ::: " between them.
TEST(CsvReader, GoogleSeveralValuesInOneCell) {
  // In the address case the second region is empty, yet it still counts as the second value;
  // otherwise the parts of the two addresses would slip against each other. The second address
  // simply skips it: "2 Oak Ave, Shelbyville, 62565, USA". Address 2 has its own number and
  // becomes a further line after those split from Address 1.
  const CsvCase cases[] = {
      {"phones, e-mails, web sites: the first is the field, the others lines",
       "First Name,Phone 1 - Label,Phone 1 - Value,E-mail 1 - Value,Website 1 - Value\r\n"
       "Ann,Mobile,+86 138 1234 5678 ::: 021-6666 8888,a@example.com ::: b@example.com,"
       "https://a.example ::: https://b.example\r\n",
       {"Ann", "", "", "", "", "", "", "+86 138 1234 5678", "",
        "电话：021-6666 8888\r\n电子邮件：a@example.com\r\n电子邮件：b@example.com\r\n网址：https://a.example\r\n"
        "网址：https://b.example"},
       true},
      {"addresses: the k-th value of each part makes the k-th address",
       "First Name,Address 1 - Street,Address 1 - City,Address 1 - Region,Address 1 - Postal Code,"
       "Address 1 - Country,Address 2 - Street\r\n"
       "Ann,1 Main St ::: 2 Oak Ave,Springfield ::: Shelbyville,IL ::: ,62701 ::: 62565,USA ::: USA,某路1号\r\n",
       {"Ann", "", "", "", "", "", "62701", "", "1 Main St, Springfield, IL, USA",
        "地址：2 Oak Ave, Shelbyville, 62565, USA\r\n地址：某路1号"},
       true},
      {"a custom field's values: the first QQ is the field, the other a line",
       "First Name,Custom Field 1 - Label,Custom Field 1 - Value\r\nAnn,QQ,10001 ::: 10002\r\n",
       {"Ann", "", "", "", "", "10001", "", "", "", "QQ：10002"}, true},
      {"one value: nothing to split", "First Name,Phone 1 - Value\r\nAnn,+86 138 1234 5678\r\n",
       {"Ann", "", "", "", "", "", "", "+86 138 1234 5678", "", ""}, false},
  };
  for (const CsvCase& c : cases) ExpectOneContact(c);
}

// Blanks, tabs and line breaks around a value are removed, except in the last field, which must
// come back exactly as written for the round trip to hold. A name has to fit on one line, so the
// two line breaks inside "张\r\n\r\n三 " shrink to a single blank and give "张 三".
TEST(CsvReader, ValuesTrimmedNameOnOneLineOtherAsWritten) {
  const CsvCase cases[] = {
      {"Google columns",
       "First Name,Last Name,Nickname,Phone 1 - Value,Address 1 - Street,Address 1 - Postal Code,Gender,Notes\r\n"
       "\" Ann\r\n\",\"Lee \",\" Annie \",\" 138-0000-0001\r\n\",\"\t1 Main St \",\" 62701\",\" F \","
       "\"  keep \r\n as written \"\r\n",
       {"Ann Lee", "", "F", "", "Annie", "", "62701", "138-0000-0001", "1 Main St", "  keep \r\n as written "},
       false},
      {"our own columns: the name's line breaks inside become one blank, 其他 keeps its blanks",
       "姓名,联系电话,家庭地址,其他\r\n\"张\r\n\r\n三 \",\" 138 \",\"某路1号\r\n\",\" \r\nx \"\r\n",
       {"张 三", "", "", "", "", "", "", "138", "某路1号", " \r\nx "}, false},
  };
  for (const CsvCase& c : cases) ExpectOneContact(c);
}

// A value that finds its field already taken becomes a labelled line. The lines follow a fixed
// order of kinds, not the order of columns: birthday, organisation, address, telephone, e-mail,
// web site, then other labelled columns. So in the repeated-column case 单位：B Co comes before 地址：2
// Oak Ave, although the street columns stand first in the file.
TEST(CsvReader, NothingLeftOutWithoutATrace) {
  // A nickname takes the remarks field before an organisation does; without one, the first
  // organisation goes there. Department follows organisation even when the title column stands
  // between them, as in "Example Co Sales". A formatted address is ignored as soon as the same
  // address has a street, or the address would appear twice.
  const CsvCase cases[] = {
      {"a birthday: the age, and the date as written",
       "First Name,Birthday\r\nAnn,1990-06-16\r\n",
       {"Ann", "35", "", "", "", "", "", "", "", "生日：1990-06-16"}, true},
      {"an organisation and title beside a nickname",
       "First Name,Nickname,Organization Name,Organization Title,Organization Department\r\n"
       "Ann,Annie,Example Co,Manager,Sales\r\n",
       {"Ann", "", "", "", "Annie", "", "", "", "", "单位：Example Co Sales\r\n职务：Manager"}, true},
      {"a second organisation",
       "First Name,Organization 1 - Name,Organization 2 - Name,Organization 2 - Title\r\nAnn,A Co,B Co,Adviser\r\n",
       {"Ann", "", "", "", "A Co", "", "", "", "", "单位：B Co\r\n职务：Adviser"}, true},
      {"Outlook's business and other addresses, a country in the home address",
       "First Name,Home Street,Home City,Home Country/Region,Business Street,Business City,Business State,"
       "Business Postal Code,Business Country/Region,Other Street\r\n"
       "Ann,1 Main St,Springfield,USA,10 Market St,Chicago,IL,60601,USA,PO Box 5\r\n",
       {"Ann", "", "", "", "", "", "", "", "1 Main St, Springfield, USA",
        "地址：10 Market St, Chicago, IL 60601, USA\r\n地址：PO Box 5"},
       true},
      {"Outlook Chinese: the business address, Chinese order",
       "名,姓,住宅地址 街道,住宅地址 国家/地区,商务地址 街道,商务地址 市/县,商务地址 省/市/自治区,"
       "商务地址 邮政编码\r\n三,张,某路1号,中国,某大道2号,深圳,广东,518000\r\n",
       {"张三", "", "", "", "", "", "", "", "中国某路1号", "地址：广东深圳某大道2号 518000"}, true},
      {"a formatted address counts where its parts are empty",
       "First Name,Address 1 - Formatted,Address 2 - Formatted,Address 2 - Street\r\n"
       "Ann,1 Main St Springfield,ignored,2 Oak Ave\r\n",
       {"Ann", "", "", "", "", "", "", "", "1 Main St Springfield", "地址：2 Oak Ave"}, true},
      {"a column that comes again",
       "First Name,Home Street,Home Street,Company,Company\r\nAnn,1 Main St,2 Oak Ave,A Co,B Co\r\n",
       {"Ann", "", "", "", "A Co", "", "", "", "1 Main St", "单位：B Co\r\n地址：2 Oak Ave"}, true},
      {"a value in a column we do not read is not a line: Google's types",
       "First Name,Phone 1 - Type,E-mail 1 - Type\r\nAnn,Mobile,* Home\r\n",
       {"Ann", "", "", "", "", "", "", "", "", ""}, false},
  };
  for (const CsvCase& c : cases) ExpectOneContact(c);
}

// Google numbers its custom fields; each label goes with the value of its number once, and a number that
// comes again pairs its second label with its second value.
TEST(CsvReader, CustomFieldsPairedOnce) {
  // Lines follow the order of the value columns, so L2：v2 comes first in the first case, and a
  // value without a label takes its column's name, "Custom Field 3". An empty value gives no line
  // but still uses up its label; if it did not, v2 would be paired with L1.
  const CsvCase cases[] = {
      {"in order and out of order",
       "First Name,Custom Field 2 - Value,Custom Field 1 - Label,Custom Field 1 - Value,Custom Field 2 - Label,"
       "Custom Field 3 - Value\r\nAnn,v2,L1,v1,L2,v3\r\n",
       {"Ann", "", "", "", "", "", "", "", "", "L2：v2\r\nL1：v1\r\nCustom Field 3：v3"}, true},
      {"a number that comes again",
       "First Name,Custom Field 1 - Label,Custom Field 1 - Value,Custom Field 1 - Label,Custom Field 1 - Value\r\n"
       "Ann,L1,v1,L2,v2\r\n",
       {"Ann", "", "", "", "", "", "", "", "", "L1：v1\r\nL2：v2"}, true},
      {"an empty value keeps its place",
       "First Name,Custom Field 1 - Label,Custom Field 1 - Value,Custom Field 1 - Label,Custom Field 1 - Value\r\n"
       "Ann,L1,,L2,v2\r\n",
       {"Ann", "", "", "", "", "", "", "", "", "L2：v2"}, true},
      {"年龄 is the field", "First Name,Custom Field 1 - Label,Custom Field 1 - Value\r\nAnn,年龄, 30 \r\n",
       {"Ann", "30", "", "", "", "", "", "", "", ""}, false},
  };
  for (const CsvCase& c : cases) ExpectOneContact(c);

  // 2,000 labels and values of one number gave 4,000,000 lines; now 2,000.
  std::string header = "First Name", row = "Ann", want;
  // The name and 2,000 pairs make 4,001 columns, which stays below the reader's limit of 4,096. A
  // larger count here would run into that limit and no longer test the pairing.
  for (int i = 0; i < 2000; ++i) {
    header += ",Custom Field 1 - Label,Custom Field 1 - Value";
    row += ",L,V";
    want += want.empty() ? "L：V" : "\r\nL：V";
  }
  const CsvContacts r = ReadCsvContacts(header + "\r\n" + row + "\r\n", kToday);
  ASSERT_EQ(r.contacts.size(), 1u);
  EXPECT_EQ(r.contacts[0].fields[kOther], want);
}

TEST(CsvReader, RowsAreBounded) {
  // A cell stops at 1 MiB: still too long for the store, so the import reports it.
  const std::string big(1u << 20, 'x');
  // The quoted cell is four bytes over the limit. The surplus is dropped without an error and the
  // closing quote is still recognised, so the contact arrives with exactly the 1 MiB of x.
  const CsvContacts cut = ReadCsvContacts("First Name,Notes\r\nAnn,\"" + big + "yyyy\"\r\n", kToday);
  ASSERT_EQ(cut.contacts.size(), 1u);
  EXPECT_EQ(cut.contacts[0].fields[kOther], big);

  // Columns past the 4,096th are not read; the quotes in them still count.
  std::string header = "First Name", row = "Ann";
  // 4,095 additions to the first column make 4,096, which puts Notes, appended below, just past
  // the limit.
  for (int i = 1; i < 4096; ++i) header += ",x", row += ",";
  const CsvContacts wide =
      ReadCsvContacts(header + ",Notes\r\n" + row + ",\"a\r\nb,c\"\r\nBob,\r\n", kToday);
  ASSERT_EQ(wide.error, CsvError::None);
  // If quotes past the limit were not followed, the line break inside "a\r\nb,c" would end Ann's
  // row and the rest of the cell would be taken for a row of its own. Bob's row is far shorter
  // than the header, and that is no error.
  ASSERT_EQ(wide.contacts.size(), 2u);
  EXPECT_EQ(wide.contacts[0].fields[kOther], "");
  EXPECT_EQ(wide.contacts[1].fields[kName], "Bob");
}

TEST(CsvReader, GenderStaysAsWritten) {
  // A CSV's 性别 has no codes of its own: Google's round trip gives back what it was given.
  const CsvContacts r = ReadCsvContacts(
      "First Name,Last Name,Gender\r\nAnn,Lee,F\r\nBob,Lee,M\r\nCat,Lee,female\r\nDan,Lee,男\r\n", kToday);
  ASSERT_EQ(r.error, CsvError::None);
  ASSERT_EQ(r.contacts.size(), 4u);
  const char* const want[] = {"F", "M", "female", "男"};
  // Contacts come in the order of the rows, so want[i] belongs to row i.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.contacts[i].fields[kSex], want[i]) << i;
}

// A quote left open makes the whole file malformed, while a file without any known column has no
// header. The two are kept apart because the reader's caller gets nothing else to tell them by.
TEST(CsvReader, BadFiles) {
  EXPECT_EQ(ReadCsvContacts("First Name\r\n\"open", kToday).error, CsvError::Malformed);
  // Ann's row is complete and comes before the broken one, yet she is not returned: a malformed
  // file gives no contacts, never a part of them.
  EXPECT_EQ(ReadCsvContacts("First Name\r\nAnn\r\n\"open", kToday).contacts.size(), 0u);
  // Neither a, b nor c is a known column, but the open quote is what gets reported.
  EXPECT_EQ(ReadCsvContacts("a,b,c\r\n1,\"2,3\r\n", kToday).error, CsvError::Malformed);
  EXPECT_EQ(ReadCsvContacts("a,b,c\r\n1,2,3\r\n", kToday).error, CsvError::NoHeader);
  EXPECT_EQ(ReadCsvContacts("", kToday).error, CsvError::NoHeader);
  EXPECT_EQ(ReadCsvContacts("\r\n\r\n", kToday).error, CsvError::NoHeader);
  // A row with neither a name nor an e-mail to stand in for it is counted in `nameless`, and the
  // file as a whole still counts as read.
  const CsvContacts nameless = ReadCsvContacts("First Name,Notes\r\n,x\r\n", kToday);
  EXPECT_EQ(nameless.error, CsvError::None);
  EXPECT_EQ(nameless.nameless, 1u);
}

TEST(CsvReader, StopsWhenToldToAndGivesNoContact) {
  std::string file = "First Name\r\n";
  for (int i = 0; i < 100; ++i) file += "N" + std::to_string(i) + "\r\n";
  int asked = 0;
  // The callback answers true to go on and false to stop. It refuses at its 50th call, well within
  // the 101 lines of the file, so contacts have already been read by then and must be thrown away.
  const CsvContacts stopped = ReadCsvContacts(file, kToday, [&] { return ++asked < 50; });
  EXPECT_EQ(stopped.error, CsvError::Cancelled);
  EXPECT_TRUE(stopped.contacts.empty());
  EXPECT_EQ(asked, 50) << "asked no more once told to stop";
  // The same file with a callback that never refuses gives all 100 contacts, which shows that the
  // empty result above came from the refusal.
  EXPECT_EQ(ReadCsvContacts(file, kToday, [] { return true; }).contacts.size(), 100u);
}

// Sets the ten fields and leaves the rest of the contact as it is by default; the fields are taken
// by value so that they can be moved in.
Contact MakeContact(Fields f) {
  Contact c;
  c.fields = std::move(f);
  return c;
}

// The full name goes whole into the given-name column and the family name stays empty, so nothing
// has to guess where to split it. Google has no column for age or QQ, so these travel as labelled
// custom fields; the Outlook form gives them columns under their own names.
TEST(CsvWriter, GoogleAndOutlookRecords) {
  const Contact c =
      MakeContact({"张三", "30", "男", "朋友", "小张", "10001", "100000", "138-0000-0001", "某路1号", "a,\"b\"\r\nc"});
  EXPECT_EQ(WriteCsvHeader(CsvKind::Google),
            "First Name,Middle Name,Last Name,Custom Field 1 - Label,Custom Field 1 - Value,Gender,Labels,Nickname,"
            "Custom Field 2 - Label,Custom Field 2 - Value,Address 1 - Postal Code,Phone 1 - Value,"
            "Address 1 - Street,Notes\r\n");
  EXPECT_EQ(WriteCsvRecord(CsvKind::Google, c),
            "张三,,,年龄,30,男,朋友,小张,腾讯QQ,10001,100000,138-0000-0001,某路1号,\"a,\"\"b\"\"\r\nc\"\r\n");
  EXPECT_EQ(WriteCsvHeader(CsvKind::OutlookChinese),
            "名,姓,年龄,性别,类别,单位,腾讯QQ,住宅地址 邮政编码,移动电话,住宅地址 街道,附注\r\n");
  EXPECT_EQ(WriteCsvRecord(CsvKind::OutlookChinese, c),
            "张三,,30,男,朋友,小张,10001,100000,138-0000-0001,某路1号,\"a,\"\"b\"\"\r\nc\"\r\n");
}

// A cell a spreadsheet would run as a formula (OWASP: = + - @ TAB CR at its start) is written after an
// apostrophe; our reader takes exactly that apostrophe off again. A telephone or a number goes bare.
TEST(CsvWriter, FormulaGuard) {
  // The guard is applied before the CSV quoting, so the apostrophe ends up inside the quotes. A
  // plus or minus is left bare when the rest looks like a number: "+1 (650) 253-0000" stays,
  // "+1+cmd..." does not. A value such as "'=x" gets a second apostrophe, because the reader takes
  // one off and would otherwise return "=x"; "'quoted" needs none, as the reader leaves an
  // apostrophe before ordinary text alone.
  const struct {
    const char* value;
    const char* cell;
  } cases[] = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+86 138 1234 5678", "+86 138 1234 5678"},
      {"-", "-"},
      {"+1 (650) 253-0000", "+1 (650) 253-0000"},
      {"+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0"},
      {"-2+3+cmd|' /C calc'!A0", "'-2+3+cmd|' /C calc'!A0"},
      {"'+86 138", "''+86 138"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\r\nx", "\"'\r\nx\""},
      {"'=x", "''=x"},  // the value's own apostrophe stays
      {"'quoted", "'quoted"},
      {"a=b", "a=b"},
      {"'", "'"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.value);
    const Contact c = MakeContact({"Ann", "", "", "", "", "", "", "", "", k.value});
    const std::string record = WriteCsvRecord(CsvKind::Google, c);
    // Google's record has 14 columns, hence 13 commas before the notes. The label columns are
    // empty too, since a label is written just when its value is there.
    EXPECT_EQ(record, std::string("Ann,,,,,,,,,,,,,") + k.cell + "\r\n");
    const CsvContacts back = ReadCsvContacts(WriteCsvHeader(CsvKind::Google) + record, kToday);
    ASSERT_EQ(back.contacts.size(), 1u);
    EXPECT_EQ(back.contacts[0].fields[kOther], k.value);
  }
  // Other files: an apostrophe before anything else is the value's own.
  const CsvContacts other = ReadCsvContacts("First Name,Notes,Mobile Phone\r\nAnn,'note,'+86 138\r\n", kToday);
  ASSERT_EQ(other.contacts.size(), 1u);
  EXPECT_EQ(other.contacts[0].fields[kOther], "'note");
  // The apostrophe goes because a plus follows it, whoever wrote the file. A value that really
  // begins with "'+" survives the program's own export because the writer doubles the apostrophe.
  EXPECT_EQ(other.contacts[0].fields[kTelephone], "+86 138");
}

TEST(CsvWriter, ControlCharactersLeftOut) {
  // Starts as true so that the check below proves the writer sets it to false, not merely leaves
  // it untouched.
  bool dropped = true;
  const Contact clean = MakeContact({"Ann", "", "", "", "", "", "", "", "", "a\tb\r\nc"});
  EXPECT_EQ(WriteCsvRecord(CsvKind::Google, clean, &dropped), "Ann,,,,,,,,,,,,,\"a\tb\r\nc\"\r\n");
  EXPECT_FALSE(dropped);
  // The literals are split because a \x escape takes in all hex digits that follow: "\x01138"
  // would be one escape, and "\x1Bb" too. The string with the NUL needs its length, or it would
  // end at the x. Tab, CR, LF and 0x7F are kept; the other control characters here are left out.
  const Contact dirty =
      MakeContact({"Ann", "", "", "", std::string("x\0y", 3), "", "", "\x01" "138\x1F", "", "a\x1B" "b\x7F"});
  EXPECT_EQ(WriteCsvRecord(CsvKind::OutlookChinese, dirty, &dropped), "Ann,,,,,xy,,,138,,ab\x7F\r\n");
  EXPECT_TRUE(dropped);
  // The flag's pointer may be omitted; the characters are dropped all the same.
  EXPECT_EQ(WriteCsvRecord(CsvKind::Google, dirty), "Ann,,,,,,,xy,,,,138,,ab\x7F\r\n");
}

// Our own export read back by our own import: the same fields, and written again the same bytes.
TEST(CsvWriter, RoundTripExact) {
  // The values are chosen to be awkward: formula signs, a lone minus, apostrophes, an empty first
  // line and a blank at the end. Just the last field may have blanks or line breaks at its edges,
  // because the reader trims the others and a new case with such an edge could not come back
  // equal.
  const Contact contacts[] = {
      MakeContact({"张三", "30", "男", "朋友", "小张", "10001", "100000", "138-0000-0001", "某路1号", "a,\"b\"\r\nc"}),
      MakeContact({"John Doe", "", "F", "同事, 朋友", "=1+1", "", "", "+86 138 1234 5678", "1 Main St, Springfield",
                   "\r\n-first line empty\r\n\t'quoted' "}),
      MakeContact({"'=x", "", "", "-", "@home", "", "-", "", "", "生日：1990-06-14\r\n电话：021-6666 8888"}),
  };
  for (const CsvKind kind : {CsvKind::Google, CsvKind::OutlookChinese}) {
    for (const Contact& c : contacts) {
      SCOPED_TRACE(c.fields[kName]);
      bool dropped = true;
      const std::string file = WriteCsvHeader(kind) + WriteCsvRecord(kind, c, &dropped);
      EXPECT_FALSE(dropped);
      const CsvContacts back = ReadCsvContacts(file, kToday);
      ASSERT_EQ(back.contacts.size(), 1u);
      EXPECT_EQ(back.contacts[0].fields, c.fields);
      // The third contact's last field already reads like lines the reader adds. It came in as
      // notes, though, so the flag must stay false.
      EXPECT_FALSE(back.contacts[0].extraLines);
      // Writing the contact again must give the same bytes; an apostrophe added or lost on each
      // pass would show here.
      EXPECT_EQ(WriteCsvHeader(kind) + WriteCsvRecord(kind, back.contacts[0]), file);
    }
  }
  // A NUL is left out and reported; the rest comes back.
  Contact nul = contacts[0];
  // The explicit length keeps the NUL and the b in the string.
  nul.fields[kOther] = std::string("a\0b", 3);
  bool dropped = false;
  const CsvContacts back =
      ReadCsvContacts(WriteCsvHeader(CsvKind::Google) + WriteCsvRecord(CsvKind::Google, nul, &dropped), kToday);
  EXPECT_TRUE(dropped);
  ASSERT_EQ(back.contacts.size(), 1u);
  EXPECT_EQ(back.contacts[0].fields[kOther], "ab");
}

}  // namespace
}  // namespace interop
