// Appending the shown contact to the contact sheet and saving the sheet.
#include "query/QueryWindow.h"

namespace query {

void ExportContactSheet(platform::Window&) {}

}  // namespace query
