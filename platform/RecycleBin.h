// Moving files to the Recycle Bin, from where the user can restore them.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Whether a file deleted from this full path can be restored from the Recycle Bin. Windows keeps a Recycle
// Bin on fixed drives only: the shell deletes a file on a removable drive, a network share (a mapped drive or a
// \\server\share path), a CD or a RAM disk for good, and says nothing of it when asked not to; and the drive's
// Recycle Bin must answer the shell's question about it.
bool RecycleBinTakesFrom(const std::string& path);

// Moves the files (full GBK paths) to the Recycle Bin, without the shell's own questions, progress or error
// boxes. Whether they went shows in the file system alone: the shell's result differs between Windows
// versions. The shell (shell32) is loaded on the first call, not at start-up.
void MoveToRecycleBin(const std::vector<std::string>& paths);

}  // namespace platform
