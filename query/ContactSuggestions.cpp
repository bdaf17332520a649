// The search box's suggestions: the names of the record folder, prepared once per listing, and the numbers of
// the records (联系电话, 腾讯QQ), kept in memory by each file's last-write time and size.
#include "query/ContactSuggestions.h"

#include <windows.h>

#include <unordered_map>
#include <utility>

#include "query/QueryWindow.h"
#include "store/ContactListing.h"
#include "store/ContactStore.h"
#include "suggest/NameMatch.h"

namespace query {

namespace {

constexpr size_t kShownSuggestions = 8;
constexpr double kPieceMilliseconds = 8;  // half a frame: the window keeps answering while numbers are read
const store::ContactField& kPhoneField = store::kContactFields[7];  // 联系电话
const store::ContactField& kQqField = store::kContactFields[5];     // 腾讯QQ

struct Contact {
  std::string name;
  suggest::Name prepared;
  uint64_t lastWrite = 0;
  uint64_t size = 0;
  bool numbersRead = false;
  std::string phone;
  std::string qq;
};

struct Contacts {
  store::RecordFolderWatch watch;
  std::vector<Contact> list;  // in the system's order
  size_t unread = 0;          // contacts whose numbers are still to be read
};

Contacts& TheContacts() {
  static Contacts contacts;
  return contacts;
}

// Listed again only when the folder has changed; what was prepared and read is kept for the unchanged files.
void UpdateListing(Contacts& c) {
  if (!c.watch.Changed()) return;
  std::vector<store::ListedContact> listed = store::ListContacts();
  std::unordered_map<std::string, Contact*> before;
  before.reserve(c.list.size());
  for (Contact& k : c.list) before.emplace(k.name, &k);
  std::vector<Contact> list;
  list.reserve(listed.size());
  size_t unread = 0;
  for (store::ListedContact& l : listed) {
    Contact k;
    const auto old = before.find(l.name);
    if (old != before.end()) {
      k = std::move(*old->second);
      if (k.lastWrite != l.lastWrite || k.size != l.size) k.numbersRead = false;
    } else {
      k.prepared = suggest::PrepareName(l.name);
      k.name = std::move(l.name);
    }
    k.lastWrite = l.lastWrite;
    k.size = l.size;
    if (!k.numbersRead) ++unread;
    list.push_back(std::move(k));
  }
  c.list = std::move(list);
  c.unread = unread;
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& frequency) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The number a number match shows: 联系电话 when it holds the digits, else 腾讯QQ.
const std::string& MatchedNumber(const suggest::Query& q, const Contact& k) {
  return suggest::MatchNumber(q, k.phone) != suggest::Rank::None ? k.phone : k.qq;
}

}  // namespace

std::vector<platform::Suggestion> SuggestContacts(const std::string& text, bool* more) {
  Contacts& c = TheContacts();
  UpdateListing(c);
  const suggest::Query q = suggest::MakeQuery(text);
  suggest::BestHits best(kShownSuggestions);
  for (size_t i = 0; i < c.list.size(); ++i) {
    const Contact& k = c.list[i];
    suggest::Rank rank = suggest::MatchName(q, k.prepared);
    if (rank == suggest::Rank::None && q.digits && k.numbersRead) {
      if (suggest::MatchNumber(q, k.phone) != suggest::Rank::None || suggest::MatchNumber(q, k.qq) != suggest::Rank::None)
        rank = suggest::Rank::Number;
    }
    best.Offer({i, rank, k.prepared.characters});
  }
  std::vector<platform::Suggestion> out;
  for (const suggest::Hit& h : best.Hits()) {
    const Contact& k = c.list[h.index];
    out.push_back({h.rank == suggest::Rank::Number ? k.name + "  " + MatchedNumber(q, k) : k.name, k.name});
  }
  if (more) *more = q.digits && c.unread > 0;
  return out;
}

void ReadContactNumbers() {
  Contacts& c = TheContacts();
  LARGE_INTEGER start, frequency;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (Contact& k : c.list) {
    if (c.unread == 0 || Milliseconds(start, frequency) >= kPieceMilliseconds) break;
    if (k.numbersRead) continue;
    // A record that cannot be read, or is none, gives empty numbers: it matches by name only.
    k.phone = store::ReadContactField(k.name, kPhoneField);
    k.qq = store::ReadContactField(k.name, kQqField);
    k.numbersRead = true;
    --c.unread;
  }
}

void ForgetContacts() { TheContacts() = Contacts(); }

const platform::SuggestSource kContactSuggestions{SuggestContacts, ReadContactNumbers, SearchContact};

}  // namespace query
