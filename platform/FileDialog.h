// The system's open and save dialogs for commands of a window's own menu, which have no dialog control.
#pragma once

#include <string>

#include "platform/Window.h"

namespace platform {

struct FileChoice {
  std::string path;  // proposed on the way in (may be empty), chosen on the way out (base/Text.h)
  int type = 1;      // the file type of the filter, from 1: proposed, then chosen
};

// The dialog of spec (its fileName is not used: the choice's path is proposed); false when cancelled.
bool ChooseFile(HWND owner, const DialogSpec& spec, FileChoice* choice);

}  // namespace platform
