// Whole vCard files: files put one after another with their byte-order marks, lines and values past the caps,
// photos too large to keep or convert, and the files a fuzzer found (tests/data/interop/crashers).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interop/Charset.h"
#include "interop/VCard.h"
#include "interop/VCardLines.h"
#include "tests/unit/picture/PeerFiles.h"

namespace interop {
namespace {

const Date kToday{2026, 6, 15};

std::string Card(const std::string& name) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nTEL:1\r\nEND:VCARD\r\n";
}

// UTF-8 as UTF-16, little- or big-endian, without a mark.
std::string Utf16(const std::string& utf8, bool bigEndian) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    size_t n;
    const char32_t c = DecodeUtf8(utf8, i, &n);
    i += n;
    const char16_t u = static_cast<char16_t>(c);  // the fixtures hold no character beyond U+FFFF
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

const std::string kUtf8Mark = "\xEF\xBB\xBF";
const std::string kLeMark = "\xFF\xFE";
const std::string kBeMark = "\xFE\xFF";

std::vector<std::string> Names(const VCardContacts& r) {
  std::vector<std::string> names;
  for (const Contact& c : r.contacts) names.push_back(c.fields[kName]);
  return names;
}

TEST(VCardFiles, ByteOrderMarksWhereverACardBegins) {
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"two UTF-8 files, each with its mark", kUtf8Mark + Card("Bob") + kUtf8Mark + Card("张三")},
      {"UTF-8, then UTF-16 LE", kUtf8Mark + Card("Bob") + kLeMark + Utf16(Card("张三"), false)},
      {"UTF-16 LE, then UTF-16 BE", kLeMark + Utf16(Card("Bob"), false) + kBeMark + Utf16(Card("张三"), true)},
      {"UTF-16 BE, then UTF-8", kBeMark + Utf16(Card("Bob"), true) + kUtf8Mark + Card("张三")},
      {"UTF-16 LE twice", kLeMark + Utf16(Card("Bob"), false) + kLeMark + Utf16(Card("张三"), false)},
      {"the first file without a last line break",
       kUtf8Mark + "BEGIN:VCARD\r\nFN:Bob\r\nEND:VCARD" + kUtf8Mark + Card("张三")},
      {"UTF-16 without a last line break, then UTF-8",
       kLeMark + Utf16("BEGIN:VCARD\r\nFN:Bob\r\nEnd:vCard", false) + kUtf8Mark + Card("张三")},
      {"GBK without a mark, then UTF-8 with one: each file's values in its own charset",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Bob\r\nNOTE:\xD5\xC5\r\nEND:VCARD\r\n" + kUtf8Mark + Card("张三")},
      {"an empty file with its mark between two", kUtf8Mark + Card("Bob") + kLeMark + kUtf8Mark + Card("张三")},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    const VCardContacts r = ReadVCardContacts(t.file, kToday);
    EXPECT_EQ(r.error, VCardError::None);
    EXPECT_EQ(Names(r), (std::vector<std::string>{"Bob", "张三"}));
  }
  const VCardContacts gbk = ReadVCardContacts(
      "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Bob\r\nNOTE:\xD5\xC5\r\nEND:VCARD\r\n" + kUtf8Mark + Card("张三"), kToday);
  ASSERT_EQ(gbk.contacts.size(), 2u);
  EXPECT_EQ(gbk.contacts[0].fields[kOther], "张");
}

// One quoted-printable line of 336 KB over soft breaks, and lines that only look like one.
TEST(VCardFiles, LongQuotedPrintableLines) {
  std::string qp, plain;
  for (size_t i = 0; i < 336 * 1024 / 3; ++i) {
    qp += "=41";
    if (i % 24 == 23) qp += "=\r\n";  // a soft break every 72 characters, as Outlook folds
  }
  const std::string head = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\n";
  const struct {
    const char* name;
    std::string file;
    size_t noteBytes;
  } cases[] = {
      {"a note of 114,688 bytes, over 4,779 soft breaks",
       head + "NOTE;ENCODING=QUOTED-PRINTABLE:" + qp + "\r\nEND:VCARD\r\n", 336 * 1024 / 3},
      // Without a ':' the line has no value, so no soft break: every line is one of its own, and none a property.
      {"no ':' after the parameters", head + "NOTE;ENCODING=QUOTED-PRINTABLE" + qp + "\r\nEND:VCARD\r\n", 0},
      {"the ':' inside an unclosed quote", head + "NOTE;ENCODING=QUOTED-PRINTABLE;X=\"" + qp + "\r\nEND:VCARD\r\n", 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    const VCardContacts r = ReadVCardContacts(t.file, kToday);
    ASSERT_EQ(r.contacts.size(), 1u);
    EXPECT_EQ(r.contacts[0].fields[kName], "A");
    EXPECT_EQ(r.contacts[0].fields[kOther], std::string(t.noteBytes, 'A'));
  }
}

// A text value is kept to 1 MB: far more than the store's 30,000 bytes, so the import refuses the contact as
// too long, as it would the whole value; the cards after it are read as ever.
TEST(VCardFiles, TextValuesAreKeptToTheirCap) {
  const std::string file = "BEGIN:VCARD\r\nFN:A\r\nNOTE:" + std::string(vcard::kMaxTextBytes + 5, 'x') +
                           "\r\nEND:VCARD\r\n" + Card("B");
  const VCardContacts r = ReadVCardContacts(file, kToday);
  ASSERT_EQ(r.contacts.size(), 2u);
  EXPECT_EQ(r.contacts[0].fields[kOther], std::string(vcard::kMaxTextBytes, 'x'));
  EXPECT_EQ(r.contacts[1].fields[kName], "B");

  // A cut never leaves half a character.
  std::string chinese;
  while (chinese.size() < vcard::kMaxTextBytes + 2) chinese += "张";
  const Contact c = ReadVCardContacts("BEGIN:VCARD\r\nFN:A\r\nNOTE:" + chinese + "\r\nEND:VCARD\r\n", kToday).contacts.at(0);
  EXPECT_EQ(c.fields[kOther].size(), vcard::kMaxTextBytes / 3 * 3);
  EXPECT_TRUE(IsStrictUtf8(c.fields[kOther]));
}

TEST(VCardFiles, Base64StopsAtItsCap) {
  const struct {
    const char* text;
    size_t max;
    base::Bytes want;
    bool tooLarge;
  } cases[] = {
      {"AAECAw==", 4, {0, 1, 2, 3}, false},
      {"AAECAwQ=", 4, {}, true},
      {"AA EC\r\n Aw", 4, {0, 1, 2, 3}, false},
      {"", 0, {}, false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.text);
    bool tooLarge = false;
    EXPECT_EQ(vcard::DecodeBase64(t.text, t.max, &tooLarge), t.want);
    EXPECT_EQ(tooLarge, t.tooLarge);
  }
}

// A photo over 64 MB is nobody's: the contact is read without it, and the summary counts it.
TEST(VCardFiles, PhotoOverTheCapIsNotKept) {
  std::string file = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/";
  file.append((vcard::kMaxPhotoBytes / 3 + 1) * 4, 'A');
  file += "\r\nEND:VCARD\r\n" + Card("B");
  const VCardContacts r = ReadVCardContacts(file, kToday);
  ASSERT_EQ(r.contacts.size(), 2u);
  EXPECT_TRUE(r.contacts[0].photo.empty());
  EXPECT_TRUE(r.contacts[0].photoUnrecognised);
  EXPECT_EQ(r.contacts[1].fields[kName], "B");
}

// A lossless WebP of 12000 x 12000 pixels in 37 bytes: every pixel of one colour, each of its five prefix codes a
// single symbol, so the pixels take no bits at all. It decodes, but it is more than a photo is converted from.
base::Bytes LargeWebp(int width, int height) {
  std::vector<bool> bits;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bits.push_back((v >> i) & 1);
  };
  put(width - 1, 14), put(height - 1, 14), put(0, 1), put(0, 3);  // size, no alpha, version 0
  put(0, 1), put(0, 1), put(0, 1);  // no transform, no colour cache, no meta prefix codes
  for (int code = 0; code < 5; ++code) put(1, 1), put(0, 1), put(0, 1), put(0, 1);  // simple: one 1-bit symbol 0
  base::Bytes vp8l = {0x2F};
  for (size_t i = 0; i < bits.size(); i += 8) {
    unsigned char b = 0;
    for (size_t k = 0; k < 8 && i + k < bits.size(); ++k) b |= bits[i + k] << k;
    vp8l.push_back(b);
  }
  if (vp8l.size() % 2) vp8l.push_back(0);
  auto le32 = [](base::Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  base::Bytes file = {'R', 'I', 'F', 'F'};
  le32(file, static_cast<uint32_t>(4 + 8 + vp8l.size()));
  file.insert(file.end(), {'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'});
  le32(file, static_cast<uint32_t>(vp8l.size()));
  file.insert(file.end(), vp8l.begin(), vp8l.end());
  return file;
}

TEST(VCardFiles, PhotosTooLargeToWriteAreLeftOutAsSuch) {
  Contact small;
  small.fields[kName] = "A";
  small.photo = LargeWebp(3, 2);
  CardNotes notes;
  EXPECT_NE(WriteVCard(small, &notes).find("PHOTO;ENCODING=b;TYPE=PNG:"), std::string::npos);
  EXPECT_EQ(notes.photo, PhotoOutcome::Converted) << "the builder makes a WebP that decodes";

  Contact large = small;
  large.photo = LargeWebp(12000, 12000);
  EXPECT_LT(large.photo.size(), 40u);
  std::string card = WriteVCard(large, &notes);
  EXPECT_EQ(notes.photo, PhotoOutcome::TooLarge);
  EXPECT_EQ(card.find("PHOTO"), std::string::npos);

  // A stored JPEG larger than any card of ours is read back with.
  Contact huge = small;
  huge.photo.assign(vcard::kMaxPhotoBytes + 1, 0);
  huge.photo[0] = 0xFF, huge.photo[1] = 0xD8, huge.photo[2] = 0xFF;
  card = WriteVCard(huge, &notes);
  EXPECT_EQ(notes.photo, PhotoOutcome::TooLarge);
  EXPECT_EQ(card.find("PHOTO"), std::string::npos);
}

// Files a fuzzer found in the reader (tests/data/interop/crashers, PROVENANCE.txt): each reads to its result,
// and what it gives comes back from its own card as it was.
TEST(VCardFiles, CrashersGiveTheirCleanResult) {
  const struct {
    const char* file;
    VCardError error;
    size_t contacts;
  } kCrashers[] = {
      // Cards in UTF-16 LE and BE parts whose only name is a telephone with a line break inside: the name is
      // one line ("1 乏呅" in the first).
      {"crash-05a52d75e97e3eca8921792f43839d94280d7373", VCardError::None, 1},
      {"crash-e454a7db649587cc101afb01a00063c26a46178d", VCardError::None, 1},
      // A name of one control character (a telephone's): the writer leaves it out, so the card has no name.
      {"crash-0953b646fa9877c6fae5498c90150597c30fbfdf", VCardError::None, 1},
      // A telephone "data:image/jpeg;base64,Doe": text, not a photo's bytes.
      {"crash-90403e2b92eb34c39d554b95d89d2e8d3b96f8c1", VCardError::None, 1},
  };
  for (const auto& t : kCrashers) {
    SCOPED_TRACE(t.file);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(picture_test::ReadFile(std::string(YSL_INTEROP_DATA_DIR) + "/crashers/" + t.file, bytes));
    const VCardContacts r =
        ReadVCardContacts(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), kToday);
    EXPECT_EQ(r.error, t.error);
    EXPECT_EQ(r.contacts.size(), t.contacts);
    for (const Contact& c : r.contacts) {
      EXPECT_EQ(c.fields[kName].find_first_of("\r\n"), std::string::npos) << c.fields[kName];
      CardNotes notes;
      const VCardContacts back = ReadVCardContacts(WriteVCard(c, &notes), kToday);
      if (notes.controlsDropped) continue;  // the writer said the card is not the contact
      ASSERT_EQ(back.contacts.size(), 1u);
      EXPECT_EQ(back.contacts[0].fields, c.fields);
    }
  }
}

}  // namespace
}  // namespace interop
