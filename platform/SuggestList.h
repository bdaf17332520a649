// A drop-down list of suggestions under an edit box, as a combo box shows its list. It is no control of the
// window's table: a pop-up list box of its own that never takes the activation, while the box keeps the
// focus and the typing. It holds every suggestion, eight lines high, and scrolls through the rest. ↓ and ↑
// move the selection (PgDn and PgUp by a page), Enter or a click chooses, Esc closes it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "os/Handle.h"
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
  // Run when the box is made and when it goes: the source may find its suggestions in the meantime.
  void (*start)() noexcept = nullptr;
  void (*stop)() noexcept = nullptr;
};

struct ControlState;
struct WindowState;

// Inside the platform: the list of one edit box. The box's entry in its loaded window (ControlState) owns it,
// made with the box; its pop-up is made when the box first suggests something and goes with the box.
class SuggestList {
 public:
  SuggestList(WindowState& window, const ControlState& box);
  ~SuggestList();
  SuggestList(const SuggestList&) = delete;
  SuggestList& operator=(const SuggestList&) = delete;

  // The edit box's message; true when the list took it (its keys while the list is open).
  bool EditMessage(UINT msg, WPARAM wp) noexcept;
  // The box's text changed: the list shows the suggestions for it.
  void TextChanged() noexcept;
  // Hidden, with its work stopped; true when it was open.
  bool Close() noexcept;

 private:
  static LRESULT CALLBACK ListProc(HWND popup, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
  template <typename F>
  auto Guarded(F f, decltype(f()) failed) noexcept;
  bool IsOpen() const;
  int Selected() const;
  const SuggestSource& Source() const;
  void Choose(int index);
  void Place();
  void Show(std::vector<Suggestion> items);
  void Ask();
  bool MakePopup();
  void Refresh();
  bool HandleEditMessage(UINT msg, WPARAM wp);

  WindowState& window_;
  const ControlState& box_;
  os::UniqueWindow popup_;  // also while hidden: it keeps the timer of the further work
  // The list box's own procedure, under the subclass: the lines are added through it (see Show).
  WNDPROC listBoxProc_ = nullptr;
  std::vector<Suggestion> items_;
  bool choosing_ = false;   // the box's text is being set to the chosen value
  bool pressed_ = false;    // the mouse went down on a line
  bool ateReturn_ = false;  // the Enter key that chose: its character is not the box's
  bool working_ = false;    // the timer of the further work runs
};

// A window's message: a box's changes refresh its list; moving, disabling or leaving the window close them.
void SuggestWindowMessage(WindowState& w, UINT msg, WPARAM wp, LPARAM lp);
// Esc: closes the window's open list, and says whether there was one.
bool CloseSuggestList(WindowState& w);

}  // namespace platform
