// An imported file read in pieces and again for its photos, against ReadContactFile, which reads it whole: the
// same contacts, answers and reasons, each photo given when asked for, and the file kept from writers meanwhile.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/Files.h"
#include "os/RunDirectory.h"
#include "transfer/ContactTransfer.h"

namespace {

using namespace std::string_literals;

// A fixed day handed to both readers, so a result that depends on the date cannot change from run
// to run.
const interop::Date kToday{2026, 6, 15};

// Padded Base64: three bytes become four letters, a shorter rest is filled up with '='. The single
// byte "M" (0x4D) gives v = 0x4D0000, letters 19 and 16 of the table, so "TQ==".
std::string Base64(const std::string& b) {
  static const char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Char may be signed: without the cast 0xFF would widen to -1 and k[v >> 18] would index far
  // outside the table.
  auto at = [&](size_t j) { return static_cast<unsigned char>(b[j]); };
  for (; i + 2 < b.size(); i += 3) {
    const unsigned v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    out += {k[v >> 18], k[(v >> 12) & 63], k[(v >> 6) & 63], k[v & 63]};
  }
  if (i < b.size()) {
    const unsigned v = (at(i) << 16) | (i + 1 < b.size() ? at(i + 1) << 8 : 0);
    out += {k[v >> 18], k[(v >> 12) & 63], i + 1 < b.size() ? k[(v >> 6) & 63] : '=', '='};
  }
  return out;
}

// A JPEG's first bytes, then `n` bytes that tell the photos apart.
std::string Photo(char fill, size_t n) { return "\xFF\xD8\xFF\xE0" + std::string(n, fill); }

std::string Card(const std::string& name, const std::string& photo = "") {
  std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nTEL:1\r\n";
  if (!photo.empty()) {
    const std::string data = Base64(photo);
    card += "PHOTO;ENCODING=b;TYPE=JPEG:";
    // Folded as vCard lines are, with a line break and one blank before each piece but the first:
    // 200 letters go out as 74, 74 and 52.
    for (size_t i = 0; i < data.size(); i += 74) card += (i ? "\r\n " : "") + data.substr(i, 74);
    card += "\r\n";
  }
  return card + "END:VCARD\r\n";
}

// Each test gets a folder named after itself. Write remembers its paths so that TearDown can
// delete the files first, since RemoveDirectoryA takes only an empty folder.
struct ImportFileTest : ::testing::Test {
  std::string folder = os::RunDirectory() + "\\importfile-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::vector<std::string> written;
  void SetUp() override { CreateDirectoryA(folder.c_str(), nullptr); }
  void TearDown() override {
    for (const std::string& f : written) DeleteFileA(f.c_str());
    RemoveDirectoryA(folder.c_str());
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder + "\\" + name;
    EXPECT_TRUE(os::WriteFileBytes(path, bytes.data(), bytes.size()));
    written.push_back(path);
    return path;
  }
};

// Photos larger than a piece, a card without one, a nameless card and a photo that is no picture, in UTF-8 and
// then UTF-16 with their marks.
std::string MixedFile() {
  std::string utf16;
  // The card is plain ASCII, its photo being Base64, so a zero byte after each letter makes it
  // UTF-16LE. The braces matter: std::string(c, '\0') would be c zero bytes instead of a pair.
  for (const char c : Card("E", Photo('e', 3000))) utf16 += std::string{c, '\0'};
  // The nameless card takes no index, so A to E are contacts 0 to 4. The UTF-16 mark stands inside
  // the file, where card E begins.
  return "\xEF\xBB\xBF" + Card("A", Photo('a', 3u << 20)) + Card("B") + "BEGIN:VCARD\r\nNOTE:x\r\nEND:VCARD\r\n" +
         Card("C", Photo('c', 5000)) + Card("D", "not a picture") + "\xFF\xFE" + utf16;
}

TEST_F(ImportFileTest, GivesReadContactFilesContactsWithEachPhotoWhenAskedFor) {
  const std::string path = Write("mixed.vcf", MixedFile());
  std::vector<interop::Contact> whole;
  size_t wholeNameless = 0;
  std::string reason;
  ASSERT_TRUE(transfer::ReadContactFile(path, kToday, &whole, &wholeNameless, &reason));
  ASSERT_EQ(whole.size(), 5u);

  transfer::ImportFile file;
  std::vector<interop::Contact> read;
  size_t nameless = 0;
  ASSERT_TRUE(file.Read(path, kToday, &read, &nameless, &reason));
  EXPECT_EQ(nameless, wholeNameless);
  ASSERT_EQ(read.size(), whole.size());
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].fields, whole[i].fields);
    EXPECT_EQ(read[i].photo.capacity(), 0u) << "no photo, nor its memory, is kept from the first reading";
    EXPECT_EQ(read[i].photoUnrecognised, whole[i].photoUnrecognised);
    EXPECT_EQ(read[i].extraLines, whole[i].extraLines);
    // Filled beforehand, so that for B, which has no photo, the comparison fails unless TakePhoto
    // empties what it is given.
    base::Bytes photo{1, 2, 3};
    ASSERT_TRUE(file.TakePhoto(i, &photo));
    EXPECT_EQ(photo, whole[i].photo);
  }
  EXPECT_EQ(whole[0].photo.size(), (3u << 20) + 4);
  EXPECT_TRUE(whole[3].photoUnrecognised);

  // Asked for out of turn: the ones passed over are read past.
  transfer::ImportFile skipping;
  // Read appends, so what the first reading left must go.
  read.clear();
  ASSERT_TRUE(skipping.Read(path, kToday, &read, &nameless, &reason));
  base::Bytes photo;
  // Contacts 0 to 3 are made and dropped on the way to E, whose 3004 bytes are the 3000 of fill
  // and the four before them.
  ASSERT_TRUE(skipping.TakePhoto(4, &photo));
  EXPECT_EQ(photo, whole[4].photo);
  EXPECT_EQ(photo.size(), 3004u);
}

TEST_F(ImportFileTest, KeepsWritersOutUntilItEnds) {
  const std::string path = Write("held.vcf", Card("A", Photo('a', 100)));
  // Gives 0 when the file opens for writing, else the system's code. It shares reading and writing
  // itself, so a sharing violation comes from what the other handle refuses to share.
  auto openForWriting = [&] {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return error;
  };
  {
    // Read has returned when the writer tries, so the handle is seen to live as long as the
    // object, which the end of this block destroys.
    transfer::ImportFile file;
    std::vector<interop::Contact> read;
    size_t nameless = 0;
    std::string reason;
    ASSERT_TRUE(file.Read(path, kToday, &read, &nameless, &reason));
    EXPECT_EQ(openForWriting(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  }
  EXPECT_EQ(openForWriting(), 0u);
}

// Every answer and reason as ReadContactFile gives it.
TEST_F(ImportFileTest, RefusesFilesAsReadContactFileDoes) {
  // The s suffix keeps binary.vcf whole: a plain literal would end at its zero byte and lose the
  // END line. card.csv is a vCard under a CSV name.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no-card.vcf", "FN:A\r\n"},
      {"truncated.vcf", "BEGIN:VCARD\r\nFN:A\r\n"},
      {"binary.vcf", "BEGIN:VCARD\r\nFN:A\0\r\nEND:VCARD\r\n"s},
      {"empty.vcf", ""},
      {"three.csv", "Name,Mobile Phone\r\nA,1\r\nB,2\r\n\"C,3\r\n"},
      {"good.csv", "Name,Mobile Phone\r\nA,1\r\nB,2\r\n"},
      {"header.csv", "x,y\r\n1,2\r\n"},
      {"card.csv", Card("A", Photo('a', 10))},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    const std::string path = Write(t.name, t.bytes);
    std::vector<interop::Contact> whole, read;
    size_t wholeNameless = 0, nameless = 0;
    // Both start with a mark, so a reason cleared by one reader and left alone by the other shows
    // as a difference.
    std::string wholeReason = "-", reason = "-";
    const bool wholeOk = transfer::ReadContactFile(path, kToday, &whole, &wholeNameless, &wholeReason);
    transfer::ImportFile file;
    EXPECT_EQ(file.Read(path, kToday, &read, &nameless, &reason), wholeOk);
    EXPECT_EQ(reason, wholeReason);
    ASSERT_EQ(read.size(), whole.size());
    EXPECT_EQ(nameless, wholeNameless);
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].fields, whole[i].fields);
  }
  transfer::ImportFile missing;
  std::vector<interop::Contact> read;
  size_t nameless = 0;
  std::string reason;
  EXPECT_FALSE(missing.Read(folder + "\\missing.vcf", kToday, &read, &nameless, &reason));
  // GBK, two bytes for each of the six characters, spelt in escapes so that the encoding of this
  // source has no say.
  EXPECT_EQ(reason, "\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xCE\xC4\xBC\xFE");  // 无法读取文件
}

// The reading reports its pieces, and a false answer stops it with no reason; so does a stop while parsing.
TEST_F(ImportFileTest, StopsWhenTheReadingIsStopped) {
  std::string cards;
  for (int i = 0; i < 2000; ++i) cards += Card("C" + std::to_string(i), Photo('x', 1000));
  const std::string path = Write("many.vcf", cards);
  // -1 sets no limit; otherwise it is the number of true answers before a false one. With 0 the
  // first report is refused, with 10 the eleventh question.
  struct Case {
    const char* name;
    int readsBeforeStop, parsedBeforeStop;
  } cases[] = {{"stopped at the first piece", 0, -1}, {"stopped while parsing", -1, 10}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    int reads = 0, parsed = 0;
    uint64_t lastDone = 0, lastSize = 0;
    const transfer::FileReading reading{
        [&](uint64_t done, uint64_t size) {
          lastDone = done, lastSize = size;
          return t.readsBeforeStop < 0 || reads++ < t.readsBeforeStop;
        },
        [] {},
        [&] { return t.parsedBeforeStop < 0 || parsed++ < t.parsedBeforeStop; },
    };
    transfer::ImportFile file;
    std::vector<interop::Contact> read;
    size_t nameless = 0;
    std::string reason = "-";
    EXPECT_FALSE(file.Read(path, kToday, &read, &nameless, &reason, reading));
    EXPECT_EQ(reason, "");
    // Contacts already made when the stop came are not handed over: Read collects them apart and
    // gives them only after a complete reading.
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(lastSize, cards.size());
    if (t.parsedBeforeStop >= 0) {
      EXPECT_EQ(lastDone, cards.size()) << "the whole file was reported read";
    }
  }
}

}  // namespace
