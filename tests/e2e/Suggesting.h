// The search box's suggestions, typed for real, for the scenarios.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Session.h"

namespace e2e {

// The program's suggestion list: a visible top-level list box of its process.
inline HWND FindList(const App& app) { return app.FindWindowOfClass(L"ListBox"); }

inline std::vector<std::wstring> WideLinesOf(HWND list) {
  std::vector<std::wstring> lines;
  DWORD_PTR count = 0;
  if (!list || !SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &count)) return lines;
  for (DWORD_PTR i = 0; i < count && i < 64; ++i) {
    DWORD_PTR n = 0;
    SendMessageTimeoutW(list, LB_GETTEXTLEN, i, 0, SMTO_ABORTIFHUNG, 2000, &n);
    std::wstring text(n + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 2000, &got);
    text.resize(got == static_cast<DWORD_PTR>(LB_ERR) ? 0 : got);
    lines.push_back(text);
  }
  return lines;
}

// A list box message's answer across processes; LB_ERR when it gives none.
inline LRESULT AskList(HWND list, UINT msg, WPARAM wp = 0) {
  DWORD_PTR answer = static_cast<DWORD_PTR>(LB_ERR);
  if (!list || !SendMessageTimeoutW(list, msg, wp, 0, SMTO_ABORTIFHUNG, 2000, &answer)) return LB_ERR;
  return static_cast<LRESULT>(answer);
}

// The lines in GBK.
inline std::vector<std::string> LinesOf(HWND list) {
  std::vector<std::string> lines;
  for (const std::wstring& text : WideLinesOf(list)) {
    std::string gbk(text.size() * 2, '\0');
    gbk.resize(WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), gbk.data(),
                                   static_cast<int>(gbk.size()), nullptr, nullptr));
    lines.push_back(gbk);
  }
  return lines;
}

struct Suggesting : Session {
  using Session::Session;
  HWND box() { return q.at("编辑框11"); }
  // The program's control with the keyboard focus.
  HWND Focus() {
    GUITHREADINFO gui{sizeof gui};
    GetGUIThreadInfo(GetWindowThreadProcessId(query, nullptr), &gui);
    return gui.hwndFocus;
  }
  // The window active and the box with the focus, as after the start: a click into the box. Each click lands
  // beside the last one: two on one point within the double-click time are a double click, which selects in
  // the box but gives it no focus (a test is back at the box well within that time).
  int clicks = 0;
  void FocusBox() {
    WaitEnabled(query);
    RECT r;
    GetWindowRect(box(), &r);
    XClick(r.left + 8 + 8 * (clicks++ % 2), (r.top + r.bottom) / 2);
    EXPECT_TRUE(Eventually([&] { return Focus() == box() && GetForegroundWindow() == query; }))
        << "the box has the focus";
    Sync(query);
  }
  // The list once it shows these lines (or whatever it shows after the timeout).
  std::vector<std::string> WaitLines(const std::vector<std::string>& lines, int timeoutMs = 5000) {
    std::vector<std::string> now;
    Eventually([&] { return (now = LinesOf(FindList(app))) == lines; }, timeoutMs);
    return now;
  }
  bool WaitNoList(int timeoutMs = 5000) {
    return Eventually([&] { return FindList(app) == nullptr; }, timeoutMs);
  }
  // Presses each key for real, once, and waits until the box shows it: a letter, or BackSpace on a box that
  // holds text. The box answers only once the program has handled the key and its list.
  bool Press(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      const std::string before = TextOf(box());
      const std::string after = key == "BackSpace" ? before.substr(0, before.empty() ? 0 : before.size() - 1)
                                                   : before + key;
      if (!XKey(key) || !Eventually([&] { return TextOf(box()) == after; }, 10000)) return false;
    }
    return true;
  }
  // Empties the box for real: End, then Backspace for each byte (a Chinese character takes two: the ones
  // too many find the box empty and do nothing).
  void ClearBox() {
    std::string keys = "End";
    for (size_t n = TextOf(box()).size(); n > 0; --n) keys += " BackSpace";
    ASSERT_TRUE(XKey(keys));
    ASSERT_TRUE(Eventually([&] { return TextOf(box()).empty(); }));
  }
};

}  // namespace e2e
