// The suggestions of the search box: stored contacts by name, pinyin and number, best first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SuggestList.h"
#include "suggest/NameMatch.h"

namespace query {

// A stored contact as the suggestions know it: its name as listed and prepared, and its numbers once read.
struct KnownContact {
  std::string name;
  suggest::Name prepared;
  uint64_t lastWrite = 0;  // the record's, as listed
  uint64_t size = 0;
  bool numbersRead = false;
  std::string phone;  // 联系电话
  std::string qq;     // 腾讯QQ
};

// The search box's source: suggestions as in SuggestContacts, the chosen name looked up with SearchContact;
// the numbers are read from the box's making on (StartReadingContacts) until it goes.
extern const platform::SuggestSource kContactSuggestions;

// Lists the record folder and reads the numbers of every record on a thread of its own, at a low priority:
// the first digits typed find most of them read already. The numbers of the records unchanged since the last
// run come from a cache kept between runs; the reading thread writes it once it has read the rest, and as it
// ends. A second call while it runs does nothing.
void StartReadingContacts() noexcept;
// Asks that thread to end, and waits for the record it is reading.
void StopReadingContacts() noexcept;

// Every contact the typed text matches, in the list's order (suggest::HitList). The names are listed once, and again only after the record
// folder has changed; *more says that numbers are still to come for this text. While the same text is asked
// again, only the records read since are matched and merged into its hits.
std::vector<platform::Suggestion> SuggestContacts(const std::string& text, bool* more);
// Takes the numbers read since the last call. A record read before is read again only when its last-write
// time or size has changed. Without the reading thread, reads some itself, for a few milliseconds.
void ReadContactNumbers();
// Every stored contact in pinyin order (suggest::ListedBefore), with the numbers read so far: the listing the suggestions
// hold, listed again first when the record folder has changed.
std::vector<KnownContact> KnownContacts();
// Stops the reading and forgets all that was listed and read, as a new start would: the numbers cache kept
// between runs stays.
void ForgetContacts();
// Removes the numbers cache of the record folder (a start without it). Called with the reading stopped.
void ForgetNumberCache();

}  // namespace query
