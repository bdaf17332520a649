// A drop-down list of suggestions under an edit box, as a combo box shows its list. It is no control of the
// window's table: a pop-up list box of its own that never takes the activation, while the box keeps the
// focus and the typing. ↓ and ↑ move the selection, Enter or a click chooses, Esc closes it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/Window.h"

namespace platform {

struct Suggestion {
  std::string line;   // as the list shows it (GBK)
  std::string value;  // what the box then holds (GBK)
};

// What an edit box suggests, named in its row of the window's table (ControlSpec::suggest).
struct SuggestSource {
  // The suggestions for the box's text, best first. *more is set while work() has further ones to find.
  std::vector<Suggestion> (*suggest)(const std::string& text, bool* more);
  // A piece of that further work, a few milliseconds long, so that the window keeps answering.
  void (*work)();
  // Run once a chosen value is in the box.
  Command onChosen;
};

// Inside the platform: the hooks of the edit subclass, the window procedure and the key loop.
struct ControlState;
struct WindowState;
// An edit box's message; true when the list took it (its keys while the list is open).
bool SuggestEditMessage(const ControlState& box, UINT msg, WPARAM wp);
// A window's message: the box's changes refresh the list; moving, disabling or leaving the window close it.
void SuggestWindowMessage(WindowState& w, UINT msg, WPARAM wp, LPARAM lp);
// Esc: closes the list when it is open, and says so.
bool CloseSuggestList();

}  // namespace platform
