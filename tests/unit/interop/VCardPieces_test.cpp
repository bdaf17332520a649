// The vCard reader in pieces against the whole-file reader: the same cards, properties, contacts, errors and
// questions (KeepGoing), whatever the pieces cut (a card, a line, a fold, a quoted-printable soft break, a
// UTF-16 unit or a surrogate pair, a byte-order mark, a UTF-8 character), and however short each read is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "interop/Charset.h"
#include "interop/VCard.h"
#include "interop/VCardLines.h"
#include "interop/VCardPieces.h"
#include "tests/unit/picture/PeerFiles.h"

namespace interop {
namespace {

using namespace std::string_literals;

// Takes the place of the clock, so an age worked out from a birthday is the same in both readers
// whatever day the test runs.
const Date kToday{2026, 6, 15};

// Everything a sink is told, as text, and the questions it is asked; it stops at question stopAt.
struct Record : vcard::CardSink {
  std::string log;
  size_t asked = 0;
  size_t stopAt = SIZE_MAX;
  void Begin() override { log += "BEGIN\n"; }
  // Writes one line per property with its decoded bytes and flags in it, so that two runs can be
  // compared as plain strings. A plain TEL:1 gives "TEL:1||": the value, no binary between the
  // bars and no flag after them.
  void Property(VCardProperty&& p) override {
    log += p.name;
    for (const auto& [k, v] : p.params) log += ";" + k + "=" + v;
    log += ":" + p.value + "|" + std::string(p.binary.begin(), p.binary.end()) + "|" + (p.isBinary ? "b" : "") +
           (p.cut ? "cut" : "") + "\n";
  }
  void End() override { log += "END\n"; }
  // The question is counted before it is answered: with stopAt 3 the first two answers are yes and
  // the third is no. The default SIZE_MAX is out of reach, so such a run goes to its end.
  bool KeepGoing() override { return ++asked < stopAt; }
};

// A source whose reads give at most a few bytes each, as a slow pipe would.
class Trickle : public vcard::ByteSource {
 public:
  explicit Trickle(std::string_view bytes) : bytes_(bytes) {}
  // The length depends on the offset, 1 byte at offset 0 and 5 at offset 4, so the reads end at
  // uneven places. It is at least 1 unless n is 0, so the reader still moves forward.
  bool Read(uint64_t at, char* to, size_t n, size_t* got) override {
    return bytes_.Read(at, to, std::min<size_t>(n, 1 + at % 5), got);
  }

 private:
  vcard::MemorySource bytes_;
};

struct Outcome {
  VCardError error;
  std::string log;
  size_t asked;
};

Outcome Whole(std::string_view file, size_t stopAt = SIZE_MAX) {
  Record r;
  r.stopAt = stopAt;
  const VCardError e = vcard::ReadCards(file, r);
  return {e, r.log, r.asked};
}

Outcome InPieces(vcard::ByteSource& source, size_t piece, size_t stopAt = SIZE_MAX) {
  Record r;
  r.stopAt = stopAt;
  const VCardError e = vcard::ReadCards(source, r, piece);
  return {e, r.log, r.asked};
}

// The bar after each field keeps empty fields visible, so a value that lands in its neighbour's
// field changes the text even if nothing else does.
std::string Describe(const VCardContacts& r) {
  std::string s = std::to_string(static_cast<int>(r.error)) + " nameless " + std::to_string(r.nameless) + "\n";
  for (const Contact& c : r.contacts) {
    for (const std::string& f : c.fields) s += f + "|";
    s += std::string(c.photo.begin(), c.photo.end()) + (c.photoUnrecognised ? "|unrecognised" : "") +
         (c.extraLines ? "|extra" : "") + "\n";
  }
  return s;
}

// Every piece size up to the file's size (so each byte is once the first of a piece), then larger ones.
std::vector<size_t> PieceSizes(size_t fileSize) {
  std::vector<size_t> sizes;
  // A file of 60 bytes gets the sizes 1 to 61, the last of which holds it with a byte to spare.
  // The 700 bounds the work on long files, since each size means reading the whole file twice
  // more.
  for (size_t p = 1; p <= std::min<size_t>(fileSize + 1, 700); ++p) sizes.push_back(p);
  sizes.push_back(4096);
  sizes.push_back(vcard::kPieceBytes);
  return sizes;
}

// A failed ASSERT leaves this helper but not the test that called it, so the caller's loop goes on
// with its next file. That is also why the helper returns void, which ASSERT needs.
void ExpectSameInPieces(const std::string& file) {
  const Outcome whole = Whole(file);
  const std::string contacts = Describe(ReadVCardContacts(file, kToday));
  for (const size_t piece : PieceSizes(file.size())) {
    SCOPED_TRACE("piece " + std::to_string(piece));
    vcard::MemorySource memory(file);
    const Outcome got = InPieces(memory, piece);
    ASSERT_EQ(got.error, whole.error);
    ASSERT_EQ(got.log, whole.log);
    // The number of questions must not depend on the piece size, or the stops compared further
    // down would fall at different places.
    ASSERT_EQ(got.asked, whole.asked);
    vcard::MemorySource again(file);
    ASSERT_EQ(Describe(ReadVCardContacts(again, kToday, {}, piece)), contacts);
  }
  Trickle trickle(file);
  // Trickle gives at most 5 bytes and a piece is 7, so no single read can fill a piece.
  const Outcome got = InPieces(trickle, 7);
  EXPECT_EQ(got.error, whole.error);
  EXPECT_EQ(got.log, whole.log);
  // Stopped at every question: the same cards up to there.
  for (size_t stop = 1; stop <= whole.asked; stop += std::max<size_t>(1, whole.asked / 16)) {
    // The step is a sixteenth of the questions, rounded down, but at least 1. With fewer than 32
    // questions each one is a stop; with 40 the step is 2, so the stops are 1, 3, 5 and so on up
    // to 39.
    vcard::MemorySource memory(file);
    const Outcome cut = InPieces(memory, 3, stop);
    const Outcome reference = Whole(file, stop);
    ASSERT_EQ(cut.error, reference.error) << "stopped at " << stop;
    ASSERT_EQ(cut.log, reference.log) << "stopped at " << stop;
  }
}

// The extra lines stand before TEL and bring their own line ends. A fold or soft break that is
// read too far would swallow TEL, and the log would show it.
std::string Card(const std::string& name, const std::string& more = "") {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\n" + more + "TEL:1\r\nEND:VCARD\r\n";
}

// UTF-16 code units from UTF-8 (surrogate pairs beyond U+FFFF), little- or big-endian.
std::string Utf16(const std::string& utf8, bool big) {
  std::string out;
  // Appends one unit byte by byte, so the result does not depend on the machine's own byte order:
  // U+5F20 goes out as 20 5F in little-endian and 5F 20 in big-endian.
  auto put = [&](char16_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += big ? std::string{hi, lo} : std::string{lo, hi};
  };
  for (size_t i = 0; i < utf8.size();) {
    size_t n;
    const char32_t c = DecodeUtf8(utf8, i, &n);
    // The loop moves by the bytes DecodeUtf8 says it used, so it ends only because that is at
    // least 1.
    i += n;
    if (c >= 0x10000) {
      // For U+1F600 the rest after taking off 0x10000 is 0xF600. Its upper bits are 0x3D and its
      // lower ten are 0x200, which gives the pair D83D DE00.
      put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      put(static_cast<char16_t>(c));
    }
  }
  return out;
}

// U+FEFF in UTF-8, then in UTF-16 with the low byte first and with the high byte first. The tests
// put them in front of a part of a file, since several files may be joined into one.
const std::string kUtf8Mark = "\xEF\xBB\xBF";
const std::string kLeMark = "\xFF\xFE";
const std::string kBeMark = "\xFE\xFF";

TEST(VCardPieces, SameAsTheWholeFileReader) {
  // The second continuation begins with a blank, as a folded line does, and the last soft break is
  // followed by an empty line, which is where the value has to end.
  const std::string qp = "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=E5=BC=A0=\r\n=E4=B8=89 and=\r\n more=\r\n\r\n";
  // Rows with \0 in a literal use the s suffix or build the NULs apart, because a conversion from
  // a plain char pointer would end the string at the first NUL.
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"one card", Card("Bob")},
      {"folded lines and a quoted-printable soft break", Card("Bob", "NOTE:folded\r\n  on\r\n\tand on\r\n" + qp)},
      {"a soft break at the very end", "BEGIN:VCARD\r\nFN:A\r\nNOTE;ENCODING=QUOTED-PRINTABLE:x="},
      {"UTF-8 files with their marks", kUtf8Mark + Card("Bob") + kUtf8Mark + Card("张三")},
      {"UTF-8, then UTF-16 LE", kUtf8Mark + Card("Bob") + kLeMark + Utf16(Card("张三"), false)},
      {"UTF-16 LE, then BE", kLeMark + Utf16(Card("Bob"), false) + kBeMark + Utf16(Card("张三"), true)},
      {"UTF-16 BE, then UTF-8", kBeMark + Utf16(Card("Bob"), true) + kUtf8Mark + Card("张三")},
      {"UTF-16 without a mark", Utf16(Card("Bob") + Card("李四"), false)},
      {"UTF-16 BE without a mark", Utf16(Card("Bob"), true)},
      {"UTF-16 surrogate pairs and a fold", kLeMark + Utf16(Card("Bob😀", "NOTE:😀😀\r\n 😀\r\n"), false)},
      {"UTF-16 lone surrogates and an odd last byte",
       kLeMark + Utf16("BEGIN:VCARD\r\nFN:A\r\n", false) + "\x00\xD8\n\x00"s + Utf16("END:VCARD\r\n", false) + "x"},
      {"UTF-16 after END:VCARD without a line break",
       kLeMark + Utf16("BEGIN:VCARD\r\nFN:Bob\r\nEnd:vCard", false) + kUtf8Mark + Card("张三")},
      {"a mark after END:VCARD without a line break", kUtf8Mark + "BEGIN:VCARD\r\nFN:Bob\r\nEND:VCARD" + kUtf8Mark + Card("张三")},
      {"marks inside a value are text", Card("Bob", "NOTE:a" + kUtf8Mark + "b\xFF\xFE" + "c\r\n")},
      {"GBK without a mark, then UTF-8 with one",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Bob\r\nNOTE:\xD5\xC5\r\nEND:VCARD\r\n" + kUtf8Mark + Card("张三")},
      {"GBK far into the part: the whole part is no UTF-8",
       Card("张三") + Card("Bob", "NOTE:" + std::string(300, 'x') + "\xD5\xC5\r\n")},
      {"UTF-8 cut at the end of a part", Card("Bob", "NOTE:\xE5\xBC\r\n") + "\xE5\xBC" + kUtf8Mark + Card("A")},
      {"U+FFFD written as such", Card("A\xEF\xBF\xBD")},
      {"an empty part between two marks", kUtf8Mark + Card("Bob") + kLeMark + kUtf8Mark + Card("张三")},
      {"only marks", kUtf8Mark + kUtf8Mark + kLeMark},
      {"nested cards", "BEGIN:VCARD\r\nFN:A\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:B\r\nEND:VCARD\r\nTEL:2\r\nEND:VCARD\r\n"},
      {"CR-only and LF-only lines", "BEGIN:VCARD\rFN:A\rEND:VCARD\rBEGIN:VCARD\nFN:B\nEND:VCARD\n"},
      {"the last card not ended", Card("A") + "BEGIN:VCARD\r\nFN:B\r\n"},
      {"no card", "FN:A\r\nTEL:1\r\n"},
      {"empty", ""},
      {"a NUL in the second part", Card("A") + kUtf8Mark + "BEGIN:VCARD\r\nFN:B\0\r\nEND:VCARD\r\n"s},
      {"a NUL unit in UTF-16", kLeMark + Utf16("BEGIN:VCARD\r\nFN:B", false) + std::string(2, '\0') + Utf16("\r\nEND:VCARD\r\n", false)},
      {"a nameless card and photos", Card("A", "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQ\r\n SkZJRg==\r\n") +
                                         "BEGIN:VCARD\r\nNOTE:x\r\nEND:VCARD\r\n" +
                                         Card("B", "PHOTO:data:image/png;base64\\,iVBORw0KGgo=\r\n")},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    ExpectSameInPieces(t.file);
  }
}

TEST(VCardPieces, SameOverTheSeedsAndTheFilesAFuzzerFound) {
  const std::vector<std::string> files = {
      std::string(YSL_VCARD_SEEDS_DIR) + "/ios.vcf",
      std::string(YSL_VCARD_SEEDS_DIR) + "/outlook-bom.vcf",
      std::string(YSL_VCARD_SEEDS_DIR) + "/thunderbird.vcf",
      std::string(YSL_VCARD_SEEDS_DIR) + "/two.vcf",
      std::string(YSL_VCARD_SEEDS_DIR) + "/utf16-twice.vcf",
      std::string(YSL_INTEROP_DATA_DIR) + "/crashers/crash-05a52d75e97e3eca8921792f43839d94280d7373",
      std::string(YSL_INTEROP_DATA_DIR) + "/crashers/crash-0953b646fa9877c6fae5498c90150597c30fbfdf",
      std::string(YSL_INTEROP_DATA_DIR) + "/crashers/crash-90403e2b92eb34c39d554b95d89d2e8d3b96f8c1",
      std::string(YSL_INTEROP_DATA_DIR) + "/crashers/crash-e454a7db649587cc101afb01a00063c26a46178d",
  };
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::vector<unsigned char> bytes;
    // A file that cannot be read ends the test here; otherwise an empty file would be compared
    // with itself and pass.
    ASSERT_TRUE(picture_test::ReadFile(path, bytes));
    ExpectSameInPieces(std::string(bytes.begin(), bytes.end()));
  }
}

// Lines and values past the caps behave in pieces as they do whole: read to the cap, the property marked cut.
TEST(VCardPieces, SamePastTheCaps) {
  std::string photo = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/";
  // Four base64 characters make three bytes, so this decodes to more than the cap whatever its
  // remainder by 3: a cap of 10 would give 16 characters and 12 bytes. The count stays a multiple
  // of four, so no padding is needed.
  photo.append((vcard::kMaxPhotoBytes / 3 + 1) * 4, 'A');
  // The card after the long photo shows whether the reader finds its way again once the value has
  // been cut.
  photo += "\r\nEND:VCARD\r\n" + Card("B");
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"a text value over its cap", Card("A", "NOTE:" + std::string(vcard::kMaxTextBytes * 4 + 5, 'x') + "\r\n")},
      {"a photo over its cap", std::move(photo)},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    const std::string whole = Describe(ReadVCardContacts(t.file, kToday));
    vcard::MemorySource memory(t.file);
    EXPECT_EQ(Describe(ReadVCardContacts(memory, kToday)), whole);
  }
}

// The reader holds a piece and the line being read, not the file: contacts are taken one at a time.
TEST(VCardPieces, ContactsOneAtATime) {
  std::string file;
  for (int i = 0; i < 50; ++i) file += Card(std::string("C") + std::to_string(i));
  file += "BEGIN:VCARD\r\nNOTE:nameless\r\nEND:VCARD\r\n";
  struct Counting : vcard::ByteSource {
    explicit Counting(std::string_view b) : bytes(b) {}
    bool Read(uint64_t at, char* to, size_t n, size_t* got) override {
      // Notes the end of what was asked for, not of what was given, so reading ahead shows even
      // where the source has less left.
      furthest = std::max<uint64_t>(furthest, at + n);
      return bytes.Read(at, to, n, got);
    }
    vcard::MemorySource bytes;
    uint64_t furthest = 0;
  } source(file);
  VCardContactReader reader(source, kToday, 64);
  ASSERT_EQ(reader.Scan(), VCardError::None);
  // Scan has been through the source by now, so the mark is reset to measure Next alone. The first
  // card is 51 bytes and fits in one piece of 64; the limit of 128 below allows two pieces.
  source.furthest = 0;
  Contact c;
  ASSERT_TRUE(reader.Next(&c));
  EXPECT_EQ(c.fields[kName], "C0");
  EXPECT_LE(source.furthest, 128u) << "the first contact is given before the rest of the file is read";
  // Starts at 1 because the first contact was already taken above. The nameless card at the end is
  // not given by Next and shows up only in Nameless.
  size_t n = 1;
  while (reader.Next(&c)) ++n;
  EXPECT_EQ(n, 50u);
  EXPECT_EQ(reader.Result(), VCardError::None);
  EXPECT_EQ(reader.Nameless(), 1u);
}

TEST(VCardPieces, AFailedReadIsSaid) {
  struct Failing : vcard::ByteSource {
    bool Read(uint64_t at, char* to, size_t n, size_t* got) override {
      // The buffer is filled and the count set even when the read fails, so the reader has to go
      // by the return value. The text has no line break and no card, and still the answer must be
      // Unreadable and not NoCard.
      std::fill(to, to + n, 'x');
      *got = n;
      return at < 10;
    }
  } failing;
  Record r;
  EXPECT_EQ(vcard::ReadCards(failing, r, 4), VCardError::Unreadable);
}

}  // namespace
}  // namespace interop
