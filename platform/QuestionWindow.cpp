// The question with several answers: the text above, a row of buttons below, the first the default one.
#include "platform/QuestionWindow.h"

#include "os/Handle.h"
#include "platform/SmallWindow.h"
#include "base/Text.h"

namespace platform {

namespace {

// Puts a question in a modal box and returns the index of the button pressed. AskChoice measures
// the text, creates a box to fit and stores a pointer to its own stack-held ChoiceState in the
// window's extra bytes. RunSmallWindow then pumps messages until ChoiceProc, which finds the state
// through that pointer, sets done.
constexpr wchar_t kChoiceClass[] = L"YslChoiceBox";
constexpr int kFirstAnswer = 100;

// The text's size in the font, wrapped at width.
SIZE TextSize(HFONT font, const std::string& text, int width) {
  os::WindowDc screen(nullptr);
  // Declared after the DC, so it ends first, while the DC still exists.
  os::ScopedSelect select(screen.Get(), font);
  RECT r{0, 0, width, 0};
  const std::wstring wide = base::TextToWide(text);
  DrawTextW(screen.Get(), wide.c_str(), static_cast<int>(wide.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  return {r.right - r.left, r.bottom - r.top};
}

struct ChoiceState {
  int answer = -1;
  bool done = false;
};

LRESULT CALLBACK ChoiceProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until AskChoice stores the pointer, so messages sent during creation must not touch the
  // state.
  auto* state = reinterpret_cast<ChoiceState*>(GetWindowLongPtrW(hwnd, 0));
  switch (msg) {
    case WM_COMMAND:
      if (state && (HIWORD(wp) == BN_CLICKED || LOWORD(wp) == kCancelId)) {
        // Id 102 gives answer 2; kCancelId lies below kFirstAnswer and gives -1.
        state->answer = LOWORD(wp) >= kFirstAnswer ? LOWORD(wp) - kFirstAnswer : -1;
        state->done = true;
      }
      return 0;
    case WM_CLOSE:
      if (state) state->done = true;
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int AskChoice(HWND owner, const char* caption, const std::string& text, std::span<const char* const> answers) {
  RegisterSmallWindowClass(kChoiceClass, ChoiceProc);
  const HFONT f = SmallWindowFont();
  constexpr int kMargin = 12, kButtonW = 96, kButtonH = 28, kGap = 8;
  const int buttonsW = static_cast<int>(answers.size()) * (kButtonW + kGap) - kGap;
  // Three answers need 3 * 104 - 8 = 304, so the width stays 320; four need 408 and widen the box.
  const int textW = buttonsW > 320 ? buttonsW : 320;
  const SIZE t = TextSize(f, text, textW);
  const int w = textW + 2 * kMargin, h = kMargin + t.cy + kMargin + kButtonH + kMargin;
  ChoiceState state;
  os::UniqueWindow box(CreateSmallWindow(owner, kChoiceClass, caption, w, h));
  if (!box) return -1;
  SetWindowLongPtrW(box.Get(), 0, reinterpret_cast<LONG_PTR>(&state));
  AddChild(box.Get(), L"STATIC", text, SS_LEFT | SS_NOPREFIX, kMargin, kMargin, textW, t.cy, -1, f);
  int x = w - kMargin - buttonsW;
  HWND first = nullptr;
  for (size_t i = 0; i < answers.size(); ++i) {
    HWND b = AddChild(box.Get(), L"BUTTON", answers[i], WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), x,
                      kMargin + t.cy + kMargin, kButtonW, kButtonH, kFirstAnswer + static_cast<int>(i), f);
    if (!first) first = b;
    x += kButtonW + kGap;
  }
  RunSmallWindow(box.Get(), owner, first, state.done);
  return state.answer;
}

}  // namespace platform
