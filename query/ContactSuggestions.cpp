// The search box's suggestions: the names of the record folder, prepared once per listing, and the numbers of
// the records (联系电话, 腾讯QQ), read by a thread of their own and kept by each file's last-write time and size,
// in memory and, between runs, in a cache file (NumberCacheFile.h). The window's thread owns the list and
// matches; the reader shares only two queues with it.
//
// A record rewritten with the same size and the same last-write time looks unchanged to the cache: the one
// case it can miss. By the clock that can only happen within the file system's time step (2 s on FAT) of the
// time it was read, so numbers read from a record written less than 10 s before are not kept between runs.
// What remains is a record given an older time on purpose (a tool that sets it, a copy that keeps it) with
// exactly the time and size of the one it replaces.
#include "query/ContactSuggestions.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "base/Text.h"
#include "base/Utf8.h"
#include "os/Handle.h"
#include "query/NumberCacheFile.h"
#include "query/QueryWindow.h"
#include "store/ContactListing.h"
#include "store/ContactStore.h"
#include "store/RecordBytes.h"
#include "store/RecordText.h"
#include "store/ValueCodec.h"
#include "suggest/NameMatch.h"
#include "suggest/NumberCache.h"

namespace query {

namespace {

constexpr size_t kBatch = 32;             // records read between two hand-overs to the window's thread
constexpr size_t kCachedBatch = 2048;     // numbers taken from the cache between two hand-overs
// Numbers read from a record written this shortly before are not kept between runs (FAT's step is 2 s).
constexpr uint64_t kSettledTicks = 10 * 10000000ull;  // in FILETIME's 100 ns
constexpr uint64_t kLargestWholeRead = 32u << 20;    // as store::ReadContactFields reads at once
constexpr double kPieceMilliseconds = 8;  // without the reader: half a frame, so that the window keeps answering
constexpr size_t kPhoneField = 7;         // 联系电话
constexpr size_t kQqField = 5;            // 腾讯QQ

using Contact = KnownContact;

// A record to read, with the last-write time and size its listing gave; and what was read of it. The window
// takes numbers only for the time and size it listed, so a reading that a later change overtook is dropped.
struct Wanted {
  std::string name;
  uint64_t lastWrite = 0;
  uint64_t size = 0;
};
struct ReadNumbers {
  Wanted of;
  std::string phone, qq;
};

// A listing and the watch armed before it was made.
struct Listing {
  store::RecordFolderWatch watch;
  std::vector<Contact> list;
};

// The matcher reads UTF-8; the names listed and the box's text are the program's texts here.
std::string Utf8Of(const std::string& text) { return base::TextToUtf8(text); }

uint64_t Join(DWORD high, DWORD low) { return (uint64_t{high} << 32) | low; }

// A record's numbers as store::ReadContactFields gives them, from one read; and whether they may be kept
// between runs, with the last-write time and size of the file they were read from.
struct RecordNumbers {
  ReadNumbers numbers;
  bool settled = false;
  uint64_t lastWrite = 0, size = 0;
};

// A record that cannot be read, or is none, gives empty numbers: it matches by name only, and is not cached.
RecordNumbers ReadRecord(Wanted w) {
  RecordNumbers out;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);  // before the read: a write after it gives a later time
  const os::UniqueFile file(CreateFileW(base::TextToWide(store::ContactRecordPath(w.name)).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  // Not GetFileInformationByHandle: under Wine it asks for the volume too, which doubles the read's cost.
  FILETIME written;
  LARGE_INTEGER size{};
  if (!file || !GetFileTime(file.Get(), nullptr, nullptr, &written) || !GetFileSizeEx(file.Get(), &size)) {
    out.numbers.of = std::move(w);
    return out;
  }
  out.lastWrite = Join(written.dwHighDateTime, written.dwLowDateTime);
  out.size = static_cast<uint64_t>(size.QuadPart);
  std::string bytes;
  bool read = false;
  if (out.size <= kLargestWholeRead) {
    bytes.resize(static_cast<size_t>(out.size));
    DWORD got = 0;
    read = bytes.empty() || ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    bytes.resize(got);
  }
  if (!read) {
    // Larger than any record of ours: the profile functions read it, and it is read again at each start.
    std::array<std::string, 10> fields = store::ReadContactFields(w.name);
    out.numbers = {std::move(w), std::move(fields[kPhoneField]), std::move(fields[kQqField])};
    return out;
  }
  if (bytes.starts_with("\xFF\xFE")) {  // a contact with characters GBK lacks: a UTF-16 record
    const std::span<const store::ContactField, 10> named = store::ContactFieldsUtf8();
    const store::ContactField fields[2] = {named[kPhoneField], named[kQqField]};
    const std::vector<std::string> utf8 = store::FieldValuesUtf8(bytes, fields, store::GbkProfileCodePage());
    out.numbers = {std::move(w), base::Utf8ToText(utf8[0]), base::Utf8ToText(utf8[1])};
  } else {
    const store::ContactField fields[2] = {store::kContactFields[kPhoneField], store::kContactFields[kQqField]};
    const std::vector<std::string> stored = store::StoredFieldValues(bytes, fields, store::SystemProfileCodePage());
    out.numbers = {std::move(w), store::DecodeProfileValue(stored[0]), store::DecodeProfileValue(stored[1])};
  }
  out.settled = bytes.size() == out.size && out.lastWrite + kSettledTicks <= Join(now.dwHighDateTime, now.dwLowDateTime);
  return out;
}

// The window thread's own reading, when there is no reader: nothing is cached from it.
ReadNumbers ReadRecordNumbers(Wanted w) {
  std::array<std::string, 10> fields = store::ReadContactFields(w.name);
  return {std::move(w), std::move(fields[kPhoneField]), std::move(fields[kQqField])};
}

// A listing in pinyin order, as the contact list shows it; the suggestions' own order is their hit list's.
void SortByName(std::vector<Contact>& list) {
  std::sort(list.begin(), list.end(), [](const Contact& a, const Contact& b) {
    return suggest::ListedBefore(a.prepared, a.name, b.prepared, b.name);
  });
}

std::vector<Wanted> WantedOf(const std::vector<Contact>& list) {
  std::vector<Wanted> wanted;
  for (const Contact& k : list) {
    if (!k.numbersRead) wanted.push_back({k.name, k.lastWrite, k.size});
  }
  return wanted;
}

// The reading thread. It loads the cache and lists the folder once at its start, and hands that listing over
// with the cached numbers of the unchanged records; then it gives what the window's thread wants, from the
// cache or read, in batches. When there is nothing left to read and something new was read, it writes the
// cache, and again on its way out; then it waits. It never touches a window.
class NumberReader {
 public:
  NumberReader() = default;
  NumberReader(const NumberReader&) = delete;
  NumberReader& operator=(const NumberReader&) = delete;
  ~NumberReader() { Stop(); }

  // Without a thread (the system gives none), the window's thread reads. One is enough: more of them read
  // no faster under Wine, whose server takes every open and close in turn.
  void Start() noexcept {
    if (thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> l(lock_);
      stopping_ = false;
      running_ = true;
    }
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (...) {
      std::lock_guard<std::mutex> l(lock_);
      running_ = false;
    }
  }

  void Stop() noexcept {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> l(lock_);
      stopping_ = true;  // under the lock: the thread cannot miss it between its test and its wait
    }
    wake_.notify_all();
    try {
      thread_.join();
    } catch (...) {
      thread_.detach();
    }
  }

  // Stopped, with nothing listed, wanted or read: as before the first start.
  void Reset() noexcept {
    Stop();
    std::lock_guard<std::mutex> l(lock_);
    stopping_ = false;
    running_ = false;
    listedByWindow_ = false;
    first_.reset();
    wanted_.clear();
    next_ = 0;
    read_.clear();
  }

  // True while the thread runs and reads what is wanted.
  bool Reading() {
    std::lock_guard<std::mutex> l(lock_);
    return running_;
  }

  // The thread's first listing, when it is made and not yet taken. Once this has said no, the window's
  // thread lists on its own and the thread's listing, when it comes, is dropped.
  std::optional<Listing> TakeListing() {
    std::lock_guard<std::mutex> l(lock_);
    listedByWindow_ = true;
    std::optional<Listing> out = std::move(first_);
    first_.reset();
    return out;
  }

  // What to read from now on, in place of what was wanted before.
  void Want(std::vector<Wanted> wanted) {
    {
      std::lock_guard<std::mutex> l(lock_);
      wanted_ = std::move(wanted);
      next_ = 0;
    }
    wake_.notify_all();
  }

  // What was read since the last call.
  std::vector<ReadNumbers> Take() {
    std::lock_guard<std::mutex> l(lock_);
    return std::exchange(read_, {});
  }

 private:
  // The numbers the reader knows: loaded from the cache or read, by name as the listing gives it. Only the
  // reading thread touches them.
  struct Known {
    uint64_t lastWrite = 0, size = 0;
    std::string phone, qq;
    bool seen = false;  // asked for (or listed) in this run
  };

  void Run() noexcept {
    // Idle time: the window's thread goes first.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    try {
      LoadCache();
      ListFirst();
      std::vector<Wanted> batch;
      std::vector<ReadNumbers> cached;
      for (;;) {
        {
          std::unique_lock<std::mutex> l(lock_);
          if (dirty_ && !stopping_ && next_ == wanted_.size()) {
            // All that was wanted is given: every name listed since the start was seen.
            allSeen_ = true;
            l.unlock();
            StoreCache();
            continue;
          }
          wake_.wait(l, [&] { return stopping_ || next_ < wanted_.size(); });
          if (stopping_) break;
          batch.clear();
          cached.clear();
          for (; next_ < wanted_.size() && batch.size() < kBatch && cached.size() < kCachedBatch; ++next_) {
            Wanted& w = wanted_[next_];
            if (Known* k = Cached(w)) {
              cached.push_back({std::move(w), k->phone, k->qq});
            } else {
              batch.push_back(std::move(w));
            }
          }
          for (ReadNumbers& r : cached) read_.push_back(std::move(r));
        }
        std::vector<ReadNumbers> read;
        read.reserve(batch.size());
        for (Wanted& w : batch) {
          if (stopping_) break;
          RecordNumbers r = ReadRecord(std::move(w));
          Remember(r);
          read.push_back(std::move(r.numbers));
        }
        std::lock_guard<std::mutex> l(lock_);
        for (ReadNumbers& r : read) read_.push_back(std::move(r));
      }
      // On the way out (the window goes): what was read so far is kept for the next start.
      if (dirty_) StoreCache();
    } catch (...) {
      // Out of memory, most likely: the window's thread reads what is left.
    }
    End();
  }

  // The cache's numbers for the record as listed: only when its last-write time and size are the same.
  Known* Cached(const Wanted& w) {
    const auto found = known_.find(w.name);
    if (found == known_.end()) return nullptr;
    found->second.seen = true;
    if (found->second.lastWrite != w.lastWrite || found->second.size != w.size) return nullptr;
    return &found->second;
  }

  void Remember(const RecordNumbers& r) {
    const auto found = known_.find(r.numbers.of.name);
    if (!r.settled) {
      // Read again at the next start: too recent to trust its time, or unreadable.
      if (found != known_.end()) {
        known_.erase(found);
        dirty_ = true;
      }
      return;
    }
    Known& k = found != known_.end() ? found->second : known_[r.numbers.of.name];
    k = {r.lastWrite, r.size, r.numbers.phone, r.numbers.qq, true};
    dirty_ = true;
  }

  void LoadCache() {
    known_.clear();
    dirty_ = false;
    allSeen_ = false;
    cacheFile_ = NumberCacheFileOf();
    suggest::NumberCache cache = LoadNumberCache(cacheFile_);
    known_.reserve(cache.records.size());
    for (suggest::CachedNumbers& n : cache.records)
      known_.emplace(std::move(n.name), Known{n.lastWrite, n.size, std::move(n.phone), std::move(n.qq), false});
  }

  // The numbers of the names seen in this run; until all were seen, those of the others too (a start cut
  // short loses nothing of the cache). A record removed leaves the cache at the start after.
  void StoreCache() {
    suggest::NumberCache cache;
    cache.folder = cacheFile_.key;
    cache.records.reserve(known_.size());
    for (const auto& [name, k] : known_) {
      if (k.seen || !allSeen_) cache.records.push_back({name, k.lastWrite, k.size, k.phone, k.qq});
    }
    StoreNumberCache(cacheFile_, cache);
    dirty_ = false;
  }

  void ListFirst() {
    Listing listing;
    listing.watch.Changed();  // armed before the listing: a change during it is seen by the window's thread
    for (store::ListedContact& l : store::ListContacts()) {
      if (stopping_ || listedByWindow_) return;
      Contact k;
      k.prepared = suggest::PrepareName(Utf8Of(l.name));
      k.name = std::move(l.name);
      k.lastWrite = l.lastWrite;
      k.size = l.size;
      if (const Known* known = Cached({k.name, k.lastWrite, k.size})) {
        k.phone = known->phone;
        k.qq = known->qq;
        k.numbersRead = true;
      }
      listing.list.push_back(std::move(k));
    }
    SortByName(listing.list);
    std::vector<Wanted> wanted = WantedOf(listing.list);
    std::lock_guard<std::mutex> l(lock_);
    if (listedByWindow_) return;
    first_ = std::move(listing);
    wanted_ = std::move(wanted);
    next_ = 0;
  }

  void End() {
    std::lock_guard<std::mutex> l(lock_);
    running_ = false;
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::atomic<bool> stopping_{false};  // also read without the lock, between two records
  bool running_ = false;
  std::atomic<bool> listedByWindow_{false};  // also read between two names of the first listing
  std::optional<Listing> first_;
  std::vector<Wanted> wanted_;
  size_t next_ = 0;
  std::vector<ReadNumbers> read_;
  std::unordered_map<std::string, Known> known_;
  NumberCacheFile cacheFile_;
  bool dirty_ = false;    // something read since the cache was written
  bool allSeen_ = false;  // everything wanted since the start was given
  std::thread thread_;  // last: started once the rest is made
};

// The window thread's own: what it listed, the numbers it took, and the hits it showed last.
struct Contacts {
  bool listed = false;
  store::RecordFolderWatch watch;
  std::vector<Contact> list;  // in pinyin order
  std::unordered_map<std::string, size_t> byName;
  size_t unread = 0;           // contacts whose numbers are still to come
  std::vector<size_t> fresh;   // contacts whose numbers came since the hits were made
  std::string shownText;
  std::optional<suggest::HitList> shown;  // its hits point into list
  NumberReader reader;         // last: it goes first
};

Contacts& TheContacts() {
  static Contacts contacts;
  return contacts;
}

void Index(Contacts& c) {
  c.byName.clear();
  c.byName.reserve(c.list.size());
  c.unread = 0;
  for (size_t i = 0; i < c.list.size(); ++i) {
    c.byName.emplace(c.list[i].name, i);
    if (!c.list[i].numbersRead) ++c.unread;
  }
  c.fresh.clear();
  c.shown.reset();
}

// The reader's first listing when it is there; then listed again only when the folder has changed. What was
// prepared and read is kept for the unchanged files, and the rest is asked of the reader.
void UpdateListing(Contacts& c) {
  if (!c.listed) {
    c.listed = true;
    if (std::optional<Listing> first = c.reader.TakeListing()) {
      c.watch = std::move(first->watch);
      c.list = std::move(first->list);
      Index(c);
    }
  }
  if (!c.watch.Changed()) return;
  std::vector<store::ListedContact> listed = store::ListContacts();
  std::vector<Contact> list;
  list.reserve(listed.size());
  for (store::ListedContact& l : listed) {
    Contact k;
    const auto old = c.byName.find(l.name);
    if (old != c.byName.end()) {
      k = std::move(c.list[old->second]);
      if (k.lastWrite != l.lastWrite || k.size != l.size) k.numbersRead = false;
    } else {
      k.prepared = suggest::PrepareName(Utf8Of(l.name));
      k.name = std::move(l.name);
    }
    k.lastWrite = l.lastWrite;
    k.size = l.size;
    list.push_back(std::move(k));
  }
  SortByName(list);
  c.list = std::move(list);
  Index(c);
  c.reader.Want(WantedOf(c.list));
}

void Accept(Contacts& c, ReadNumbers r) {
  const auto found = c.byName.find(r.of.name);
  if (found == c.byName.end()) return;
  Contact& k = c.list[found->second];
  if (k.numbersRead || k.lastWrite != r.of.lastWrite || k.size != r.of.size) return;
  k.phone = std::move(r.phone);
  k.qq = std::move(r.qq);
  k.numbersRead = true;
  --c.unread;
  c.fresh.push_back(found->second);
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& frequency) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The numbers the reader has read; without it (it could not start, or ran out of memory), a piece read here.
// Before the first listing there is nothing to take them into: they wait with the reader, whose listing they
// are of.
void CollectNumbers(Contacts& c) {
  if (!c.listed) return;
  for (ReadNumbers& r : c.reader.Take()) Accept(c, std::move(r));
  if (c.unread == 0 || c.reader.Reading()) return;
  LARGE_INTEGER start, frequency;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (const Contact& k : c.list) {
    if (c.unread == 0 || Milliseconds(start, frequency) >= kPieceMilliseconds) break;
    if (!k.numbersRead) Accept(c, ReadRecordNumbers({k.name, k.lastWrite, k.size}));
  }
}

suggest::Rank Match(const suggest::Query& q, const Contact& k) {
  const suggest::Rank rank = suggest::MatchName(q, k.prepared);
  if (rank != suggest::Rank::None || !q.digits || !k.numbersRead) return rank;
  if (suggest::MatchNumber(q, k.phone) != suggest::Rank::None || suggest::MatchNumber(q, k.qq) != suggest::Rank::None)
    return suggest::Rank::Number;
  return suggest::Rank::None;
}

suggest::Hit HitOf(const suggest::Query& q, const Contacts& c, size_t i) {
  const Contact& k = c.list[i];
  return {i, Match(q, k), &k.prepared, k.name};
}

// The number a number match shows: 联系电话 when it holds the digits, else 腾讯QQ.
const std::string& MatchedNumber(const suggest::Query& q, const Contact& k) {
  return suggest::MatchNumber(q, k.phone) != suggest::Rank::None ? k.phone : k.qq;
}

}  // namespace

void StartReadingContacts() noexcept { TheContacts().reader.Start(); }

void StopReadingContacts() noexcept { TheContacts().reader.Stop(); }

std::vector<platform::Suggestion> SuggestContacts(const std::string& text, bool* more) {
  Contacts& c = TheContacts();
  UpdateListing(c);
  CollectNumbers(c);
  const suggest::Query q = suggest::MakeQuery(Utf8Of(text));
  if (c.shown && c.shownText == text) {
    // Only a number can have come: a contact whose numbers are new was offered before with its name's rank,
    // and is offered again only when its numbers match where its name did not.
    for (size_t i : c.fresh) {
      const Contact& k = c.list[i];
      if (suggest::MatchName(q, k.prepared) == suggest::Rank::None) c.shown->Offer(HitOf(q, c, i));
    }
  } else {
    c.shown.emplace();
    c.shownText = text;
    for (size_t i = 0; i < c.list.size(); ++i) c.shown->Offer(HitOf(q, c, i));
  }
  c.fresh.clear();
  const std::vector<suggest::Hit>& hits = c.shown->Sorted();
  std::vector<platform::Suggestion> out;
  out.reserve(hits.size());
  for (const suggest::Hit& h : hits) {
    const Contact& k = c.list[h.index];
    out.push_back({h.rank == suggest::Rank::Number ? k.name + "  " + MatchedNumber(q, k) : k.name, k.name});
  }
  if (more) *more = q.digits && c.unread > 0;
  return out;
}

void ReadContactNumbers() { CollectNumbers(TheContacts()); }

std::vector<KnownContact> KnownContacts() {
  Contacts& c = TheContacts();
  UpdateListing(c);
  CollectNumbers(c);
  return c.list;
}

void ForgetContacts() {
  Contacts& c = TheContacts();
  c.reader.Reset();
  c.listed = false;
  c.watch = store::RecordFolderWatch();
  c.list.clear();
  Index(c);
}

void ForgetNumberCache() {
  const NumberCacheFile file = NumberCacheFileOf();
  if (!file.path.empty()) DeleteFileW(file.path.c_str());
}

const platform::SuggestSource kContactSuggestions{SuggestContacts, ReadContactNumbers, SearchContact,
                                                  StartReadingContacts, StopReadingContacts};

}  // namespace query
