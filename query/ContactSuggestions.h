// The suggestions of the search box: stored contacts by name, pinyin and number, best first.
#pragma once

#include <string>
#include <vector>

#include "platform/SuggestList.h"

namespace query {

// The search box's source: suggestions as in SuggestContacts, the chosen name looked up with SearchContact.
extern const platform::SuggestSource kContactSuggestions;

// At most eight contacts for the typed text. The names are listed once, and again only after the record
// folder has changed; numbers are read from the records in pieces (ReadContactNumbers), and *more says that
// some are still to be read for this text.
std::vector<platform::Suggestion> SuggestContacts(const std::string& text, bool* more);
// Reads the numbers of further records for a few milliseconds; a record read before is read again only when
// its last-write time or size has changed.
void ReadContactNumbers();
// Forgets all that was listed and read (the benchmark's cold start).
void ForgetContacts();

}  // namespace query
