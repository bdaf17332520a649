// Moving files to the Recycle Bin, from where the user can restore them.
#pragma once

#include <string>
#include <vector>

namespace os {

// Whether a file deleted from this full path can be restored from the Recycle Bin. Windows keeps a Recycle
// Bin on fixed drives only: the shell deletes a file on a removable drive, a network share (a mapped drive or a
// \\server\share path), a CD or a RAM disk for good, and says nothing of it when asked not to; and the drive's
// Recycle Bin must answer the shell's question about it.
bool RecycleBinTakesFrom(const std::string& path);

// A file that did not go to the Recycle Bin: its full path and why, in a few words (GBK, in the voice of
// DescribeFileError, e.g. "文件正被其他程序使用").
struct NotRecycled {
  std::string path;
  std::string reason;
  friend bool operator==(const NotRecycled&, const NotRecycled&) = default;
};

enum class RecycleMode {
  EachFile,   // every file is tried, whatever became of the others
  AllOrNone,  // nothing moves when one file is held by another program; at the first that does not go, the
              // ones that went are put back (a copy of each stays in the Recycle Bin) and the rest are not tried
};

// Moves the files (full paths, the program's texts), one at a time, to the Recycle Bin, without the shell's own
// questions, progress or error boxes, and never deletes one for good: a file is left where it is when its drive has no
// Recycle Bin the shell can use (RecycleBinTakesFrom), and a file the shell deleted instead of moving it is put back.
// Returns the files that did not go, in the order given; empty when all went. Whether a file went is read from the file
// system, not from the shell's answer, which differs between Windows versions (and under Wine says nothing where the
// trash cannot be written). The shell (shell32) is loaded on the first call, not at start-up.
std::vector<NotRecycled> MoveToRecycleBin(const std::vector<std::string>& paths,
                                          RecycleMode mode = RecycleMode::EachFile);

// The message for files that did not go: "没有能移到回收站：<path>：<reason>", one line for each.
std::string NotRecycledMessage(const std::vector<NotRecycled>& files);

}  // namespace os
