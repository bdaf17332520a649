// The common dialog control: the system's open or save dialog, with the file-name property it keeps.
#include "platform/WindowState.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "base/Text.h"
#include "platform/FileDialog.h"
#include "os/Library.h"

namespace platform {

namespace {

// "a|b|c" becomes the system's list of description and pattern pairs: "||" is appended unless the
// text already ends with it, and every '|' then separates two strings.
std::string DialogFilter(const char* filter) {
  if (!filter || !*filter) return {};
  std::string f = filter;
  if (f.size() < 2 || f.compare(f.size() - 2, 2, "||") != 0) f += "||";
  std::replace(f.begin(), f.end(), '|', '\0');
  return f;
}

}  // namespace

bool ChooseFile(HWND owner, const DialogSpec& d, FileChoice* choice) {
  // Unicode, so that a path with characters GBK lacks is chosen as it is (base/Text.h).
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring proposed = base::TextToWide(choice->path);
  std::copy_n(proposed.begin(), std::min(proposed.size(), file.size() - 1), file.begin());
  const std::wstring filter = base::TextToWide(DialogFilter(d.filter));  // the NULs convert as they are

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = choice->type > 0 ? static_cast<DWORD>(choice->type) : 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  // The definitions write the default extension as ".txt"; the system wants it without the dot and puts the
  // dot in itself (OPENFILENAME, lpstrDefExt: the string should not contain a period).
  const char* ext = d.defaultExt;
  if (ext && *ext == '.') ++ext;
  const std::wstring wideExt = base::TextToWide(ext ? ext : "");
  ofn.lpstrDefExt = wideExt.empty() ? nullptr : wideExt.c_str();
  const std::wstring title = base::TextToWide(d.title ? d.title : "");
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.Flags = d.flags;
  // comdlg32 is loaded when a dialog is first opened, not at start-up.
  using DialogFunction = BOOL(WINAPI*)(LPOPENFILENAMEW);
  static const auto getSaveFileName = os::SystemFunctionAs<DialogFunction>("comdlg32.dll", "GetSaveFileNameW");
  static const auto getOpenFileName = os::SystemFunctionAs<DialogFunction>("comdlg32.dll", "GetOpenFileNameW");
  const DialogFunction show = d.kind == DialogKind::Save ? getSaveFileName : getOpenFileName;
  if (!show || !show(&ofn)) return false;
  choice->path = base::WideToText(file.data());
  choice->type = static_cast<int>(ofn.nFilterIndex);
  return true;
}

bool Window::OpenDialog(std::string_view name) {
  WindowState& w = StateOf(*this);
  const int i = w.IndexOf(name);
  if (i < 0 || !w.controls[i]->def->spec.dialog) return false;
  ControlState& c = *w.controls[i];
  FileChoice choice{c.dialogFile, 1};
  if (!ChooseFile(w.hwnd, *c.def->spec.dialog, &choice)) return false;
  c.dialogFile = choice.path;
  return true;
}

}  // namespace platform
