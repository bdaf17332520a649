// The query window's small commands: the about box, the author page, the add window.
#include <windows.h>
#include <shellapi.h>

#include <cstring>

#include "add/AddWindow.h"
#include "os/Library.h"
#include "platform/MessageBox.h"
#include "query/QueryWindow.h"

namespace query {

const char* const kAboutText = "雁书录 V1.0 由雁书录项目组编写\r\n\r\nyanshulu.example";
const char* const kAuthorPageAddress = "https://yanshulu.example/";

void ShowAbout(platform::Window&) { platform::ShowCommandMessage(kAboutText, "关于"); }

namespace {
// The first top-level window whose title is exactly "Microsoft Internet Explorer".
BOOL CALLBACK FindBrowser(HWND hwnd, LPARAM found) {
  static const char kTitle[] = "Microsoft Internet Explorer";
  char title[sizeof(kTitle) + 1] = {};
  if (GetWindowTextA(hwnd, title, sizeof(title)) == static_cast<int>(sizeof(kTitle) - 1) &&
      std::strcmp(title, kTitle) == 0) {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

void OpenAuthorPage(platform::Window&) {
  HWND owner = nullptr;
  EnumWindows(FindBrowser, reinterpret_cast<LPARAM>(&owner));
  // shell32 is loaded on this first use, not at start-up.
  using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
  static const auto shellExecute = os::SystemFunctionAs<ShellExecuteFunction>("shell32.dll", "ShellExecuteA");
  if (shellExecute) shellExecute(owner, "open", kAuthorPageAddress, nullptr, nullptr, SW_SHOWNORMAL);
}

void OpenAddWindow(platform::Window&) { platform::LoadWindow(add::kAddWindow, nullptr, true); }

}  // namespace query
