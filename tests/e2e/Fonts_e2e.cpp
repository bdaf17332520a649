// The query window's boxes draw every character a phone's names hold, through the system's font fallback:
// each one shows ink, and not the box the font draws for a character it lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Session.h"

namespace e2e {
namespace {

struct Sample {
  const char* what;
  const wchar_t* text;
  bool beyondBmp;  // a surrogate pair
};
const Sample kSamples[] = {
    {"U+4DAE (CJK extension A)", L"\u4DAE", false},
    {"U+2000B (CJK extension B)", L"\U0002000B", true},
    {"U+2764 U+FE0F (heart, emoji style)", L"\u2764\uFE0F", false},
    {"U+1F3B8 (guitar)", L"\U0001F3B8", true},
    {"U+AE40 (Hangul)", L"\uAE40", false},
    {"U+BBFC (Hangul)", L"\uBBFC", false},
    {"U+C900 (Hangul)", L"\uC900", false},
    {"U+0100 (A macron)", L"\u0100", false},
    {"U+00DF (sharp s)", L"\u00DF", false},
};
// What a font draws for a character no font has: one unassigned in the BMP, one beyond it (a pair).
const wchar_t* const kMissing[] = {L"\u0378", L"\U0010FFFD"};

// The boxes where a name shows, each with the font the window gives it, and the search box's label.
// Wine 8 draws an edit box that takes input through Uniscribe, which falls back to another font for a
// script; it draws a static control and a disabled edit box through GDI, which links fonts but looks a
// character up one UTF-16 unit at a time: a surrogate pair draws as two missing glyphs there, whatever the
// fonts (Wine bug 53929). Windows draws them in both.
struct Box {
  const char* name;
  const char* what;
  bool uniscribe;
};
const Box kBoxes[] = {
    {"编辑框11", "search box", true},
    {"标签10", "label of the search box", false},
    {"编辑框2", "name box (disabled)", false},
    {"编辑框1", "other box (disabled, several lines)", false},
};

// The client area's pixels once painted. A blinking caret is left out: pixels that differ between two
// captures half a blink apart take the corner's colour.
std::vector<unsigned> Shown(HWND box, const std::wstring& text) {
  SetWideTextOf(box, text);
  Pixels p = CaptureClientSettled(box);
  GUITHREADINFO gui{sizeof(gui)};
  if (GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &gui) && gui.hwndFocus == box) {
    Sleep(GetCaretBlinkTime() + 60);
    const Pixels again = CaptureClient(box);
    if (again.rgb.size() == p.rgb.size() && !p.rgb.empty()) {
      for (size_t i = 0; i < p.rgb.size(); ++i) {
        if (p.rgb[i] != again.rgb[i]) p.rgb[i] = p.rgb[0];
      }
    }
  }
  return p.rgb;
}

TEST(Fonts, EveryCharacterOfAPhonesNamesDrawsInTheQueryWindowsBoxes) {
  Session s;
  ASSERT_NE(s.query, nullptr);
  std::string wrong;
  for (const Box& b : kBoxes) {
    HWND box = s.q.at(b.name);
    const std::vector<unsigned> blank = Shown(box, L"");
    std::vector<std::vector<unsigned>> missing;
    for (const wchar_t* m : kMissing) missing.push_back(Shown(box, m));
    ASSERT_NE(missing[0], blank) << b.what << ": the missing-glyph box should show";
    for (const Sample& sample : kSamples) {
      if (sample.beyondBmp && !b.uniscribe) continue;
      const std::vector<unsigned> px = Shown(box, sample.text);
      if (px == blank) {
        wrong += std::string(b.what) + ": " + sample.what + " draws nothing\n";
      } else if (px == missing[0] || px == missing[1]) {
        wrong += std::string(b.what) + ": " + sample.what + " draws as a missing glyph\n";
      }
    }
    // The emoji selector draws nothing of its own: the heart alone draws the same. Uniscribe under Wine
    // draws it in the fallback font of surrogate pairs, where Hanazono shows it as a "VS16" box.
    if (!b.uniscribe) {
      EXPECT_EQ(Shown(box, L"\u2764\uFE0F"), Shown(box, L"\u2764")) << b.what;
    }
  }
  EXPECT_EQ(wrong, "");

  // For the eye: names of a phone in the boxes.
  SetWideTextOf(s.q.at("编辑框11"), L"\x5218\u4DAE");                       // 刘䶮
  SetWideTextOf(s.q.at("标签10"), L"\U0002000B\x4E00 \uAE40\uBBFC\uC900");   // 𠀋一 김민준
  SetWideTextOf(s.q.at("编辑框2"), L"\x5988\x5988\u2764\uFE0F");             // 妈妈❤️
  SetWideTextOf(s.q.at("编辑框1"),
                L"\x5218\u4DAE  \U0002000B\x4E00  \x5988\x5988\u2764\uFE0F  Tom \U0001F3B8\r\n"
                L"\uAE40\uBBFC\uC900  KMS Au\u00DFenstelle  \u0100\x5C0F");  // 刘䶮 𠀋一 妈妈❤️ Tom 🎸 / 김민준 …
  ASSERT_TRUE(Painted(s.query));
  CaptureClientSettled(s.query);
  SaveScreenshot("fonts-query-window");
  // The search box draws beyond the BMP too.
  for (const auto& [shot, name] : {std::pair{"fonts-search-box-1", L"\U0002000B\x4E00 \u2764\uFE0F"},
                                   std::pair{"fonts-search-box-2", L"Tom \U0001F3B8"}}) {
    SetWideTextOf(s.q.at("编辑框11"), name);
    CaptureClientSettled(s.q.at("编辑框11"));
    SaveScreenshot(shot);
  }
}

}  // namespace
}  // namespace e2e
