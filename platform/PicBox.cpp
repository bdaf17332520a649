// The picture box window class: decodes only the part of the picture it can show.
#include "platform/PicBox.h"

#include <new>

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
};

PicBoxState* StateOf(HWND box) { return reinterpret_cast<PicBoxState*>(GetWindowLongPtrW(box, GWLP_USERDATA)); }

const base::Bytes kNoBytes;

// Composites the decoded pixels onto the background colour into a top-down 32-bit DIB section.
void RenderPicture(HWND box, PicBoxState& state) {
  state.bitmap.Reset();
  state.width = state.height = 0;
  state.face = GetSysColor(COLOR_BTNFACE);
  if (state.bytes.empty()) return;

  RECT client{};
  GetClientRect(box, &client);
  picture::Limits limits{client.right - client.left, client.bottom - client.top};
  if (limits.maxWidth <= 0 || limits.maxHeight <= 0) return;

  picture::Image image;
  try {
    picture::DecodePicture(state.bytes.data(), state.bytes.size(), limits, image);
  } catch (const std::bad_alloc&) {
    return;
  }
  if (!image.HasPixels()) return;

  const BITMAPINFO info = TopDownDibInfo(image.shownWidth, image.shownHeight);
  void* bits = nullptr;
  state.bitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!state.bitmap || !bits) {
    state.bitmap.Reset();
    return;
  }
  CompositeOnto(image.pixels, state.face);
  CopyToDib(image.pixels, static_cast<uint32_t*>(bits));
  state.width = image.shownWidth;
  state.height = image.shownHeight;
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

}  // namespace

void RegisterPicBoxClass(HINSTANCE instance) {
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
