// The search box's suggestions over a real record folder: numbers read by the reading thread from its start,
// merged into the shown hits as they come, and read again for records added or changed while it runs; the
// numbers cache kept between runs, which never wins over a changed record.
#include "query/ContactSuggestions.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "os/Files.h"
#include "os/Handle.h"
#include "os/RunDirectory.h"
#include "query/NumberCacheFile.h"
#include "store/ContactStore.h"
#include "tests/unit/store/StoreTestTree.h"

namespace {

const char kHanzi[] = "张王李赵刘陈杨黄周吴徐孙胡朱高林何郭马罗";

std::string Record(const std::string& name, const std::string& phone, const std::string& qq = "") {
  return "[个人信息1]\r\n姓名=" + name + "\r\n[个人信息6]\r\n腾讯QQ=" + qq + "\r\n[个人信息8]\r\n联系电话=" + phone +
         "\r\n";
}

// Digits that never make "1380": the fillers' numbers match no test's digits.
std::string FillerNumber(int i) {
  std::string n = "9";
  for (int k = 0; k < 8; ++k, i /= 6) n += "245679"[i % 6];
  return n;
}

struct Suggested {
  std::vector<std::string> lines;
  bool more = false;
};

struct ContactSuggestions : ::testing::Test {
  std::string root = os::RunDirectory() + "\\suggest-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();

  void SetUp() override {
    ASSERT_TRUE(store_test::MakeStoreRoot(root));
    query::ForgetContacts();
    query::ForgetNumberCache();
  }
  void TearDown() override {
    query::ForgetContacts();
    query::ForgetNumberCache();
    store_test::RemoveTree(root);
    store::SetRootForTesting("");
  }
  // When the records written next were last written, in hours before now: 0 leaves the time of the write, 24
  // makes it a day ago, -1 an hour ahead. Numbers read within 10 s of a record's write are not cached, and a
  // slow run can age a record written just now past that; one an hour ahead is never old enough.
  int hoursAgo = 0;
  void Write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(os::WriteFileBytes(store::ContactRecordPath(name), text.data(), text.size()));
    if (hoursAgo == 0) return;
    const os::UniqueFile f(CreateFileA(store::ContactRecordPath(name).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
    t.QuadPart -= static_cast<long long>(hoursAgo) * 3600 * 10000000;
    const FILETIME then{t.LowPart, t.HighPart};
    ASSERT_TRUE(f && SetFileTime(f.Get(), nullptr, nullptr, &then));
  }
  // Two Hanzi names, as many as asked, each with a number that no test asks for.
  void WriteFillers(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string name = std::string(kHanzi + 2 * (i % 20), 2) + std::string(kHanzi + 2 * (i / 20 % 20), 2) +
                               std::string(kHanzi + 2 * (i / 400 % 20), 2);
      Write(name, Record(name, FillerNumber(i)));
    }
  }
  static Suggested Ask(const std::string& text) {
    Suggested s;
    for (const platform::Suggestion& x : query::SuggestContacts(text, &s.more)) s.lines.push_back(x.line);
    return s;
  }
  // Asked as the list's timer asks, until nothing more is to come for the text, or two minutes.
  static Suggested AskUntilAllRead(const std::string& text, int* asked = nullptr) {
    Suggested s;
    const DWORD start = GetTickCount();
    int n = 0;
    do {
      if (n++ > 0) Sleep(10);
      query::ReadContactNumbers();
      s = Ask(text);
    } while (s.more && GetTickCount() - start < 120000);
    if (asked) *asked = n;
    return s;
  }
};

// Ten contacts whose numbers hold "1380", with names of one to ten characters: each name's syllables begin the
// next one's, so the order is fixed whatever order the folder lists them in. All of them, after the name.
const std::vector<std::string> kHits = {
    "1380",
    "号  13800138001",
    "号号  2138002",
    "号号号  13800138003",
    "号号号号  2138004",
    "号号号号号  13800138005",
    "号号号号号号  2138006",
    "号号号号号号号  13800138007",
    "号号号号号号号号  2138008",
    "号号号号号号号号号  13800138009",
    "号号号号号号号号号号  21380010",
};

void WriteHits(ContactSuggestions& t) {
  t.Write("1380", Record("1380", ""));
  std::string name;
  for (int n = 1; n <= 10; ++n) {
    name += "号";
    const std::string digits = std::to_string(n);
    if (n % 2) {
      t.Write(name, Record(name, "1380013800" + digits));
    } else {
      t.Write(name, Record(name, "", "213800" + digits));
    }
  }
}

TEST_F(ContactSuggestions, NumbersReadFromStartAreMergedIntoTheShownHitsAsTheyCome) {
  WriteFillers(3000);
  WriteHits(*this);
  query::StartReadingContacts();
  // Asked at once: the name now, the numbers as they are read, every match in the end.
  const Suggested first = Ask("1380");
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.front(), "1380");
  int asked = 0;
  const Suggested all = AskUntilAllRead("1380", &asked);
  EXPECT_FALSE(all.more);
  EXPECT_EQ(all.lines, kHits) << "asked " << asked << " times";
  // The same hits as a match made anew over all that was read.
  EXPECT_EQ(Ask("138").lines.size(), 11u);
  EXPECT_EQ(Ask("1380").lines, kHits);
  // No digits, no "more": the names alone.
  const Suggested name = Ask("hao");
  EXPECT_FALSE(name.more);
  EXPECT_EQ(name.lines, (std::vector<std::string>{"号", "号号", "号号号", "号号号号", "号号号号号", "号号号号号号",
                                                   "号号号号号号号", "号号号号号号号号", "号号号号号号号号号",
                                                   "号号号号号号号号号号"}));
}

TEST_F(ContactSuggestions, ARecordAddedOrChangedAfterTheStartIsReadAgain) {
  WriteHits(*this);
  Write("王五", Record("王五", "111"));
  query::StartReadingContacts();
  ASSERT_EQ(AskUntilAllRead("1380").lines, kHits);
  EXPECT_TRUE(Ask("5555").lines.empty());
  // Added, and changed (another size): both found by their new digits, the old number no longer.
  Write("赵小六", Record("赵小六", "13955550000"));
  Write("王五", Record("王五", "13855552222"));
  Suggested s;
  const DWORD start = GetTickCount();
  for (int n = 0; s.lines.size() < 2 && GetTickCount() - start < 120000; ++n) {
    if (n > 0) Sleep(10);
    s = AskUntilAllRead("5555");
  }
  EXPECT_EQ(s.lines, (std::vector<std::string>{"王五  13855552222", "赵小六  13955550000"}));
  EXPECT_FALSE(s.more);
  EXPECT_TRUE(AskUntilAllRead("111").lines.empty());
  EXPECT_EQ(AskUntilAllRead("1380").lines, kHits);
}

TEST_F(ContactSuggestions, StoppedWhileReadingTheRestIsReadWhereAsked) {
  WriteFillers(3000);
  WriteHits(*this);
  query::StartReadingContacts();
  Ask("1380");
  query::StopReadingContacts();  // as the window goes: returns after the record being read
  const Suggested s = AskUntilAllRead("1380");
  EXPECT_FALSE(s.more);
  EXPECT_EQ(s.lines, kHits);
}

TEST_F(ContactSuggestions, UnreadableRecordsMatchByNameOnly) {
  WriteHits(*this);
  Write("锁", Record("锁", "13800000000"));
  Write("坏", "\xFF\xFE[\n1380");
  const os::UniqueFile held(CreateFileA(store::ContactRecordPath("锁").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  query::StartReadingContacts();
  EXPECT_EQ(AskUntilAllRead("1380").lines, kHits);
  EXPECT_EQ(Ask("suo").lines, std::vector<std::string>{"锁"});
}

// The records in the cache file, by name and numbers; empty when it is missing or does not parse.
std::vector<std::string> CachedRecords() {
  std::vector<std::string> out;
  for (const suggest::CachedNumbers& n : query::LoadNumberCache(query::NumberCacheFileOf()).records)
    out.push_back(n.name + " " + n.phone + " " + n.qq);
  std::sort(out.begin(), out.end());
  return out;
}

// A run as the window has one: started, every number taken, ended (the cache written on the way out).
void RunOnce() {
  query::ForgetContacts();
  query::StartReadingContacts();
  ContactSuggestions::AskUntilAllRead("1380");
  query::StopReadingContacts();
}

TEST_F(ContactSuggestions, ANumberChangedWhileNotRunningIsFoundByItsNewDigits) {
  hoursAgo = 24;
  WriteHits(*this);
  Write("王五", Record("王五", "13855552222"));
  Write("赵小六", Record("赵小六", "", "55557777"));
  RunOnce();
  ASSERT_EQ(CachedRecords().size(), 13u);
  EXPECT_EQ(CachedRecords()[0], "1380  ");
  // Changed while the program does not run, each to the same size: a new last-write time.
  hoursAgo = -1;
  Write("王五", Record("王五", "13866662222"));
  Write("赵小六", Record("赵小六", "", "66667777"));
  query::ForgetContacts();
  query::StartReadingContacts();
  EXPECT_EQ(AskUntilAllRead("6666").lines, (std::vector<std::string>{"王五  13866662222", "赵小六  66667777"}));
  EXPECT_TRUE(AskUntilAllRead("5555").lines.empty());
  EXPECT_EQ(AskUntilAllRead("1380").lines, kHits);
  query::StopReadingContacts();
  // Read only just now: the cache keeps them out until their times are old enough to trust.
  EXPECT_EQ(CachedRecords().size(), 11u);
}

// The list's timer takes numbers before anything is typed: those the reader has by then, from the cache at
// once, are kept for the listing they belong to, not dropped for want of one.
TEST_F(ContactSuggestions, NumbersTakenBeforeAnythingIsTypedAreKept) {
  hoursAgo = 24;
  WriteHits(*this);
  RunOnce();
  ASSERT_EQ(CachedRecords().size(), 11u);
  // One record to read, the rest from the cache: the reader hands it over as soon as it has listed.
  hoursAgo = -1;
  Write("号", Record("号", "13800138001"));
  query::ForgetContacts();
  query::StartReadingContacts();
  for (const DWORD start = GetTickCount(); GetTickCount() - start < 1000;) {
    query::ReadContactNumbers();
    Sleep(10);
  }
  const Suggested s = AskUntilAllRead("1380");
  EXPECT_FALSE(s.more);
  EXPECT_EQ(s.lines, kHits);
}

TEST_F(ContactSuggestions, UnchangedRecordsTakeTheirNumbersFromTheCache) {
  hoursAgo = 24;
  WriteHits(*this);
  Write("锁", Record("锁", "13800000000"));
  RunOnce();
  ASSERT_EQ(CachedRecords().size(), 12u);
  // Held by another program: unreadable, yet unchanged, so the cache's number is its number.
  const os::UniqueFile held(CreateFileA(store::ContactRecordPath("锁").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  query::ForgetContacts();
  query::StartReadingContacts();
  EXPECT_EQ(AskUntilAllRead("13800000").lines, std::vector<std::string>{"锁  13800000000"});
}

TEST_F(ContactSuggestions, ADamagedCacheIsIgnoredAndRebuilt) {
  hoursAgo = 24;
  WriteHits(*this);
  Write("锁", Record("锁", "13800000000"));
  RunOnce();
  const query::NumberCacheFile file = query::NumberCacheFileOf();
  ASSERT_FALSE(file.path.empty());
  std::string good;
  {
    const base::Bytes b = suggest::WriteNumberCache(query::LoadNumberCache(file));
    good.assign(b.begin(), b.end());
  }
  ASSERT_GT(good.size(), 100u);
  const std::vector<std::string> rebuilt = CachedRecords();
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x20;
  suggest::NumberCache otherFolder = query::LoadNumberCache(file);
  otherFolder.folder += "\\x";
  for (suggest::CachedNumbers& n : otherFolder.records) n.phone = n.qq = "13800000000";
  const base::Bytes other = suggest::WriteNumberCache(otherFolder);
  const struct {
    const char* what;
    std::string bytes;
  } kDamaged[] = {
      {"empty", ""},
      {"cut in half", good.substr(0, good.size() / 2)},
      {"cut by its checksum", good.substr(0, good.size() - 8)},
      {"a byte changed", flipped},
      {"a megabyte of noise", std::string(1 << 20, '\x5A')},
      {"another folder's", std::string(other.begin(), other.end())},
  };
  for (const auto& d : kDamaged) {
    {
      const os::UniqueFile f(CreateFileW(file.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
      DWORD put = 0;
      ASSERT_TRUE(f && WriteFile(f.Get(), d.bytes.data(), static_cast<DWORD>(d.bytes.size()), &put, nullptr))
          << d.what;
    }
    // Held: were the damaged cache believed, its number would show.
    {
      const os::UniqueFile held(CreateFileA(store::ContactRecordPath("锁").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(held);
      query::ForgetContacts();
      query::StartReadingContacts();
      EXPECT_EQ(AskUntilAllRead("1380").lines, kHits) << d.what;
      EXPECT_TRUE(AskUntilAllRead("00000000").lines.empty()) << d.what;
      query::StopReadingContacts();
    }
    EXPECT_EQ(CachedRecords().size(), 11u) << d.what << ": rebuilt without the record it could not read";
    RunOnce();
    EXPECT_EQ(CachedRecords(), rebuilt) << d.what;
  }
}

TEST_F(ContactSuggestions, AStartWithTheCacheShowsTheSameLinesAsAStartWithout) {
  hoursAgo = 24;
  WriteFillers(600);
  WriteHits(*this);
  hoursAgo = -1;  // a few records written just now: read from their files at every start
  Write("王五", Record("王五", "13855552222"));
  Write("赵六", Record("赵六", "", "13857777"));
  const std::vector<std::string> asked = {"1380", "138", "1385", "9224", "92245", "555", "zl", "hao", "王"};
  const auto linesOfEach = [&] {
    std::vector<std::vector<std::string>> lines;
    for (const std::string& text : asked) lines.push_back(AskUntilAllRead(text).lines);
    return lines;
  };
  query::StartReadingContacts();
  const std::vector<std::vector<std::string>> without = linesOfEach();
  query::StopReadingContacts();
  ASSERT_EQ(CachedRecords().size(), 611u);
  query::ForgetContacts();
  query::StartReadingContacts();
  EXPECT_EQ(linesOfEach(), without);
  for (size_t i = 0; i < asked.size(); ++i) EXPECT_FALSE(without[i].empty()) << asked[i];
}

}  // namespace
