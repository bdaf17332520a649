// A running program with its query window, and the add window opened from it, for the scenarios.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Layouts.h"

namespace e2e {

// Fields 1..10 and the box of each, the same names in both windows.
inline const char* const kBoxes[10] = {"编辑框2", "编辑框3", "编辑框4", "编辑框5", "编辑框6",
                                "编辑框7", "编辑框8", "编辑框9", "编辑框10", "编辑框1"};
using Fields = std::vector<std::string>;  // ten values, field 1 first

struct Session {
  Install install;
  App app;
  HWND query = nullptr;
  std::map<std::string, HWND> q;

  explicit Session(const std::string& folder = "") : install(folder), app(install) {
    query = app.WaitWindow(kQueryCaption);
    if (query) q = QueryControls(query);
  }

  MessageBoxInfo Search(const std::string& name) {
    SetTextOf(q.at("编辑框11"), name);
    PostClick(q.at("按钮3"));
    return AnswerMessageBox(app, 1500);
  }
  Fields Shown() {
    Fields f;
    for (const char* box : kBoxes) f.push_back(TextOf(q.at(box)));
    return f;
  }
  MessageBoxInfo Delete() {
    PostClick(q.at("按钮2"));
    return AnswerMessageBox(app);
  }
  void WriteRecord(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(WriteFileText(install.RecordPath(name), bytes));
  }
};

// The add window, opened from the query window.
struct AddForm {
  Session& s;
  HWND window = nullptr;
  std::map<std::string, HWND> c;

  explicit AddForm(Session& session) : s(session) {
    PostClick(s.q.at("按钮4"));
    window = s.app.WaitWindow(kAddCaption);
    if (window) c = AddControls(window);
  }
  void Fill(const Fields& f) {
    for (int i = 0; i < 10; ++i) SetTextOf(c.at(kBoxes[i]), f[i]);
  }
  // Chooses a photo through the open dialog.
  void ChoosePhoto(const std::string& path) {
    PostClick(c.at("按钮2"));
    HWND dialog = s.app.WaitDialog();
    ASSERT_TRUE(dialog);
    ConfirmFileDialog(dialog, path);
    ASSERT_TRUE(s.app.WaitNoDialog());
    Sync(window);
  }
  MessageBoxInfo Create() {
    PostClick(c.at("按钮1"));
    return AnswerMessageBox(s.app);
  }
  void Close() {
    PostMessageW(window, WM_CLOSE, 0, 0);
    WaitDestroyed(window);
    Sync(s.query);
  }
};

// Within a few levels per channel: JPEG is lossy even at its best quality.
inline bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// A pixel of a control's client area on screen, once it shows the expected colour (repaints come
// when the program is idle) or after three seconds.
inline COLORREF PixelIn(HWND h, int x, int y, COLORREF expected, int tolerance = 0) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  COLORREF c = ScreenPixel(p.x, p.y);
  for (int t = 0; t < 3000 && !Near(c, expected, tolerance); t += 20) {
    Sleep(20);
    c = ScreenPixel(p.x, p.y);
  }
  return c;
}
#define EXPECT_PIXEL(h, x, y, colour) EXPECT_EQ(PixelIn(h, x, y, colour), colour)

}  // namespace e2e
