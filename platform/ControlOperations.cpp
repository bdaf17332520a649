// The control operations of a window: controls found by the names of its table, their texts in GBK (the
// code page named at this one place), the pictures of picture boxes, the file names of common dialogs.
#include "platform/WindowState.h"

#include <algorithm>
#include <cassert>

#include "platform/PicBox.h"
#include "base/Text.h"

namespace platform {

// Names are compared exactly, in table order, so the first match wins; -1 means none. IndexOf, and
// through it Control and the text and picture operations, adds an assertion, while FoundControl
// tolerates a missing name.
int WindowState::Find(std::string_view name) const {
  for (size_t i = 0; i < controls.size(); ++i) {
    if (name == controls[i]->def->name) return static_cast<int>(i);
  }
  return -1;
}

int WindowState::IndexOf(std::string_view name) const {
  const int i = Find(name);
  // With NDEBUG the assertion is compiled out and -1 reaches the callers, so each must still test
  // the index before using it.
  assert(i >= 0 && "the window's table holds no control of that name");
  return i;
}

HWND WindowState::FoundControl(std::string_view name) const {
  const int i = Find(name);
  return i < 0 ? nullptr : controls[i]->hwnd;
}

// The pointer is borrowed: `controls` keeps ownership of the state.
ControlState* WindowState::ControlFor(HWND control) {
  for (auto& c : controls) {
    if (c->hwnd == control) return c.get();
  }
  return nullptr;
}

std::wstring WideText(HWND control) {
  const int n = GetWindowTextLengthW(control);
  if (n <= 0) return {};
  // One more than the length, for the terminating NUL: 5 characters need a buffer of 6, and the
  // resize below cuts it back to the 5 copied.
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(control, text.data(), n + 1);
  // The reported length may exceed the real one, so the count actually copied decides.
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

HWND Window::Handle() const { return StateOf(*this).hwnd; }

HWND Window::Control(std::string_view name) const {
  const WindowState& w = StateOf(*this);
  const int i = w.IndexOf(name);
  return i < 0 ? nullptr : w.controls[i]->hwnd;
}

std::string Window::Text(std::string_view name) const {
  HWND h = Control(name);
  if (!h) return {};
  const std::wstring text = WideText(h);
  if (text.empty()) return {};
  return base::WideToText(text);
}

void Window::SetText(std::string_view name, const std::string& text) {
  if (HWND h = Control(name)) SetWindowTextW(h, base::TextToWide(text).c_str());
}

void Window::AppendText(std::string_view name, const std::string& text) {
  HWND h = Control(name);
  if (!h) return;
  const int end = GetWindowTextLengthW(h);
  // An empty selection at the end makes EM_REPLACESEL insert there instead of overwriting text;
  // its FALSE keeps the insertion out of the undo buffer.
  SendMessageW(h, EM_SETSEL, end, end);
  SendMessageW(h, EM_SCROLLCARET, 0, 0);
  SendMessageW(h, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(base::TextToWide(text).c_str()));
}

const base::Bytes& Window::Picture(std::string_view name) const {
  // Static, so that the reference returned for a missing control stays valid.
  static const base::Bytes none;
  HWND h = Control(name);
  return h ? PicBoxBytes(h) : none;
}

void Window::SetPicture(std::string_view name, base::Bytes bytes) {
  if (HWND h = Control(name)) SetPicBoxBytes(h, std::move(bytes));
}

WindowContext* Window::Context() const { return StateOf(*this).context.get(); }

// The reference is to the control's own state, so a later successful OpenDialog changes the string
// behind it.
const std::string& Window::DialogFileName(std::string_view name) const {
  static const std::string none;
  const WindowState& w = StateOf(*this);
  const int i = w.IndexOf(name);
  return i < 0 ? none : w.controls[i]->dialogFile;
}

}  // namespace platform
