// Building a window from its table: the classes, the hidden window, its controls in passes (a control once
// its parent exists), their fonts, brushes and icons, and the stacking order of the table; then showing it,
// painted once.
#include "platform/WindowState.h"

#include <commctrl.h>

#include <cstring>
#include <cwchar>
#include <new>
#include <utility>
#include <vector>

#include "platform/PicBox.h"
#include "base/Text.h"

namespace platform {

namespace {

constexpr wchar_t kWindowClass[] = L"YslWindow";
constexpr int kFirstControlId = 1000;
const FontSpec kSong16Bold{"宋体", 16, FW_BOLD};

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

bool SameResource(const wchar_t* a, const wchar_t* b) {
  if (IS_INTRESOURCE(a) || IS_INTRESOURCE(b)) return a == b;
  return std::wcscmp(a, b) == 0;
}

// A button's icon, loaded once for the program: both windows show the same few icons, and a window opened
// again finds them ready. They live until the program ends.
HICON ButtonIcon(const wchar_t* name) {
  static std::vector<std::pair<const wchar_t*, os::UniqueIcon>> loaded;
  for (auto& [n, icon] : loaded) {
    if (SameResource(n, name)) return icon.Get();
  }
  HICON icon = static_cast<HICON>(LoadImageW(Instance(), name, IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
  if (icon) loaded.emplace_back(name, os::UniqueIcon(icon));
  return icon;
}

void RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSEXW wc{sizeof(wc)};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = Instance();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);
  RegisterPicBoxClass(Instance());
}

// Never with a null face: WindowState::Font answers that with the stock default GUI font.
HFONT MakeFont(const FontSpec& f) {
  LOGFONTW lf{};
  lf.lfHeight = -f.height;  // character height, without internal leading
  lf.lfWeight = f.weight;
  lf.lfCharSet = GB2312_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  const std::wstring face = base::TextToWide(f.face);
  wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

bool CreateControl(WindowState& w, size_t index) {
  ControlState& c = *w.controls[index];
  const ControlDef& d = *c.def;
  if (d.kind == Kind::CommonDlg) {
    c.dialogFile = (d.spec.dialog && d.spec.dialog->fileName) ? d.spec.dialog->fileName : "";
    return true;
  }

  HWND parent = w.hwnd;
  if (d.parent) {
    parent = w.FoundControl(d.parent);
    if (!parent) return false;
  }

  const ControlSpec& s = d.spec;
  // Shown from the start: the window itself is still hidden, so nothing is drawn before it is shown whole.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | (s.disabled ? WS_DISABLED : 0);
  DWORD ex = 0;
  const wchar_t* cls = L"";
  const FontSpec* font = s.font;
  COLORREF usualText = GetSysColor(COLOR_WINDOWTEXT);
  COLORREF usualBack = kButtonFace;
  Border border = s.border;
  switch (d.kind) {
    case Kind::EditBox:
      cls = L"EDIT";
      style |= WS_TABSTOP | ES_LEFT;
      if (s.multiline) {
        style |= ES_MULTILINE | ES_AUTOVSCROLL | (s.wantReturn ? ES_WANTRETURN : 0) | (s.vscroll ? WS_VSCROLL : 0);
      } else {
        style |= ES_AUTOHSCROLL;
      }
      if (border == Border::Default) border = Border::Sunken;
      if (!font) font = &kSong16Bold;
      usualText = RGB(0, 0, 0);
      usualBack = RGB(255, 255, 255);
      break;
    case Kind::Label:
      cls = L"STATIC";
      style |= SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX;
      if (border == Border::Default) border = Border::Sunken;
      if (!font) font = &kSong16Bold;
      usualText = RGB(0, 0, 0);
      break;
    case Kind::Button:
      cls = L"BUTTON";
      style |= WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER;
      if (border == Border::Default) border = Border::None;
      if (!font) font = &kDefaultGuiFont;
      break;
    case Kind::GroupBox:
      cls = L"BUTTON";
      style |= BS_GROUPBOX | WS_CLIPCHILDREN;
      ex |= WS_EX_CONTROLPARENT;
      if (border == Border::Default) border = Border::None;
      if (!font) font = &kDefaultGuiFont;
      usualText = RGB(0, 0, 0);
      break;
    case Kind::PicBox:
      cls = kPicBoxClass;
      if (border == Border::Default) border = Border::None;
      break;
    case Kind::CommonDlg:
      break;
  }
  if (border == Border::Sunken) ex |= WS_EX_CLIENTEDGE;
  if (border == Border::Plain) style |= WS_BORDER;

  const std::wstring caption = base::TextToWide(d.caption ? d.caption : "");
  c.hwnd = CreateWindowExW(ex, cls, caption.c_str(), style, d.x, d.y, d.width, d.height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index)), Instance(),
                           nullptr);
  if (!c.hwnd) return false;

  c.text = s.textColor == kKindColor ? usualText : s.textColor;
  c.back = s.backColor == kKindColor ? usualBack : s.backColor;
  if (c.back != kButtonFace) c.brush = w.Brush(c.back);

  if (font) {
    HGDIOBJ f = w.Font(*font);
    SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
  }
  if (d.kind == Kind::EditBox) {
    SendMessageW(c.hwnd, EM_SETLIMITTEXT, static_cast<WPARAM>(s.limit), 0);
    if (s.suggest) {
      c.suggest.reset(new (std::nothrow) SuggestList(w, c));
      if (!c.suggest) return false;
    }
    SubclassEdit(c);
  }
  if (d.kind == Kind::GroupBox) SubclassGroupBox(c.hwnd);
  if (d.kind == Kind::Button && s.icon) {
    if (HICON icon = ButtonIcon(s.icon)) SendMessageW(c.hwnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  }
  return true;
}

constexpr UINT_PTR kFirstEraseSubclassId = 1;

// A control's client area in the window's client coordinates, with the background its first paint fills it
// with.
struct ControlBackground {
  RECT area;
  HBRUSH brush;
};

HBRUSH EditBackground(HWND edit) {
  HDC scratch = CreateCompatibleDC(nullptr);  // the answer sets colours on the DC it is given
  if (!scratch) return nullptr;
  // A disabled edit box asks as a static control does (the system's and PaintDisabledEdit).
  const UINT question = IsWindowEnabled(edit) ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
  const LRESULT answer =
      SendMessageW(GetParent(edit), question, reinterpret_cast<WPARAM>(scratch), reinterpret_cast<LPARAM>(edit));
  DeleteDC(scratch);
  return reinterpret_cast<HBRUSH>(answer);
}

// The backgrounds of the edit boxes and picture boxes, which differ from the window's: the other controls
// paint on the window's background.
std::vector<ControlBackground> ControlBackgrounds(const WindowState& w) {
  std::vector<ControlBackground> out;
  for (const auto& c : w.controls) {
    if (!c->hwnd) continue;
    ControlBackground b{{}, nullptr};
    if (c->def->kind == Kind::EditBox) b.brush = EditBackground(c->hwnd);
    if (c->def->kind == Kind::PicBox) b.brush = GetSysColorBrush(COLOR_BTNFACE);  // empty until a contact shows
    if (!b.brush) continue;
    GetClientRect(c->hwnd, &b.area);
    MapWindowPoints(c->hwnd, w.hwnd, reinterpret_cast<POINT*>(&b.area), 2);
    out.push_back(b);
  }
  return out;
}

// The window's first erase, under its controls too: the window's background, then each control's own, so
// that whatever reaches the screen before a control has painted is the colour it will paint. The brushes are
// asked for beforehand: drawing that goes on for long on one DC is put out while it goes on.
LRESULT CALLBACK FirstEraseProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data) {
  if (msg != WM_ERASEBKGND) return DefSubclassProc(hwnd, msg, wp, lp);
  RemoveWindowSubclass(hwnd, FirstEraseProc, id);
  const LRESULT erased = DefSubclassProc(hwnd, msg, wp, lp);
  for (const ControlBackground& b : *reinterpret_cast<const std::vector<ControlBackground>*>(data)) {
    FillRect(reinterpret_cast<HDC>(wp), &b.area, b.brush);
  }
  return erased;
}

// Under Wine, a thread that has just found its queue empty counts as idle: for 50 ms its windows reach the
// screen only when it is idle again, instead of at every EndPaint and ReleaseDC. A look at the queue that finds
// nothing makes it so, and puts out what has been painted until then.
void GoIdle() {
  MSG msg;
  PeekMessageW(&msg, nullptr, WM_NULL, WM_NULL, PM_NOREMOVE);
}

}  // namespace

void ShowBuiltWindow(WindowState& w) {
  const HWND hwnd = w.hwnd;
  // Under Wine a window reaches the screen piece by piece while it paints: a thread that is not idle puts its
  // window out at each EndPaint and ReleaseDC, whatever has been drawn by then. Shown as the system shows it,
  // the window went out unpainted (black) and then each control over it: every pixel twice. So:
  // - no focus until the window's first erase is done: the caret it brings put the window out before
  //   anything was drawn;
  // - the window's first erase reaches under its controls (no WS_CLIPCHILDREN for it) and fills each one
  //   with the background it will paint itself;
  // - the controls paint one by one, each from an idle start, so that each reaches the screen once, whole.
  const std::vector<ControlBackground> backgrounds = ControlBackgrounds(w);
  const LONG clipChildren = GetWindowLongW(hwnd, GWL_STYLE) & WS_CLIPCHILDREN;
  const bool subclassed =
      SetWindowSubclass(hwnd, FirstEraseProc, kFirstEraseSubclassId, reinterpret_cast<DWORD_PTR>(&backgrounds));
  if (subclassed) SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) & ~WS_CLIPCHILDREN);
  w.showing = true;
  GoIdle();
  ShowWindow(hwnd, SW_SHOWNORMAL);
  if (!IsWindow(hwnd)) return;
  w.showing = false;
  // The focus now, its caret hidden until the controls are painted: a caret drawn while the first erase has
  // not reached the screen yet put the window out black (one start in ten, on a busy machine).
  HWND caret = nullptr;
  if (GetActiveWindow() == hwnd && FocusOnActivation(w) && HideCaret(GetFocus())) caret = GetFocus();
  for (const auto& c : w.controls) {
    if (!c->hwnd) continue;
    GoIdle();
    UpdateWindow(c->hwnd);
    if (!IsWindow(hwnd)) return;
  }
  GoIdle();
  UpdateWindow(hwnd);
  if (!IsWindow(hwnd)) return;
  if (caret && GetFocus() == caret) ShowCaret(caret);
  if (subclassed) {
    RemoveWindowSubclass(hwnd, FirstEraseProc, kFirstEraseSubclassId);  // if the erase never came
    SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) | clipChildren);
  }
}

WindowState* BuildWindow(const WindowDef& def, std::shared_ptr<WindowContext> context) {
  RegisterClasses();
  auto* w = new (std::nothrow) WindowState(def, std::move(context));
  if (!w) return nullptr;
  w->controls.reserve(def.controls.size());
  for (const ControlDef& d : def.controls) {
    auto c = std::make_unique<ControlState>();
    c->def = &d;
    w->controls.push_back(std::move(c));
  }

  const int left = (GetSystemMetrics(SM_CXSCREEN) - def.width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - def.height) / 2;
  const std::wstring caption = base::TextToWide(def.caption);
  WindowLoops::Get().building = w;
  // The extended style, not DragAcceptFiles: shell32 is loaded only when a drop first comes.
  const DWORD accept = def.onDropFiles ? WS_EX_ACCEPTFILES : 0;
  HWND hwnd = CreateWindowExW(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT | accept, kWindowClass, caption.c_str(),
                              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, left, top, def.width,
                              def.height, nullptr, nullptr, Instance(), w);
  WindowLoops::Get().building = nullptr;
  if (!hwnd) {
    delete w;
    return nullptr;
  }
  if (def.icon) {
    // The class has no icon: the window's own, big and small, from the program's icon group.
    HICON big = static_cast<HICON>(LoadImageW(Instance(), def.icon, IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                              GetSystemMetrics(SM_CYICON), LR_SHARED));
    HICON small = static_cast<HICON>(LoadImageW(Instance(), def.icon, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  }
  if (!def.menu.empty()) {
    HMENU system = GetSystemMenu(hwnd, FALSE);
    // The fixed window keeps a grayed 最大化(&X) there, whose access key would take an own item's X: a key
    // two items share only moves the highlight (Alt+Space, X would not choose it).
    DeleteMenu(system, SC_MAXIMIZE, MF_BYCOMMAND);
    AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
    for (size_t i = 0; i < def.menu.size(); ++i) {
      AppendMenuW(system, MF_STRING, MenuCommandOf(i), base::TextToWide(def.menu[i].caption).c_str());
    }
  }
  // A control inside a group box needs the group box first, though the group box may come later in the
  // table (the table is the stacking order). So: build in passes, each control once its parent exists. A new
  // child goes below its siblings, and the controls of one parent are all built in one pass, in table order:
  // that is the stacking order of the table, with no further call.
  std::vector<bool> built(w->controls.size(), false);
  for (size_t unbuilt = w->controls.size(); unbuilt > 0;) {
    size_t progress = 0;
    for (size_t i = 0; i < w->controls.size(); ++i) {
      if (built[i]) continue;
      const char* parent = w->controls[i]->def->parent;
      if (parent && !w->FoundControl(parent)) continue;
      if (!CreateControl(*w, i)) {
        DestroyWindow(hwnd);  // WM_NCDESTROY frees the object
        return nullptr;
      }
      built[i] = true;
      ++progress;
    }
    if (progress == 0) {  // a parent that names no group box of the table
      DestroyWindow(hwnd);
      return nullptr;
    }
    unbuilt -= progress;
  }
  return w;
}

HGDIOBJ WindowState::Font(const FontSpec& spec) {
  if (!spec.face) return GetStockObject(DEFAULT_GUI_FONT);
  for (auto& [s, font] : fonts) {
    if (s->height == spec.height && s->weight == spec.weight && std::strcmp(s->face, spec.face) == 0)
      return font.Get();
  }
  fonts.emplace_back(&spec, os::UniqueGdi(MakeFont(spec)));
  return fonts.back().second ? fonts.back().second.Get() : GetStockObject(DEFAULT_GUI_FONT);
}

HBRUSH WindowState::Brush(COLORREF colour) {
  for (auto& [c, brush] : brushes) {
    if (c == colour) return static_cast<HBRUSH>(brush.Get());
  }
  brushes.emplace_back(colour, os::UniqueGdi(CreateSolidBrush(colour)));
  return static_cast<HBRUSH>(brushes.back().second.Get());
}

}  // namespace platform
