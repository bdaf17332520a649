// Looking a contact up by name, and deleting the one shown.
#include "query/QueryWindow.h"

namespace query {

void SearchContact(platform::Window&) {}
void DeleteContact(platform::Window&) {}

}  // namespace query
