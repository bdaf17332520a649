// The bare window and the stages between it and the program, for the start-up benchmark: each stage adds one
// thing the program does at start-up, built from plain Win32 so that each cost shows on its own.
//   0: the bare window, the yardstick: a class, a window of the program's size, the message loop
//   1: + the program's resources (manifest: common controls 6, icons, version block)
//   2: + the 34 controls of the start-up window, built hidden and then shown
//   3: + the fonts and button icons of those controls
//   4: + the skin library: loaded from beside the program, skin 11 attached, aero set
//   5: + the common dialogs and the shell imported (comdlg32, shell32), as a program that uses them
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <cstdint>

#include "resources/skins/SkinResources.h"

#ifndef YSL_STAGE
#error "YSL_STAGE names the stage"
#endif

namespace {

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(h, m, w, l);
}

struct Child {
  const wchar_t* cls;
  DWORD style;
  DWORD ex;
  int x, y, w, h;
  const wchar_t* icon;
};

// Kinds and places like the start-up window's: 12 edit boxes, 10 labels, 6 buttons, 4 group boxes.
const Child kChildren[] = {
    {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, 768, 8, 80, 40, L"ICON_ABOUT"},
    {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, 632, 8, 112, 40, L"ICON_WEB"},
    {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, 496, 8, 112, 40, L"DEFAULT_ICON"},
    {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, 712, 544, 120, 64, L"ICON_DELETE"},
    {L"EDIT", ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 88, 672, 360, 80, nullptr},
    {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, 360, 8, 112, 40, L"ICON_SEARCH"},
    {L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 216, 8, 128, 40, nullptr},
    {L"STATIC", SS_LEFT | SS_CENTERIMAGE, 0, 8, 8, 208, 40, nullptr},
    {L"EDIT", ES_AUTOHSCROLL | WS_DISABLED, WS_EX_CLIENTEDGE, 112, 448, 344, 40, nullptr},
    {L"EDIT", ES_AUTOHSCROLL | WS_DISABLED, WS_EX_CLIENTEDGE, 112, 400, 152, 40, nullptr},
    {L"EDIT", ES_AUTOHSCROLL | WS_DISABLED, WS_EX_CLIENTEDGE, 112, 352, 136, 40, nullptr},
    {L"EDIT", ES_AUTOHSCROLL | WS_DISABLED, WS_EX_CLIENTEDGE, 96, 304, 152, 40, nullptr},
    {L"EDIT", ES_AUTOHSCROLL | WS_DISABLED, WS_EX_CLIENTEDGE, 96, 256, 152, 40, nullptr},
    {L"EDIT", ES_AUTOHSCROLL | WS_DISABLED, WS_EX_CLIENTEDGE, 88, 208, 128, 40, nullptr},
    {L"EDIT", ES_AUTOHSCROLL | WS_DISABLED, WS_EX_CLIENTEDGE, 88, 160, 80, 40, nullptr},
    {L"EDIT", ES_AUTOHSCROLL | WS_DISABLED, WS_EX_CLIENTEDGE, 88, 112, 80, 40, nullptr},
    {L"EDIT", ES_AUTOHSCROLL | WS_DISABLED, WS_EX_CLIENTEDGE, 88, 64, 136, 40, nullptr},
    {L"EDIT", ES_MULTILINE | WS_DISABLED | WS_BORDER, 0, 24, 512, 512, 112, nullptr},
    {L"BUTTON", BS_GROUPBOX, 0, 16, 496, 528, 136, nullptr},
    {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, 584, 544, 120, 64, L"ICON_SAVE"},
    {L"BUTTON", BS_GROUPBOX, 0, 560, 520, 280, 104, nullptr},
    {L"STATIC", SS_LEFT | SS_CENTERIMAGE, WS_EX_CLIENTEDGE, 16, 256, 72, 40, nullptr},
    {L"STATIC", SS_LEFT | SS_CENTERIMAGE, WS_EX_CLIENTEDGE, 16, 352, 88, 40, nullptr},
    {L"STATIC", SS_LEFT | SS_CENTERIMAGE, WS_EX_CLIENTEDGE, 16, 304, 72, 40, nullptr},
    {L"STATIC", SS_LEFT | SS_CENTERIMAGE, WS_EX_CLIENTEDGE, 16, 448, 88, 40, nullptr},
    {L"STATIC", SS_LEFT | SS_CENTERIMAGE, WS_EX_CLIENTEDGE, 16, 400, 88, 40, nullptr},
    {L"STATIC", SS_LEFT | SS_CENTERIMAGE, WS_EX_CLIENTEDGE, 16, 208, 64, 40, nullptr},
    {L"STATIC", SS_LEFT | SS_CENTERIMAGE, WS_EX_CLIENTEDGE, 16, 160, 64, 40, nullptr},
    {L"STATIC", SS_LEFT | SS_CENTERIMAGE, WS_EX_CLIENTEDGE, 16, 112, 64, 40, nullptr},
    {L"STATIC", SS_LEFT | SS_CENTERIMAGE, WS_EX_CLIENTEDGE, 16, 64, 64, 40, nullptr},
    {L"STATIC", SS_LEFT, 0, 576, 80, 264, 416, nullptr},
    {L"BUTTON", BS_GROUPBOX, 0, 568, 64, 280, 440, nullptr},
    {L"BUTTON", BS_GROUPBOX, 0, 8, 48, 848, 592, nullptr},
};

#if YSL_STAGE >= 4
// Through void*: a function pointer of another type (the library's own convention is stdcall).
template <typename F>
F Function(HMODULE library, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

void AttachSkin() {
  HMODULE library = LoadLibraryA("SkinH_EL.dll");
  if (!library) return;
  using AttachRes = int(WINAPI*)(const void*, std::uint32_t, const char*, int, int, int);
  using SetAero = int(WINAPI*)(int);
  auto attach = Function<AttachRes>(library, "SkinH_AttachRes");
  auto aero = Function<SetAero>(library, "SkinH_SetAero");
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(YSL_RES_FIRST_SKIN + 10), MAKEINTRESOURCEA(10));
  const void* skin = found ? LockResource(LoadResource(nullptr, found)) : nullptr;
  if (attach && skin) attach(skin, SizeofResource(nullptr, found), "", 0, 0, 0);
  if (aero) aero(1);
}
#endif

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
#if YSL_STAGE >= 1
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
#endif
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"StageWindow";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, L"StageWindow", L"Stage window", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 100,
                                100, 867, 674, nullptr, nullptr, instance, nullptr);
#if YSL_STAGE >= 2
#if YSL_STAGE >= 3
  LOGFONTW song{};
  song.lfHeight = -16;
  song.lfWeight = FW_BOLD;
  song.lfCharSet = GB2312_CHARSET;
  lstrcpyW(song.lfFaceName, L"\u5B8B\u4F53");  // 宋体
  HFONT bold = CreateFontIndirectW(&song);
#endif
  for (const Child& c : kChildren) {
    HWND h = CreateWindowExW(c.ex, c.cls, L"", WS_CHILD | c.style, c.x, c.y, c.w, c.h, window, nullptr, instance,
                             nullptr);
#if YSL_STAGE >= 3
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(bold), FALSE);
    if (c.icon) {
      HANDLE icon = LoadImageW(instance, c.icon, IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR);
      SendMessageW(h, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    }
#endif
    ShowWindow(h, SW_SHOWNA);
  }
#endif
#if YSL_STAGE >= 4
  AttachSkin();
#endif
#if YSL_STAGE >= 5
  // Never true: the calls are there to be imported.
  if (GetTickCount() == 1) {
    OPENFILENAMEA ofn{};
    GetSaveFileNameA(&ofn);
    ShellExecuteA(nullptr, "open", "", nullptr, nullptr, SW_SHOWNORMAL);
  }
#endif
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
