// The QR code window: the code painted black on white in whole pixels per module, the texts under it, and
// buttons that save it as PNG and copy it to the clipboard as a DIB.
#include "platform/QrWindow.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "base/Text.h"
#include "os/FileErrors.h"
#include "os/Files.h"
#include "os/Handle.h"
#include "picture/PngWrite.h"
#include "platform/Dib.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/SmallWindow.h"
#include "resources/Resources.h"

namespace platform {

namespace {

constexpr int kSaveId = 101, kCopyId = 102;
constexpr int kMargin = 12, kButtonW = 112, kButtonH = 28, kGap = 8, kLineH = 18;
// A code of a few dozen modules is drawn at about this size; a large one never below 4 pixels a module,
// unless the screen has no room for that.
constexpr int kComfortableSide = 300;
constexpr int kMinModule = 4;

const char kCaption[] = "扫码保存到手机 - ";
const char kHint[] = "用手机相机扫描二维码，即可把联系人存入手机通讯录。";
const char kLeftOutLead[] = "二维码中没有放下：";
const char kSaveCaption[] = "保存为图片(&S)…";
const char kCopyCaption[] = "复制(&C)";
const char kCloseCaption[] = "关闭";
const DialogSpec kPngDialog{
    DialogKind::Save, nullptr, "PNG 图片 (*.png)|*.png", ".png",
    OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, "保存为图片",
};
const char kNotSaved[] = "保存失败！\r\n无法写入文件：";
const char kNotCopied[] = "复制失败！\r\n剪贴板正被其他程序使用，请稍后再试，谢谢！";

struct QrState {
  picture::Image image;
  std::vector<uint32_t> dib;  // the image's rows as painted
  int x = 0, y = 0;
  std::string name;
  bool done = false;
};

QrState* StateOf(HWND hwnd) { return reinterpret_cast<QrState*>(GetWindowLongPtrW(hwnd, 0)); }

void Paint(HWND hwnd, const QrState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  const BITMAPINFO info = TopDownDibInfo(s.image.shownWidth, s.image.shownHeight);
  SetDIBitsToDevice(dc, s.x, s.y, s.image.shownWidth, s.image.shownHeight, 0, 0, 0, s.image.shownHeight,
                    s.dib.data(), &info, DIB_RGB_COLORS);
  EndPaint(hwnd, &ps);
}

void SavePicture(HWND hwnd, const QrState& s) {
  FileChoice choice{s.name, 1};
  if (!ChooseFile(hwnd, kPngDialog, &choice)) return;
  const std::vector<picture::Byte> png = picture::EncodePng(s.image);
  unsigned long error = ERROR_NOT_ENOUGH_MEMORY;  // an encoder that fails has run out of memory
  if (png.empty() || !os::WriteFileBytes(choice.path, png.data(), png.size(), &error)) {
    ShowCommandMessage(kNotSaved + choice.path + "\r\n" + os::DescribeFileError(error) + "，谢谢！");
  }
}

// CF_DIB: a bottom-up 32-bit BI_RGB DIB, which every program that pastes a picture takes.
bool CopyPicture(HWND hwnd, const QrState& s) {
  const int w = s.image.shownWidth, h = s.image.shownHeight;
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + rowBytes * h);
  if (!memory) return false;
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(memory));
  *header = TopDownDibInfo(w, h).bmiHeader;
  header->biHeight = h;
  auto* rows = reinterpret_cast<unsigned char*>(header + 1);
  for (int y = 0; y < h; ++y) std::memcpy(rows + rowBytes * (h - 1 - y), &s.dib[static_cast<size_t>(y) * w], rowBytes);
  GlobalUnlock(memory);
  if (!OpenClipboard(hwnd)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  const bool put = SetClipboardData(CF_DIB, memory) != nullptr;
  if (!put) GlobalFree(memory);  // the clipboard owns it only once it is set
  CloseClipboard();
  return put;
}

LRESULT CALLBACK QrProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  QrState* s = StateOf(hwnd);
  switch (msg) {
    case WM_PAINT:
      if (!s) break;
      Paint(hwnd, *s);
      return 0;
    case WM_COMMAND:
      if (!s) return 0;
      if (LOWORD(wp) == kCancelId) {
        s->done = true;
      } else if (LOWORD(wp) == kSaveId && HIWORD(wp) == BN_CLICKED) {
        SavePicture(hwnd, *s);
      } else if (LOWORD(wp) == kCopyId && HIWORD(wp) == BN_CLICKED) {
        if (!CopyPicture(hwnd, *s)) ShowCommandMessage(kNotCopied);
      }
      return 0;
    case WM_CLOSE:
      if (s) s->done = true;
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// The largest whole number of pixels a module that the work area leaves room for beside `chrome`.
int ModuleSize(HWND owner, int modules, SIZE chrome) {
  MONITORINFO monitor{sizeof(monitor)};
  GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_DLGMODALFRAME);
  const int roomW = (work.right - work.left) - (frame.right - frame.left) - chrome.cx;
  const int roomH = (work.bottom - work.top) - (frame.bottom - frame.top) - chrome.cy;
  const int fits = std::max(1, std::min(roomW, roomH) / modules);
  const int wanted = std::max(kMinModule, kComfortableSide / modules);
  return std::min(wanted, fits);
}

}  // namespace

void ShowQrWindow(HWND owner, const std::string& name, const interop::QrModules& code, const std::string& leftOut) {
  if (code.width <= 0) return;
  RegisterSmallWindowClass(kQrWindowClass, QrProc);
  const HFONT f = SmallWindowFont();
  const int modules = code.width + 2 * interop::kQrQuietModules;
  const int textLines = leftOut.empty() ? 2 : 3;
  const SIZE chrome{2 * kMargin, kMargin + kGap + textLines * kLineH + kMargin + kButtonH + kMargin};
  QrState state;
  state.name = name;
  state.image = interop::QrPicture(code, ModuleSize(owner, modules, chrome));
  state.dib.resize(state.image.pixels.size());
  CopyToDib(state.image.pixels, state.dib.data());

  const int buttonsW = 3 * kButtonW + 2 * kGap;
  const int side = state.image.shownWidth;
  const int w = std::max({side, buttonsW, 360}) + 2 * kMargin;
  const int textTop = kMargin + side + kGap;
  const int buttonsTop = textTop + textLines * kLineH + kMargin;
  const int h = buttonsTop + kButtonH + kMargin;
  state.x = (w - side) / 2;
  state.y = kMargin;

  os::UniqueWindow box(CreateSmallWindow(owner, kQrWindowClass, (kCaption + name).c_str(), w, h));
  if (!box) return;
  SetWindowLongPtrW(box.Get(), 0, reinterpret_cast<LONG_PTR>(&state));
  // The class has no icon: the window's own, big and small, from the program's icon group (shared, never
  // destroyed), as the program's other windows have it.
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const auto& [which, cx, cy] : {std::tuple{ICON_BIG, SM_CXICON, SM_CYICON}, std::tuple{ICON_SMALL, SM_CXSMICON, SM_CYSMICON}}) {
    SendMessageW(box.Get(), WM_SETICON, which,
                 reinterpret_cast<LPARAM>(LoadImageW(instance, res::kProgramIcon, IMAGE_ICON, GetSystemMetrics(cx),
                                                     GetSystemMetrics(cy), LR_SHARED)));
  }
  const DWORD centred = SS_CENTER | SS_NOPREFIX;
  AddChild(box.Get(), L"STATIC", name, centred, kMargin, textTop, w - 2 * kMargin, kLineH, -1, f);
  int line = textTop + kLineH;
  if (!leftOut.empty()) {
    AddChild(box.Get(), L"STATIC", kLeftOutLead + leftOut, centred, kMargin, line, w - 2 * kMargin, kLineH, -1, f);
    line += kLineH;
  }
  AddChild(box.Get(), L"STATIC", kHint, centred, kMargin, line, w - 2 * kMargin, kLineH, -1, f);
  int x = (w - buttonsW) / 2;
  HWND first = AddChild(box.Get(), L"BUTTON", kSaveCaption, WS_TABSTOP | BS_DEFPUSHBUTTON, x, buttonsTop, kButtonW,
                        kButtonH, kSaveId, f);
  x += kButtonW + kGap;
  AddChild(box.Get(), L"BUTTON", kCopyCaption, WS_TABSTOP | BS_PUSHBUTTON, x, buttonsTop, kButtonW, kButtonH, kCopyId, f);
  x += kButtonW + kGap;
  AddChild(box.Get(), L"BUTTON", kCloseCaption, WS_TABSTOP | BS_PUSHBUTTON, x, buttonsTop, kButtonW, kButtonH, kCancelId,
           f);

  RunSmallWindow(box.Get(), owner, first, state.done);
}

}  // namespace platform
