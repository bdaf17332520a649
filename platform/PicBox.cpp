// The picture box window class: decodes only the part of the picture it can show, or, with large pictures
// fitted, the whole of it at the smallest JPEG DCT scale that covers the fitted size.
#include "platform/PicBox.h"

#include <commctrl.h>

#include <cwchar>
#include <new>
#include <string>
#include <utility>

#include "base/Text.h"
#include "picture/Picture.h"
#include "platform/Dib.h"
#include "os/Handle.h"

namespace platform {

namespace {

struct PicBoxState {
  base::Bytes bytes;
  os::UniqueGdi bitmap;  // the visible part, already composited onto the background
  int width = 0;
  int height = 0;
  COLORREF face = CLR_INVALID;  // the button-face colour the bitmap was composited onto
  // The picture's upright natural size, and whether the bitmap is it scaled down.
  int naturalWidth = 0;
  int naturalHeight = 0;
  bool scaled = false;
  os::UniqueWindow tip;  // made when a picture first needs it
};

bool g_fitLarge = false;

constexpr char kTipPrefix[] = "相片 ";
constexpr char kTipTimes[] = " × ";
constexpr char kTipCut[] = "，只显示了左上角。双击可查看整张相片。";
constexpr char kTipScaled[] = "，已缩小显示。双击可查看整张相片。";

PicBoxState* StateOf(HWND box) { return reinterpret_cast<PicBoxState*>(GetWindowLongPtrW(box, GWLP_USERDATA)); }

const base::Bytes kNoBytes;

// The tooltip tells what the box leaves out of a picture larger than itself; none for one that fits.
void UpdateTip(HWND box, PicBoxState& state, const picture::Limits& limits) {
  const bool larger = state.width > 0 && (state.naturalWidth > limits.maxWidth || state.naturalHeight > limits.maxHeight);
  if (state.tip) {
    TTTOOLINFOW tool{sizeof(tool)};
    tool.hwnd = box;
    tool.uId = reinterpret_cast<UINT_PTR>(box);
    SendMessageW(state.tip.Get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  if (!larger) return;
  if (!state.tip) {
    state.tip.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                    GetAncestor(box, GA_ROOT), nullptr, nullptr, nullptr));
    if (!state.tip) return;
  }
  const std::wstring text = base::TextToWide(kTipPrefix + std::to_string(state.naturalWidth) + kTipTimes +
                                             std::to_string(state.naturalHeight) + (state.scaled ? kTipScaled : kTipCut));
  TTTOOLINFOW tool{sizeof(tool)};
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = box;
  tool.uId = reinterpret_cast<UINT_PTR>(box);
  tool.lpszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(state.tip.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Decodes what the box shows, composited onto the background colour, into a top-down 32-bit DIB section.
void DrawPicture(PicBoxState& state, const picture::Limits& limits) {
  if (state.bytes.empty() || limits.maxWidth <= 0 || limits.maxHeight <= 0) return;
  picture::Image image;
  bool whole = false;
  try {
    if (g_fitLarge) {
      const picture::Pixel back{GetRValue(state.face), GetGValue(state.face), GetBValue(state.face), 255};
      picture::DecodeFittedPicture(state.bytes.data(), state.bytes.size(), limits, back, image);
      whole = image.HasPixels();
    }
  } catch (const std::bad_alloc&) {
    whole = false;  // too large to hold whole: the corner still shows
  }
  if (!whole) {
    try {
      picture::DecodePicture(state.bytes.data(), state.bytes.size(), limits, image);
    } catch (const std::bad_alloc&) {
      return;
    }
    CompositeOnto(image.pixels, state.face);
  }
  if (!image.HasPixels()) return;

  const BITMAPINFO info = TopDownDibInfo(image.shownWidth, image.shownHeight);
  void* bits = nullptr;
  state.bitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!state.bitmap || !bits) {
    state.bitmap.Reset();
    return;
  }
  CopyToDib(image.pixels, static_cast<uint32_t*>(bits));
  state.width = image.shownWidth;
  state.height = image.shownHeight;
  state.naturalWidth = image.width;
  state.naturalHeight = image.height;
  state.scaled = whole && (image.shownWidth < image.width || image.shownHeight < image.height);
}

// Shows the box's bytes anew: on a new picture, a new face colour, or the other way of showing large ones.
void RenderPicture(HWND box, PicBoxState& state) {
  state.bitmap.Reset();
  state.width = state.height = 0;
  state.naturalWidth = state.naturalHeight = 0;
  state.scaled = false;
  state.face = GetSysColor(COLOR_BTNFACE);

  RECT client{};
  GetClientRect(box, &client);
  const picture::Limits limits{client.right - client.left, client.bottom - client.top};
  DrawPicture(state, limits);
  UpdateTip(box, state, limits);
}

void Paint(HWND box) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(box, &ps);
  RECT client{};
  GetClientRect(box, &client);
  PicBoxState* state = StateOf(box);
  // The system's colours may have changed since the picture was composited.
  if (state && state->face != GetSysColor(COLOR_BTNFACE)) RenderPicture(box, *state);
  if (state && state->bitmap) {
    os::UniqueMemoryDc memory(CreateCompatibleDC(dc));
    {
      os::ScopedSelect select(memory.Get(), state->bitmap.Get());
      BitBlt(dc, 0, 0, state->width, state->height, memory.Get(), 0, 0, SRCCOPY);
    }
    // Background around the picture only, so it never flickers.
    RECT right{state->width, 0, client.right, client.bottom};
    RECT below{0, state->height, state->width, client.bottom};
    FillRect(dc, &right, GetSysColorBrush(COLOR_BTNFACE));
    FillRect(dc, &below, GetSysColorBrush(COLOR_BTNFACE));
  } else {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  }
  EndPaint(box, &ps);
}

LRESULT CALLBACK PicBoxProc(HWND box, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCREATE: {
      auto* state = new (std::nothrow) PicBoxState;
      if (!state) return FALSE;
      SetWindowLongPtrW(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
      break;
    }
    case WM_DESTROY:  // the tooltip lets go of the box while it is still whole
      if (PicBoxState* state = StateOf(box)) state->tip.Reset();
      break;
    case WM_NCDESTROY:
      delete StateOf(box);
      SetWindowLongPtrW(box, GWLP_USERDATA, 0);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(box);
      return 0;
    case WM_LBUTTONDBLCLK:  // told to the window as a static control tells it
      SendMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), STN_DBLCLK), reinterpret_cast<LPARAM>(box));
      return 0;
    case WM_SYSCOLORCHANGE:  // painting composites the picture onto the new face colour
      InvalidateRect(box, nullptr, FALSE);
      break;
  }
  return DefWindowProcW(box, msg, wp, lp);
}

BOOL CALLBACK RenderIfPicBox(HWND hwnd, LPARAM) {
  wchar_t cls[32] = {};
  GetClassNameW(hwnd, cls, 32);
  if (wcscmp(cls, kPicBoxClass) == 0) {
    if (PicBoxState* state = StateOf(hwnd)) {
      RenderPicture(hwnd, *state);
      InvalidateRect(hwnd, nullptr, FALSE);
    }
  }
  return TRUE;
}

BOOL CALLBACK RenderPicBoxesOf(HWND window, LPARAM) {
  EnumChildWindows(window, RenderIfPicBox, 0);
  return TRUE;
}

}  // namespace

void SetLargePicturesFitted(bool fitted) {
  if (g_fitLarge == fitted) return;
  g_fitLarge = fitted;
  EnumThreadWindows(GetCurrentThreadId(), RenderPicBoxesOf, 0);
}

bool LargePicturesFitted() { return g_fitLarge; }

void RegisterPicBoxClass(HINSTANCE instance) {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};  // the tooltip of a picture larger than the box
  InitCommonControlsEx(&icc);
  WNDCLASSEXW wc{sizeof(wc)};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = PicBoxProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kPicBoxClass;
  RegisterClassExW(&wc);
}

void SetPicBoxBytes(HWND box, base::Bytes bytes) {
  PicBoxState* state = StateOf(box);
  if (!state) return;
  state->bytes = std::move(bytes);
  RenderPicture(box, *state);
  InvalidateRect(box, nullptr, FALSE);
}

const base::Bytes& PicBoxBytes(HWND box) {
  PicBoxState* state = StateOf(box);
  return state ? state->bytes : kNoBytes;
}

}  // namespace platform
