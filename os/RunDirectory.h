// RunDirectory: the folder of the executable, computed once and made the current directory.
#pragma once

#include <string>

namespace os {

// The directory part of the executable's full path (GBK), without a trailing backslash;
// at a drive root, the drive letter and colon.
const std::string& RunDirectory();

// Computes RunDirectory and makes it the process's current directory (platform start-up).
void InitRunDirectory();

}  // namespace os
