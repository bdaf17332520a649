/*
 * Checks two decisions about contact files: which format an export gets from the typed path and
 * the chosen type, and whether a file's first bytes make it a vCard. Each test runs a table of
 * cases through one call and compares the result, with a trace that names the failing row. The
 * cases share no state, so rows can be added in any order. The UTF-16 inputs are built from ASCII
 * text by a small helper.
 */
#include <gtest/gtest.h>

#include <string>

#include "transfer/ContactFormat.h"

namespace {

using transfer::BeginsAsVCard;
using transfer::ExportFormat;
using transfer::ExportFormatFor;

// "\xC1\xAA\xCF\xB5\xC8\xCB" is 联系人 in GBK.
TEST(ExportFormatFor, TypedExtensionDecidesOverTheChosenType) {
  // Only the last extension of the file name counts, so x.csv.vcf is a vCard and a dot in a folder
  // name decides nothing. As .csv fits two formats, a chosen CSV type stays, and Google's is taken
  // when vCard was chosen.
  struct Case {
    const char* path;
    ExportFormat chosen, want;
  };
  const Case cases[] = {
      {"C:\\a\\\xC1\xAA\xCF\xB5\xC8\xCB.csv", ExportFormat::VCard, ExportFormat::GoogleCsv},
      {"C:\\a\\x.CSV", ExportFormat::VCard, ExportFormat::GoogleCsv},
      {"C:\\a\\x.csv", ExportFormat::GoogleCsv, ExportFormat::GoogleCsv},
      {"C:\\a\\x.Csv", ExportFormat::OutlookCsv, ExportFormat::OutlookCsv},
      {"C:\\a\\x.vcf", ExportFormat::GoogleCsv, ExportFormat::VCard},
      {"C:\\a\\x.VCF", ExportFormat::OutlookCsv, ExportFormat::VCard},
      {"C:\\a\\x.csv.vcf", ExportFormat::OutlookCsv, ExportFormat::VCard},
      {"C:\\a\\x.vcf.csv", ExportFormat::VCard, ExportFormat::GoogleCsv},
      {"C:\\a\\x.vcf", ExportFormat::VCard, ExportFormat::VCard},
      // No extension of ours: the chosen type stays.
      {"C:\\a\\x.txt", ExportFormat::OutlookCsv, ExportFormat::OutlookCsv},
      {"C:\\a\\x.txt", ExportFormat::VCard, ExportFormat::VCard},
      {"C:\\a\\xcsv", ExportFormat::VCard, ExportFormat::VCard},
      {"C:\\a.csv\\x", ExportFormat::VCard, ExportFormat::VCard},
      {"C:\\a\\x.csvx", ExportFormat::VCard, ExportFormat::VCard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExportFormatFor(c.path, c.chosen), c.want);
  }
}

// ASCII text as UTF-16, little- or big-endian, with or without its byte-order mark.
std::string Utf16(const std::string& ascii, bool bigEndian, bool bom) {
  std::string out = bom ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  // The braces make a string of two characters; parentheses would mean a count and a character.
  // 'B' becomes 42 00, or 00 42 when big-endian.
  for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

TEST(BeginsAsVCard, CardTextAfterMarkAndBlankLines) {
  const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool want;
  };
  // BEGIN:VCARD has 11 characters, so kCardSniffBytes - 11 line feeds let it end exactly at the
  // limit, while one more leaves only BEGIN:VCAR inside. Blank lines may hold spaces and tabs, but
  // the card's own line may not start with them.
  const Case cases[] = {
      {"plain", card, true},
      {"letter case", "begin:vCard\nFN:Ann\nend:vcard\n", true},
      {"UTF-8 mark", "\xEF\xBB\xBF" + card, true},
      {"blank lines", "\r\n\n \t\r\n" + card, true},
      {"mark then blank lines", "\xEF\xBB\xBF\r\n\r\n" + card, true},
      {"UTF-16LE with mark", Utf16("\r\n" + card, false, true), true},
      {"UTF-16BE with mark", Utf16(card, true, true), true},
      {"UTF-16LE without mark", Utf16(card, false, false), true},
      {"only the first line", "BEGIN:VCARD", true},
      {"blank lines up to the sniffed bytes", std::string(transfer::kCardSniffBytes - 11, '\n') + card, true},
      {"blank lines beyond them", std::string(transfer::kCardSniffBytes - 10, '\n') + card, false},
      {"Google CSV", "\xEF\xBB\xBF" "First Name,Last Name\r\nAnn,Lee\r\n", false},
      {"CSV holding the words", "Notes\r\nBEGIN:VCARD\r\n", false},
      {"indented: a folded line to the reader", "  BEGIN:VCARD\r\n", false},
      {"text before the card", "hello\r\n" + card, false},
      {"cut short", "BEGIN:VCAR", false},
      {"empty", "", false},
      {"only blank lines", "\r\n\r\n", false},
      {"mark alone", "\xEF\xBB\xBF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BeginsAsVCard(c.bytes), c.want);
  }
}

}  // namespace
