// The search box's suggestions: the names of the record folder, prepared once per listing, and the numbers of
// the records (联系电话, 腾讯QQ), read by a thread of their own and kept in memory by each file's last-write
// time and size. The window's thread owns the list and matches; the reader shares only two queues with it.
#include "query/ContactSuggestions.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "query/QueryWindow.h"
#include "store/ContactListing.h"
#include "store/ContactStore.h"
#include "store/RecordText.h"
#include "suggest/NameMatch.h"

namespace query {

namespace {

constexpr size_t kShownSuggestions = 8;
constexpr size_t kBatch = 32;             // records read between two hand-overs to the window's thread
constexpr double kPieceMilliseconds = 8;  // without the reader: half a frame, so that the window keeps answering
constexpr size_t kPhoneField = 7;         // 联系电话
constexpr size_t kQqField = 5;            // 腾讯QQ

struct Contact {
  std::string name;
  suggest::Name prepared;
  uint64_t lastWrite = 0;
  uint64_t size = 0;
  bool numbersRead = false;
  std::string phone;
  std::string qq;
};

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

// A record that cannot be read, or is none, gives empty numbers: it matches by name only.
ReadNumbers ReadRecordNumbers(Wanted w) {
  std::array<std::string, 10> fields = store::ReadContactFields(w.name);
  return {std::move(w), std::move(fields[kPhoneField]), std::move(fields[kQqField])};
}

std::vector<Wanted> WantedOf(const std::vector<Contact>& list) {
  std::vector<Wanted> wanted;
  for (const Contact& k : list) {
    if (!k.numbersRead) wanted.push_back({k.name, k.lastWrite, k.size});
  }
  return wanted;
}

// The reading thread. It lists the folder once at its start and hands that listing over; then it reads what
// the window's thread wants, in batches, and waits when there is nothing to read. It never touches a window.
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
  void Run() noexcept {
    // Idle time: the window's thread goes first.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    try {
      ListFirst();
      std::vector<Wanted> batch;
      for (;;) {
        {
          std::unique_lock<std::mutex> l(lock_);
          wake_.wait(l, [&] { return stopping_ || next_ < wanted_.size(); });
          if (stopping_) break;
          batch.clear();
          for (; next_ < wanted_.size() && batch.size() < kBatch; ++next_) batch.push_back(std::move(wanted_[next_]));
        }
        std::vector<ReadNumbers> read;
        read.reserve(batch.size());
        for (Wanted& w : batch) {
          if (stopping_) return End();
          read.push_back(ReadRecordNumbers(std::move(w)));
        }
        std::lock_guard<std::mutex> l(lock_);
        for (ReadNumbers& r : read) read_.push_back(std::move(r));
      }
    } catch (...) {
      // Out of memory, most likely: the window's thread reads what is left.
    }
    End();
  }

  void ListFirst() {
    Listing listing;
    listing.watch.Changed();  // armed before the listing: a change during it is seen by the window's thread
    for (store::ListedContact& l : store::ListContacts()) {
      if (stopping_ || listedByWindow_) return;
      Contact k;
      k.prepared = suggest::PrepareName(l.name);
      k.name = std::move(l.name);
      k.lastWrite = l.lastWrite;
      k.size = l.size;
      listing.list.push_back(std::move(k));
    }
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
  std::thread thread_;  // last: started once the rest is made
};

// The window thread's own: what it listed, the numbers it took, and the hits it showed last.
struct Contacts {
  bool listed = false;
  store::RecordFolderWatch watch;
  std::vector<Contact> list;  // in the system's order
  std::unordered_map<std::string, size_t> byName;
  size_t unread = 0;           // contacts whose numbers are still to come
  std::vector<size_t> fresh;   // contacts whose numbers came since the hits were made
  std::string shownText;
  std::optional<suggest::BestHits> shown;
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
      k.prepared = suggest::PrepareName(l.name);
      k.name = std::move(l.name);
    }
    k.lastWrite = l.lastWrite;
    k.size = l.size;
    list.push_back(std::move(k));
  }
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
void CollectNumbers(Contacts& c) {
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
  const suggest::Query q = suggest::MakeQuery(text);
  if (c.shown && c.shownText == text) {
    // Only a number can have come: a contact whose numbers are new was offered before with its name's rank,
    // and is offered again only when its numbers match where its name did not.
    for (size_t i : c.fresh) {
      const Contact& k = c.list[i];
      if (suggest::MatchName(q, k.prepared) == suggest::Rank::None) c.shown->Offer({i, Match(q, k), k.prepared.characters});
    }
  } else {
    c.shown.emplace(kShownSuggestions);
    c.shownText = text;
    for (size_t i = 0; i < c.list.size(); ++i) c.shown->Offer({i, Match(q, c.list[i]), c.list[i].prepared.characters});
  }
  c.fresh.clear();
  std::vector<platform::Suggestion> out;
  for (const suggest::Hit& h : c.shown->Hits()) {
    const Contact& k = c.list[h.index];
    out.push_back({h.rank == suggest::Rank::Number ? k.name + "  " + MatchedNumber(q, k) : k.name, k.name});
  }
  if (more) *more = q.digits && c.unread > 0;
  return out;
}

void ReadContactNumbers() { CollectNumbers(TheContacts()); }

void ForgetContacts() {
  Contacts& c = TheContacts();
  c.reader.Reset();
  c.listed = false;
  c.watch = store::RecordFolderWatch();
  c.list.clear();
  Index(c);
}

const platform::SuggestSource kContactSuggestions{SuggestContacts, ReadContactNumbers, SearchContact,
                                                  StartReadingContacts, StopReadingContacts};

}  // namespace query
