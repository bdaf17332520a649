// The window loader, the one window procedure, the modal and main loops, and the control operations.
#include "platform/Window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/Handle.h"
#include "platform/PicBox.h"
#include "platform/Text.h"

namespace platform {

// The run-time side of one table row. Each state is allocated on its own, so its address stays
// fixed and can be stored as a property on an edit box. It is freed with the Window, which happens
// after the child windows are gone.
struct Window::ControlState {
  const ControlDef* def = nullptr;
  HWND hwnd = nullptr;
  HBRUSH brush = nullptr;  // owned by the window's brushes
  UniqueIcon icon;
  // Starts as the name given in the definition and is replaced each time the user confirms the
  // dialog.
  std::string dialogFile;  // the file-name property of a common dialog
  // Both colours are already resolved to real RGB values when the control is made, so a later
  // change of the system colours does not reach them.
  COLORREF text = 0;
  COLORREF back = 0;
};

namespace {

constexpr wchar_t kWindowClass[] = L"YslWindow";
constexpr wchar_t kGroupSubclassProp[] = L"YslGroupBoxProc";
constexpr wchar_t kEditSubclassProp[] = L"YslEditProc";
constexpr wchar_t kControlStateProp[] = L"YslControl";
// A control's id is this plus its row in the table, so row 3 gets 1003. Notifications are matched
// by window handle, not by this id.
constexpr int kFirstControlId = 1000;
const FontSpec kSong16Bold{"宋体", 16, FW_BOLD};

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// The placeholder for the kind's usual colour is replaced first, so a usual colour that is itself
// the button-face marker is still turned into the system colour.
COLORREF Resolve(COLORREF c, COLORREF usual) {
  if (c == kKindColor) c = usual;
  return c == kButtonFace ? GetSysColor(COLOR_BTNFACE) : c;
}

}  // namespace

// The shell's state: the open windows, the main-loop flag and the window the modal loop waits for.
struct Shell {
  static Shell& Get() {
    static Shell shell;
    return shell;
  }

  // A window enters at WM_NCCREATE and leaves in Destroyed, just before its object is deleted, so
  // the pointers here can be followed.
  std::vector<Window*> open;
  // Until this is set, closing the last window posts no WM_QUIT. A modal window can therefore come
  // and go before the main loop without ending that loop in advance.
  bool mainLoopEntered = false;
  HWND modalWaitsFor = nullptr;
  // Set by Destroyed when the awaited window is gone, and read by RunModalLoop after each message.
  bool modalEnded = false;

  // Gives null before WM_NCCREATE has stored the object and after WM_NCDESTROY has cleared it. For
  // a window of another class the user data may be anything, so check the result with IsOpen
  // before following it.
  static Window* FromHandle(HWND hwnd) {
    return reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }

  // Compares addresses only and never follows the pointer, so it can be asked about a value that
  // may not be a Window at all.
  bool IsOpen(const Window* w) const { return std::find(open.begin(), open.end(), w) != open.end(); }

  static void RegisterClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour used as a class brush is passed as its index plus one, since a plain zero
    // would mean no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
    RegisterPicBoxClass(Instance());
  }

  static HFONT MakeFont(const FontSpec& f) {
    if (!f.face) return nullptr;
    LOGFONTW lf{};
    lf.lfHeight = -f.height;  // character height, without internal leading
    lf.lfWeight = f.weight;
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    const std::wstring face = GbkToWide(f.face);
    // At most 31 characters are copied into the 32 of the field. The structure was zeroed, so a
    // longer name is still terminated.
    wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
  }

  // Makes the window of one table row and returns false if that fails. The kind supplies the
  // class, the styles and the defaults for border, font and colours, and the row's own settings
  // override them. A parent named in the row must already have its window, which Build sees to.
  static bool CreateControl(Window& w, size_t index) {
    Window::ControlState& c = *w.controls_[index];
    const ControlDef& d = *c.def;
    if (d.kind == Kind::CommonDlg) {
      // A common dialog has no window until it is opened, so its handle stays null and only the
      // file name is prepared.
      c.dialogFile = (d.spec.dialog && d.spec.dialog->fileName) ? d.spec.dialog->fileName : "";
      return true;
    }

    HWND parent = w.hwnd_;
    if (d.parent) {
      parent = w.Control(d.parent);
      if (!parent) return false;
    }

    const ControlSpec& s = d.spec;
    // WS_VISIBLE is left out on purpose: the controls stay hidden until ShowControls, when all are
    // built and stacked.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (s.disabled ? WS_DISABLED : 0);
    DWORD ex = 0;
    const wchar_t* cls = L"";
    const FontSpec* font = s.font;
    COLORREF usualText = GetSysColor(COLOR_WINDOWTEXT);
    COLORREF usualBack = GetSysColor(COLOR_BTNFACE);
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

    const std::wstring caption = GbkToWide(d.caption ? d.caption : "");
    c.hwnd = CreateWindowExW(ex, cls, caption.c_str(), style, d.x, d.y, d.width, d.height, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index)), Instance(),
                             nullptr);
    if (!c.hwnd) return false;

    c.text = Resolve(s.textColor, usualText);
    c.back = Resolve(s.backColor, usualBack);
    c.brush = w.Brush(c.back);

    if (font) {
      HGDIOBJ f = w.Font(*font);
      // The control only borrows the font. The window's cache owns it and must outlive the
      // control, as it must for the brush.
      SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    }
    if (d.kind == Kind::EditBox) {
      // EditProc finds the control's colours and border through this property. It is set before
      // the procedure is replaced, so the state is there from the first message EditProc handles.
      SetPropW(c.hwnd, kControlStateProp, reinterpret_cast<HANDLE>(&c));
      SendMessageW(c.hwnd, EM_SETLIMITTEXT, static_cast<WPARAM>(s.limit), 0);
      const auto old = SetWindowLongPtrW(c.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc));
      SetPropW(c.hwnd, kEditSubclassProp, reinterpret_cast<HANDLE>(old));
    }
    if (d.kind == Kind::GroupBox) {
      // Controls inside a group box are its children: their notifications go to the window.
      const auto old = SetWindowLongPtrW(c.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GroupBoxProc));
      SetPropW(c.hwnd, kGroupSubclassProp, reinterpret_cast<HANDLE>(old));
    }
    if (d.kind == Kind::Button && s.icon) {
      // Loaded without LR_SHARED, so this copy belongs to the control's state, and the button
      // merely shows it. The window icons in Build are shared and are not freed by the program.
      c.icon.Reset(static_cast<HICON>(LoadImageW(Instance(), s.icon, IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR)));
      if (c.icon) SendMessageW(c.hwnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(c.icon.Get()));
    }
    return true;
  }

  // Creates the hidden top-level window and all its controls, or returns null. Once the window
  // exists, it owns the Window object: destroying it leads through WM_NCDESTROY to Destroyed,
  // which deletes the object, so the failure paths below must not delete it themselves.
  static Window* Build(const WindowDef& def) {
    RegisterClasses();
    auto* w = new (std::nothrow) Window(def);
    if (!w) return nullptr;
    w->controls_.reserve(def.controls.size());
    for (const ControlDef& d : def.controls) {
      auto c = std::make_unique<Window::ControlState>();
      c->def = &d;
      w->controls_.push_back(std::move(c));
    }

    // Centred on the primary screen: a window 600 wide on a screen of 1024 starts at (1024 - 600)
    // / 2 = 212.
    const int left = (GetSystemMetrics(SM_CXSCREEN) - def.width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - def.height) / 2;
    const std::wstring caption = GbkToWide(def.caption);
    HWND hwnd = CreateWindowExW(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, kWindowClass, caption.c_str(),
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, left, top, def.width,
                                def.height, nullptr, nullptr, Instance(), w);
    if (!hwnd) {
      delete w;
      return nullptr;
    }
    if (def.icon) {
      // The class has no icon: the window's own, big and small, from the program's icon group.
      HICON big = static_cast<HICON>(LoadImageW(Instance(), def.icon, IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                GetSystemMetrics(SM_CYICON), LR_SHARED));
      HICON small = static_cast<HICON>(LoadImageW(Instance(), def.icon, IMAGE_ICON,
                                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                  LR_SHARED));
      SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
      SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    }
    // A control inside a group box needs the group box first, though the group box may come later in the
    // table (the table is the stacking order). So: build in passes, each control once its parent exists,
    // then lay the stacking order down in table order.
    std::vector<bool> built(w->controls_.size(), false);
    // With a button in row 0 whose group box is in row 1, the first pass skips the button and
    // builds the box, and the second builds the button. Each pass must build at least one control,
    // so the loop ends even when parents name each other in a circle.
    for (size_t left = w->controls_.size(); left > 0;) {
      size_t progress = 0;
      for (size_t i = 0; i < w->controls_.size(); ++i) {
        if (built[i]) continue;
        const char* parent = w->controls_[i]->def->parent;
        if (parent && !w->Control(parent)) continue;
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
      left -= progress;
    }
    for (auto& c : w->controls_) {
      // Each control is pushed beneath those before it, so the first row ends on top and the last
      // at the bottom. Tab follows this order too, since GetNextDlgTabItem walks siblings in
      // stacking order.
      if (c->hwnd) SetWindowPos(c->hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return w;
  }

  static void ShowControls(Window& w) {
    for (auto& c : w.controls_) {
      if (c->hwnd) ShowWindow(c->hwnd, SW_SHOWNA);
    }
  }

  // Handles messages until the given window is destroyed. The outer values are kept in locals and
  // put back afterwards, so a modal window can open another one and its own loop then goes on
  // waiting for the right window.
  static void RunModalLoop(HWND waitFor) {
    Shell& shell = Get();
    const HWND outer = shell.modalWaitsFor;
    const bool outerEnded = shell.modalEnded;
    shell.modalWaitsFor = waitFor;
    shell.modalEnded = false;
    MSG msg;
    // The window is destroyed while a message is being dispatched, so the flag is seen right after
    // that, without waiting for a further message.
    while (!shell.modalEnded) {
      const BOOL r = GetMessageW(&msg, nullptr, 0, 0);
      if (r == 0) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // the outer loop must see it too
        break;
      }
      if (r < 0) break;
      Dispatch(msg);
    }
    shell.modalWaitsFor = outer;
    shell.modalEnded = outerEnded;
  }

  // Esc closes the window whichever control has the focus; Tab moves through the tab stops.
  // Enter is left to the control that has the focus.
  static bool PreTranslate(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_ESCAPE && msg.wParam != VK_TAB)) return false;
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    Window* w = root ? FromHandle(root) : nullptr;
    // The order matters: only after IsOpen has confirmed the pointer may its handle be read. Keys
    // for windows that are not from the tables take the ordinary path.
    if (!w || !Get().IsOpen(w) || w->hwnd_ != root) return false;
    if (msg.wParam == VK_ESCAPE) {
      // Posted rather than sent, so the window closes on a later turn of the loop and not in the
      // middle of handling this key.
      PostMessageW(root, WM_CLOSE, 0, 0);
      return true;
    }
    // Tab together with Ctrl or Alt is not navigation here and goes on to the focused control.
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    const bool back = GetKeyState(VK_SHIFT) < 0;
    if (HWND next = GetNextDlgTabItem(root, GetFocus(), back)) {
      SetFocus(next);
      wchar_t cls[16] = {};
      GetClassNameW(next, cls, 16);
      // Tabbing into an edit box selects its whole text, as in a system dialog, so typing replaces
      // it.
      if (lstrcmpiW(cls, L"EDIT") == 0) SendMessageW(next, EM_SETSEL, 0, -1);
    }
    // A plain Tab is used up even when there is no next stop, so a multi-line edit box never
    // receives it as a character.
    return true;
  }

  static void Dispatch(MSG& msg) {
    if (PreTranslate(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }

  // Undoes the disabling done by Load, then destroys the window. The others must be enabled before
  // that, otherwise the system finds none of them fit to activate. The Window object is deleted by
  // the time this returns, so the caller must not touch it again.
  static void Close(Window& w) {
    // No closing query: closing always goes ahead.
    HWND activate = nullptr;
    if (w.modal_) {
      for (auto& [hwnd, enabled] : w.disabled_) {
        if (!IsWindow(hwnd)) continue;
        // Each window gets back the state it had, not simply enabled. If A opened modal B and B
        // opened modal C, then C recorded A as disabled and B as enabled: closing C frees B, while
        // A stays blocked until B closes.
        EnableWindow(hwnd, enabled);
        if (enabled && !activate) activate = hwnd;
      }
      w.disabled_.clear();
    }
    // A modal window has no owner, so the system would not know where the user goes back to.
    if (activate && GetForegroundWindow() == w.hwnd_) SetForegroundWindow(activate);
    DestroyWindow(w.hwnd_);
  }

  // The last step of a window's life, reached from WM_NCDESTROY. The handle is compared before the
  // object is deleted, and the quit message is posted only when no window is left and the main
  // loop has begun.
  static void Destroyed(Window* w) {
    Shell& shell = Get();
    shell.open.erase(std::remove(shell.open.begin(), shell.open.end(), w), shell.open.end());
    if (shell.modalWaitsFor == w->hwnd_) shell.modalEnded = true;
    delete w;
    if (shell.open.empty() && shell.mainLoopEntered) PostQuitMessage(0);
  }

  // A common dialog's handle is null, so callers must pass a real handle, or such a row would
  // match.
  static Window::ControlState* ControlFor(Window& w, HWND control) {
    for (auto& c : w.controls_) {
      if (c->hwnd == control) return c.get();
    }
    return nullptr;
  }

  // Commands run inside the window procedure, where an exception must not pass through the
  // system's frames, so every kind is caught. The command may close its window, so callers must
  // not use w afterwards without checking that the window still exists.
  static void RunCommand(Command command, Window& w) {
    try {
      command(w);
    } catch (...) {
      // A command that runs out of memory ends quietly; nothing unwinds into the system.
    }
  }

  // A disabled edit box takes no input at all, yet shows its text in its own colours: the system would
  // grey it out, so it is painted here (the text where the edit box itself would put it).
  static void PaintDisabledEdit(HWND edit, const Window::ControlState& c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(edit, &ps);
    RECT client;
    GetClientRect(edit, &client);
    // The colours come from the parent, as for any static control, so that a skin can dress the box too.
    SetTextColor(dc, c.text);
    // For a box inside a group box the parent is that group box, and GroupBoxProc passes the
    // question on to the top-level window.
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(edit), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
    FillRect(dc, &client, brush ? brush : c.brush);
    RECT window;
    GetWindowRect(edit, &window);
    // When the client area is as wide as the whole window, the border was not drawn outside it and
    // has to be painted here. With a window 100 wide and a client area of 98, the frame already
    // exists.
    const bool frameInside = c.def->spec.border == Border::Plain &&
                             client.right == window.right - window.left;
    if (frameInside) FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
    RECT format = client;
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const int n = GetWindowTextLengthW(edit);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    // The buffer has room for the terminator, and the string is then cut to the characters
    // actually copied, so no null character is drawn.
    text.resize(static_cast<size_t>(std::max(0, GetWindowTextW(edit, text.data(), n + 1))));
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(edit, WM_GETFONT, 0, 0));
    ScopedSelect select(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const UINT flags = DT_NOPREFIX | DT_EDITCONTROL | DT_EXPANDTABS |
                       (c.def->spec.multiline ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &format, flags);
    EndPaint(edit, &ps);
  }

  // Takes over painting only while the box is disabled and leaves everything else to the edit
  // control's own procedure.
  static LRESULT CALLBACK EditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
    const auto old = reinterpret_cast<WNDPROC>(GetPropW(edit, kEditSubclassProp));
    const auto* c = reinterpret_cast<const Window::ControlState*>(GetPropW(edit, kControlStateProp));
    switch (msg) {
      case WM_PAINT:
        if (c && !IsWindowEnabled(edit)) {
          PaintDisabledEdit(edit, *c);
          return 0;
        }
        break;
      case WM_ERASEBKGND:
        // Reports the background as erased, because PaintDisabledEdit fills the whole client area
        // itself. Erasing here as well would only flicker.
        if (c && !IsWindowEnabled(edit)) return 1;
        break;
      case WM_NCDESTROY:
        // The original procedure was read into old at the top, so the final message still reaches
        // it below after the properties are gone.
        RemovePropW(edit, kEditSubclassProp);
        RemovePropW(edit, kControlStateProp);
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        break;
    }
    return old ? CallWindowProcW(old, edit, msg, wp, lp) : DefWindowProcW(edit, msg, wp, lp);
  }

  static LRESULT CALLBACK GroupBoxProc(HWND box, UINT msg, WPARAM wp, LPARAM lp) {
    const auto old = reinterpret_cast<WNDPROC>(GetPropW(box, kGroupSubclassProp));
    switch (msg) {
      case WM_COMMAND:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
      case WM_DRAWITEM:
        // Sent to the top-level window rather than to the direct parent, so it arrives in one step
        // even from nested group boxes. The result goes back to the control, which needs the
        // returned brush for the colour messages.
        if (HWND root = GetAncestor(box, GA_ROOT)) return SendMessageW(root, msg, wp, lp);
        break;
      case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(box, &r);
        // A group box draws only its frame and caption, so its inside is filled here, or old
        // pixels would remain between the controls.
        FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
      }
      case WM_NCDESTROY:
        RemovePropW(box, kGroupSubclassProp);
        SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        break;
    }
    return old ? CallWindowProcW(old, box, msg, wp, lp) : DefWindowProcW(box, msg, wp, lp);
  }

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
      auto* w = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
      // The handle is stored at the first chance, because messages arrive while CreateWindowExW is
      // still running and their handlers already use it.
      w->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
      Get().open.push_back(w);
    }
    Window* w = FromHandle(hwnd);
    // Covers messages sent before WM_NCCREATE and after the object is gone. Both get the default
    // handling.
    if (!w) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
      case WM_CLOSE:
        Close(*w);
        return 0;
      case WM_NCDESTROY:
        // Cleared before the object is deleted, so that anything still sent to this handle finds
        // no Window.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        Destroyed(w);
        return DefWindowProcW(hwnd, msg, wp, lp);
      case WM_COMMAND:
        // BN_CLICKED is zero, as is the high word of a menu command. Only a control's message
        // carries a handle in lp, and that tells them apart.
        if (HIWORD(wp) == BN_CLICKED && lp) {
          Window::ControlState* c = ControlFor(*w, reinterpret_cast<HWND>(lp));
          if (c && c->def->kind == Kind::Button && c->def->spec.onClick) RunCommand(c->def->spec.onClick, *w);
          return 0;
        }
        break;
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
        if (Window::ControlState* c = ControlFor(*w, reinterpret_cast<HWND>(lp))) {
          HDC dc = reinterpret_cast<HDC>(wp);
          SetTextColor(dc, c->text);
          // These kinds draw their text straight onto the brush's background. An edit box needs an
          // opaque text background instead, so that changed characters cover the old ones.
          if (c->def->kind == Kind::Label || c->def->kind == Kind::GroupBox || c->def->kind == Kind::Button) {
            SetBkMode(dc, TRANSPARENT);
          } else {
            SetBkColor(dc, c->back);
          }
          return reinterpret_cast<LRESULT>(c->brush ? c->brush : GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
      case WM_ACTIVATE:
        // A window disabled by a modal one hands the activation on to it (the system may activate the
        // first top-level window after a message box without owner closes).
        if (LOWORD(wp) != WA_INACTIVE && !IsWindowEnabled(hwnd) && Get().modalWaitsFor &&
            Get().modalWaitsFor != hwnd && IsWindow(Get().modalWaitsFor)) {
          SetForegroundWindow(Get().modalWaitsFor);
          return 0;
        }
        // On leaving, the focused control is remembered. On return it gets the focus back if it
        // still exists in this window, and otherwise the definition's initial control does, which
        // is also what happens the first time.
        if (LOWORD(wp) == WA_INACTIVE) {
          HWND focus = GetFocus();
          if (focus && IsChild(hwnd, focus)) w->savedFocus_ = focus;
        } else {
          HWND target = w->savedFocus_;
          if (!target || !IsWindow(target) || !IsChild(hwnd, target)) {
            target = w->def_.initialFocus ? w->Control(w->def_.initialFocus) : nullptr;
          }
          if (target && IsWindowEnabled(target)) {
            SetFocus(target);
            // The default handling would put the focus on the window itself and undo the line
            // above, so the message ends here.
            return 0;
          }
        }
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }

  // Opens the window of a definition. A modal call returns only when the window has closed, a
  // modeless one as soon as it is shown. False means that the owner handle is not a window or that
  // building failed.
  static bool Load(const WindowDef& def, HWND owner, bool modal) {
    Shell& shell = Get();
    // Already open: not built twice.
    for (Window* w : shell.open) {
      // Definitions are compared by address, so each definition object has at most one open
      // window, while two with equal contents count as different. A window that is already open
      // just comes to the front, and the call returns at once even if modal was asked for.
      if (&w->def_ == &def) {
        if (IsIconic(w->hwnd_)) ShowWindow(w->hwnd_, SW_RESTORE);
        SetForegroundWindow(w->hwnd_);
        return true;
      }
    }
    if (modal) owner = nullptr;  // a modal window is never owned by another window of the program
    if (owner && !IsWindow(owner)) return false;

    Window* w = Build(def);
    if (!w) return false;
    const HWND hwnd = w->hwnd_;
    w->modal_ = modal;
    ShowControls(*w);
    // Runs while the window is still hidden, so the command can fill the controls before the user
    // sees them.
    if (def.onCreated) RunCommand(def.onCreated, *w);
    // The command may have closed the window, which deletes w. The copied handle is therefore
    // tested, not the object, and such a window still counts as loaded.
    if (!IsWindow(hwnd)) return true;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    if (!modal) return true;

    for (Window* other : shell.open) {
      if (other == w || GetWindow(other->hwnd_, GW_OWNER) || (GetWindowLongW(other->hwnd_, GWL_STYLE) & WS_CHILD))
        continue;
      // The present state is recorded before the window is disabled, so that Close can restore
      // exactly that.
      w->disabled_.emplace_back(other->hwnd_, IsWindowEnabled(other->hwnd_) != FALSE);
      EnableWindow(other->hwnd_, FALSE);
    }
    // The window and its object are gone when the loop ends normally, so w must not be used after
    // this.
    RunModalLoop(hwnd);
    return true;
  }
};

bool LoadWindow(const WindowDef& def, HWND owner, bool modal) { return Shell::Load(def, owner, modal); }

int RunMainLoop() {
  Shell& shell = Shell::Get();
  shell.mainLoopEntered = true;
  // Without an open window nothing would ever post WM_QUIT, and the loop would wait forever.
  if (shell.open.empty()) return 0;
  MSG msg;
  BOOL r;
  // GetMessageW returns 0 for WM_QUIT, whose wParam becomes the exit code, and a negative value on
  // an error.
  while ((r = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
    if (r < 0) return -1;
    Shell::Dispatch(msg);
  }
  return static_cast<int>(msg.wParam);
}

Window::Window(const WindowDef& def) : def_(def) {}
// Defined here, where ControlState is complete, because deleting the states through their pointers
// needs the full type.
Window::~Window() = default;

// One font per distinct setting and one brush per colour, shared by the window's controls.
HGDIOBJ Window::Font(const FontSpec& spec) {
  if (!spec.face) return GetStockObject(DEFAULT_GUI_FONT);
  for (auto& [s, font] : fonts_) {
    if (s->height == spec.height && s->weight == spec.weight && std::strcmp(s->face, spec.face) == 0)
      return font.Get();
  }
  // The cache keeps a pointer to the specification and reads it in later searches. The
  // specification must therefore live as long as the window, as table rows and constants do, and
  // must not be a temporary.
  fonts_.emplace_back(&spec, UniqueGdi(Shell::MakeFont(spec)));
  return fonts_.back().second ? fonts_.back().second.Get() : GetStockObject(DEFAULT_GUI_FONT);
}

HBRUSH Window::Brush(COLORREF colour) {
  for (auto& [c, brush] : brushes_) {
    if (c == colour) return static_cast<HBRUSH>(brush.Get());
  }
  brushes_.emplace_back(colour, UniqueGdi(CreateSolidBrush(colour)));
  return static_cast<HBRUSH>(brushes_.back().second.Get());
}

// The index is the row in the definition's table. If a name occurs twice the first row wins, and
// an unknown name gives -1.
int Window::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (name == controls_[i]->def->name) return static_cast<int>(i);
  }
  return -1;
}

// Null has three causes: an unknown name, a common dialog, or a control not built yet. Build
// relies on the last to see whether a parent is ready.
HWND Window::Control(std::string_view name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : controls_[i]->hwnd;
}

std::string Window::Text(std::string_view name) const {
  HWND h = Control(name);
  if (!h) return {};
  const int n = GetWindowTextLengthW(h);
  if (n <= 0) return {};
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(h, text.data(), n + 1);
  // The length asked for beforehand may be larger than the text really copied, so the string is
  // cut to what arrived, which also drops the terminator.
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return WideToGbk(text);
}

void Window::SetText(std::string_view name, const std::string& text) {
  if (HWND h = Control(name)) SetWindowTextW(h, GbkToWide(text).c_str());
}

void Window::AppendText(std::string_view name, const std::string& text) {
  HWND h = Control(name);
  if (!h) return;
  const int end = GetWindowTextLengthW(h);
  // An empty selection at the end makes EM_REPLACESEL insert instead of replace. The existing text
  // is not rewritten, but the user's own selection in the box is lost.
  SendMessageW(h, EM_SETSEL, end, end);
  SendMessageW(h, EM_SCROLLCARET, 0, 0);
  SendMessageW(h, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(GbkToWide(text).c_str()));
}

const Bytes& Window::Picture(std::string_view name) const {
  // The function returns a reference, so the empty answer for an unknown name must outlive the
  // call.
  static const Bytes none;
  HWND h = Control(name);
  return h ? PicBoxBytes(h) : none;
}

void Window::SetPicture(std::string_view name, Bytes bytes) {
  if (HWND h = Control(name)) SetPicBoxBytes(h, std::move(bytes));
}

const std::string& Window::DialogFileName(std::string_view name) const {
  static const std::string none;
  const int i = IndexOf(name);
  return i < 0 ? none : controls_[i]->dialogFile;
}

namespace {
// "a|b|c" becomes the system's list of description and pattern pairs: "||" is appended unless the
// text already ends with it, and every '|' then separates two strings.
std::string DialogFilter(const char* filter) {
  if (!filter || !*filter) return {};
  std::string f = filter;
  // "Text|*.txt" becomes "Text||*.txt" with single bars, plus "||", and then every bar turns into
  // a null, the last two closing the list. The size test comes first because size() - 2 would wrap
  // around for a shorter text.
  if (f.size() < 2 || f.compare(f.size() - 2, 2, "||") != 0) f += "||";
  std::replace(f.begin(), f.end(), '|', '\0');
  return f;
}
}  // namespace

// Shows the dialog and returns true only when the user confirmed a file. After a cancel or an
// error the remembered name is unchanged, and it is offered again the next time.
bool Window::OpenDialog(std::string_view name) {
  const int i = IndexOf(name);
  if (i < 0 || !controls_[i]->def->spec.dialog) return false;
  ControlState& c = *controls_[i];
  const DialogSpec& d = *c.def->spec.dialog;

  std::vector<char> file(32768, '\0');
  // At most 32767 of the 32768 bytes are filled, so the name handed to the system always ends in a
  // null.
  std::memcpy(file.data(), c.dialogFile.data(), std::min(c.dialogFile.size(), file.size() - 1));
  const std::string filter = DialogFilter(d.filter);

  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = hwnd_;
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  // The definitions write the default extension as ".txt"; the system wants it without the dot and puts the
  // dot in itself (OPENFILENAME, lpstrDefExt: the string should not contain a period).
  const char* ext = d.defaultExt;
  if (ext && *ext == '.') ++ext;
  // An extension that is empty, or nothing but a dot, counts as none.
  ofn.lpstrDefExt = ext && *ext ? ext : nullptr;
  ofn.Flags = d.flags;
  const BOOL ok = d.kind == DialogKind::Save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  if (!ok) return false;
  c.dialogFile = file.data();
  return true;
}

}  // namespace platform
