// Benchmark: one keystroke's suggestions in stores of 1, 1,000 and 10,000 contacts, for a name prefix, for
// pinyin initials and for four digits (numbers all read), once the names are listed; and the first listing,
// cold (all that was listed and read forgotten). Medians; the keystroke should stay within a frame (16 ms)
// and grow no worse than linearly from 1,000 to 10,000.
// Then, at 10,000, digits typed at start and half a second after: the time from the start until their number
// matches are all shown, asked at each tick of the list's timer as the window asks, by the earlier way (read
// on the window's thread in 8 ms pieces once digits are typed, two profile reads a record, every name matched
// after each piece), by the reading thread without the numbers cache, and by the reading thread at a second
// start, with the cache the first one wrote; a name typed at start; and the yardstick, the folder listed and
// each record opened and read once on one thread. In turns, in one run. The records are dated a day back, as
// a store's records are: numbers read from a record written moments before are not cached.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Text.h"
#include "base/Utf8.h"
#include "store/ContactListing.h"
#include "suggest/NameMatch.h"

#include "os/Files.h"
#include "os/RunDirectory.h"
#include "tests/bench/BenchNames.h"
#include "query/ContactSuggestions.h"
#include "query/NumberCacheFile.h"
#include "store/ContactStore.h"
#include "tests/bench/BenchClock.h"
#include "tests/bench/BenchStore.h"

namespace {

constexpr int kRounds = 31;
constexpr int kColdRounds = 5;
const int kSizes[] = {1, 1000, 10000};


std::string RecordText(const std::string& name, int i) {
  char phone[16];
  std::snprintf(phone, sizeof phone, "139%08d", i * 7919 % 100000000);
  return "[个人信息1]\r\n姓名=" + name + "\r\n[个人信息6]\r\n腾讯QQ=" + std::to_string(100000 + i) +
         "\r\n[个人信息8]\r\n联系电话=" + phone + "\r\n";
}

bool MakeStore(const std::string& root, int contacts) {
  CreateDirectoryA(root.c_str(), nullptr);
  CreateDirectoryA((root + "\\data").c_str(), nullptr);
  CreateDirectoryA((root + "\\data\\联系人资料").c_str(), nullptr);
  store::SetRootForTesting(root);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
  t.QuadPart -= 24ull * 3600 * 10000000;
  const FILETIME dayAgo{t.LowPart, t.HighPart};
  for (int i = 0; i < contacts; ++i) {
    const std::string name = Hanzi(kSurnames, i % 100) + Hanzi(kGiven, i / 100);
    const std::string text = RecordText(name, i);
    HANDLE f = CreateFileA(store::ContactRecordPath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    const bool ok = WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) &&
                    put == text.size() && SetFileTime(f, nullptr, nullptr, &dayAgo);
    CloseHandle(f);
    if (!ok) return false;
  }
  return true;
}

double Time(const std::string& text, size_t* shown) {
  bool more = false;
  const double t0 = bench::NowMs();
  const std::vector<platform::Suggestion> s = query::SuggestContacts(text, &more);
  const double t = bench::NowMs() - t0;
  *shown = s.size();
  return t;
}

// The earlier way, kept here as the yardstick: numbers read only once digits are typed, on the asking thread.
namespace earlier {

// The matcher reads UTF-8; the names and the typed text are GBK here, as in query::SuggestContacts.
std::string Utf8Of(const std::string& gbk) {
  const std::wstring wide = base::TextToWide(gbk);
  return base::UnitsToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

struct Contact {
  std::string name;
  suggest::Name prepared;
  bool numbersRead = false;
  std::string phone, qq;
};

std::vector<Contact> contacts;
size_t unread = 0;

void Forget() {
  contacts.clear();
  unread = 0;
}

std::vector<platform::Suggestion> Suggest(const std::string& text, bool* more) {
  if (contacts.empty()) {
    for (store::ListedContact& l : store::ListContacts()) {
      Contact k;
      k.prepared = suggest::PrepareName(Utf8Of(l.name));
      k.name = std::move(l.name);
      contacts.push_back(std::move(k));
    }
    unread = contacts.size();
  }
  const suggest::Query q = suggest::MakeQuery(Utf8Of(text));
  suggest::HitList best;
  for (size_t i = 0; i < contacts.size(); ++i) {
    const Contact& k = contacts[i];
    suggest::Rank rank = suggest::MatchName(q, k.prepared);
    if (rank == suggest::Rank::None && q.digits && k.numbersRead &&
        (suggest::MatchNumber(q, k.phone) != suggest::Rank::None || suggest::MatchNumber(q, k.qq) != suggest::Rank::None))
      rank = suggest::Rank::Number;
    best.Offer({i, rank, &k.prepared, k.name});
  }
  std::vector<platform::Suggestion> out;
  for (const suggest::Hit& h : best.Sorted()) {
    const Contact& k = contacts[h.index];
    const std::string& number = suggest::MatchNumber(q, k.phone) != suggest::Rank::None ? k.phone : k.qq;
    out.push_back({h.rank == suggest::Rank::Number ? k.name + "  " + number : k.name, k.name});
  }
  *more = q.digits && unread > 0;
  return out;
}

void ReadPiece() {
  const double t0 = bench::NowMs();
  for (Contact& k : contacts) {
    if (unread == 0 || bench::NowMs() - t0 >= 8) break;
    if (k.numbersRead) continue;
    k.phone = store::ReadContactField(k.name, store::kContactFields[7]);
    k.qq = store::ReadContactField(k.name, store::kContactFields[5]);
    k.numbersRead = true;
    --unread;
  }
}

}  // namespace earlier

// One run of digits typed at start, asked again at each tick of a USER_TIMER_MINIMUM timer, as the list asks.
struct AfterStart {
  double firstShown = 0;   // the first keystroke's list (names, and what numbers there are)
  double finalShown = 0;   // the lines as they end, first shown (the "more" hint still there)
  double allShown = 0;     // the number matches all shown: nothing more to come
  double longestTick = 0;  // the window's thread's longest answer
  std::vector<std::string> lines;
  std::vector<std::pair<double, std::vector<std::string>>> seen;  // each change of the lines, and when
};

struct Way {
  void (*start)();
  std::vector<platform::Suggestion> (*suggest)(const std::string&, bool*);
  void (*work)();
  void (*end)();  // nothing of a run goes on into the next
};

Way* running = nullptr;
AfterStart* measured = nullptr;
double runStart = 0;
std::string asked;

void Ask() {
  bool more = false;
  const double t0 = bench::NowMs();
  const std::vector<platform::Suggestion> s = running->suggest(asked, &more);
  const double t = bench::NowMs();
  measured->longestTick = std::max(measured->longestTick, t - t0);
  if (measured->firstShown == 0) measured->firstShown = t - runStart;
  std::vector<std::string> lines;
  for (const platform::Suggestion& x : s) lines.push_back(x.line);
  if (measured->seen.empty() || measured->seen.back().second != lines) measured->seen.push_back({t - runStart, lines});
  if (more) return;
  measured->allShown = t - runStart;
  measured->lines = lines;
  measured->finalShown = measured->seen.back().first;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  const double t0 = bench::NowMs();
  running->work();
  measured->longestTick = std::max(measured->longestTick, bench::NowMs() - t0);
  Ask();
  if (measured->allShown > 0) PostQuitMessage(0);
}

// The text typed at once, or a while after the start (as a user who waits for the window).
AfterStart RunAfterStart(Way way, const std::string& text, DWORD typedAfterMs = 0) {
  AfterStart r;
  running = &way;
  measured = &r;
  asked = text;
  runStart = bench::NowMs();
  way.start();
  if (typedAfterMs) Sleep(typedAfterMs);
  Ask();
  if (r.allShown == 0) {
    const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, Tick);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    KillTimer(nullptr, timer);
  }
  way.end();
  return r;
}

const Way kEarlier{[] { earlier::Forget(); }, earlier::Suggest, earlier::ReadPiece, [] { earlier::Forget(); }};
const Way kThread{[] {
                    query::ForgetContacts();
                    query::ForgetNumberCache();
                    query::StartReadingContacts();
                  },
                  query::SuggestContacts, query::ReadContactNumbers, query::ForgetContacts};
// A second start: the cache is the one the run before wrote as it ended.
const Way kCached{[] {
                    query::ForgetContacts();
                    query::StartReadingContacts();
                  },
                  query::SuggestContacts, query::ReadContactNumbers, query::ForgetContacts};

struct Result {
  double prefix, initials, digits, cold, numbers, reading;
  size_t shownPrefix, shownInitials, shownDigits;
};

// The yardstick of the reading: the folder listed, then each record opened and read once, on one thread.
double ListAndReadEach() {
  const double t0 = bench::NowMs();
  std::vector<char> buffer(1 << 16);
  for (const std::string& name : store::ListContactNames()) {
    HANDLE f = CreateFileA(store::ContactRecordPath(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) continue;
    DWORD got = 0;
    ReadFile(f, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr);
    CloseHandle(f);
  }
  return bench::NowMs() - t0;
}

constexpr int kAfterStartRounds = 3;
constexpr DWORD kTypedLaterMs = 500;
AfterStart earlierDigits, threadDigits, cachedDigits, earlierName, threadName, earlierLater, threadLater,
    cachedLater;
double yardstick = 0;
long long cacheBytes = -1;
bool sameLines = true;

AfterStart MedianOf(const std::vector<AfterStart>& runs) {
  std::vector<double> first, final, all, longest;
  for (const AfterStart& r : runs) {
    first.push_back(r.firstShown);
    final.push_back(r.finalShown);
    all.push_back(r.allShown);
    longest.push_back(r.longestTick);
  }
  return {bench::Median(first), bench::Median(final), bench::Median(all), bench::Median(longest), runs.front().lines, {}};
}

// Side by side, in turns: the two ways see the same machine and the same file cache.
void AfterStartRuns() {
  std::vector<AfterStart> e, t, c, en, tn, el, tl, cl;
  std::vector<double> y;
  for (int i = 0; i < kAfterStartRounds; ++i) {
    y.push_back(ListAndReadEach());
    e.push_back(RunAfterStart(kEarlier, "1390"));
    t.push_back(RunAfterStart(kThread, "1390"));
    c.push_back(RunAfterStart(kCached, "1390"));
    en.push_back(RunAfterStart(kEarlier, "zs"));
    tn.push_back(RunAfterStart(kThread, "zs"));
    el.push_back(RunAfterStart(kEarlier, "1390", kTypedLaterMs));
    tl.push_back(RunAfterStart(kThread, "1390", kTypedLaterMs));
    cl.push_back(RunAfterStart(kCached, "1390", kTypedLaterMs));
    sameLines = sameLines && e.back().lines == t.back().lines && c.back().lines == t.back().lines &&
                en.back().lines == tn.back().lines && el.back().lines == t.back().lines &&
                tl.back().lines == t.back().lines && cl.back().lines == t.back().lines;
  }
  query::ForgetContacts();
  WIN32_FILE_ATTRIBUTE_DATA cache;
  if (GetFileAttributesExW(query::NumberCacheFileOf().path.c_str(), GetFileExInfoStandard, &cache))
    cacheBytes = (static_cast<long long>(cache.nFileSizeHigh) << 32) | cache.nFileSizeLow;
  query::ForgetNumberCache();
  yardstick = bench::Median(y);
  earlierDigits = MedianOf(e);
  threadDigits = MedianOf(t);
  cachedDigits = MedianOf(c);
  earlierName = MedianOf(en);
  threadName = MedianOf(tn);
  earlierLater = MedianOf(el);
  threadLater = MedianOf(tl);
  cachedLater = MedianOf(cl);
}

}  // namespace

int main() {
  const std::string base = os::RunDirectory() + "\\bench-suggest";
  CreateDirectoryA(base.c_str(), nullptr);
  Result results[3];
  for (int k = 0; k < 3; ++k) {
    const std::string root = base + "\\" + std::to_string(kSizes[k]);
    bench::RemoveStore(root);
    if (!MakeStore(root, kSizes[k])) {
      std::printf("could not make the store of %d contacts\n", kSizes[k]);
      return 1;
    }
    Result& r = results[k];
    size_t shown = 0;
    std::vector<double> cold;
    for (int i = 0; i < kColdRounds; ++i) {
      query::ForgetContacts();
      cold.push_back(Time("z", &shown));
    }
    r.cold = bench::Median(cold);
    // All numbers read, in the pieces the window reads them in.
    bool more = true;
    r.reading = 0;
    const double t0 = bench::NowMs();
    while (more) {
      const double p0 = bench::NowMs();
      query::ReadContactNumbers();
      r.reading += bench::NowMs() - p0;
      query::SuggestContacts("1390", &more);
    }
    r.numbers = bench::NowMs() - t0;
    std::vector<double> prefix, initials, digits;
    for (int i = 0; i < kRounds; ++i) {
      prefix.push_back(Time("张", &r.shownPrefix));
      initials.push_back(Time("zs", &r.shownInitials));
      digits.push_back(Time("1390", &r.shownDigits));
    }
    r.prefix = bench::Median(prefix);
    r.initials = bench::Median(initials);
    r.digits = bench::Median(digits);
    query::ForgetContacts();
    if (k == 2) AfterStartRuns();
    bench::RemoveStore(root);
  }
  RemoveDirectoryA(base.c_str());

  std::printf("bench_suggest: one keystroke's suggestions, median of %d (ms); first listing, median of %d cold\n",
              kRounds, kColdRounds);
  std::printf("%-34s %10s %10s %10s %14s\n", "", "1", "1,000", "10,000", "10,000/1,000");
  const auto row = [&](const char* what, double Result::*field) {
    std::printf("%-34s %10.3f %10.3f %10.3f %14.2f\n", what, results[0].*field, results[1].*field,
                results[2].*field, results[2].*field / results[1].*field);
  };
  row("name prefix (its first Hanzi)", &Result::prefix);
  row("pinyin initials \"zs\"", &Result::initials);
  row("four digits \"1390\" (numbers read)", &Result::digits);
  row("first listing, cold (\"z\")", &Result::cold);
  row("all numbers, pieces and keystrokes", &Result::numbers);
  row("  of which reading the records", &Result::reading);
  std::printf("lines shown at 10,000: %zu, %zu, %zu\n", results[2].shownPrefix, results[2].shownInitials,
              results[2].shownDigits);

  std::printf("\ntyped at start, 10,000 contacts, median of %d (ms from the start of the reading)\n",
              kAfterStartRounds);
  std::printf("%-50s %11s %11s %11s %13s\n", "", "first list", "final list", "all shown", "longest tick");
  const auto line = [](const char* what, const AfterStart& r) {
    std::printf("%-50s %11.1f %11.1f %11.1f %13.1f\n", what, r.firstShown, r.finalShown, r.allShown, r.longestTick);
  };
  line("digits \"1390\", earlier way (window's thread)", earlierDigits);
  line("digits \"1390\", reading thread", threadDigits);
  line("digits \"1390\", reading thread, with the cache", cachedDigits);
  line("name \"zs\", earlier way", earlierName);
  line("name \"zs\", reading thread", threadName);
  line("digits typed 0.5 s after start, earlier way", earlierLater);
  line("digits typed 0.5 s after start, reading thread", threadLater);
  line("digits typed 0.5 s after start, with the cache", cachedLater);
  std::printf("%-50s %11s %11s %11.1f\n", "yardstick: list, then open and read each", "", "", yardstick);
  std::printf("digits at once, all shown: reading thread / earlier way %.3f, reading thread / yardstick %.2f, "
              "earlier way / yardstick %.2f\n",
              threadDigits.allShown / earlierDigits.allShown, threadDigits.allShown / yardstick,
              earlierDigits.allShown / yardstick);
  std::printf("digits at once, all shown: with the cache / reading thread %.3f, with the cache / yardstick %.2f\n",
              cachedDigits.allShown / threadDigits.allShown, cachedDigits.allShown / yardstick);
  std::printf("the cache file at 10,000: %lld bytes\n", cacheBytes);
  std::printf("the same lines every way: %s\n", sameLines ? "yes" : "NO");
  return sameLines ? 0 : 1;
}
