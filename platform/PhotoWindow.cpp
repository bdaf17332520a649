// The photo window: a custom-painted, resizable window of its own. The picture is fitted to the client
// area with its sides in proportion and never enlarged beyond its natural size, unless zoomed (wheel, + and
// -, 1 for the natural size, 0 back to the fit); a zoomed picture is dragged with the mouse or moved with the
// arrow keys; Esc closes the window. The title tells the zoom. The skin dresses it as the program's other
// windows: its background is the colour the window's own WM_CTLCOLORSTATIC answer comes back as.
// JPEG is decoded at the smallest DCT scale that covers the shown size (again, larger, when zoomed in);
// every other form is decoded once, whole. Shrinking averages areas, so a photo of text stays legible.
// The state hangs off the window's extra bytes, not GWLP_USERDATA: the main loop reads that of every
// top-level window as a loaded window's state. The view is scaled whenever the picture, the size, the zoom or
// the position changes, so that painting only copies it.
#include "platform/PhotoWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "os/Handle.h"
#include "picture/Picture.h"
#include "picture/Scale.h"
#include "platform/Dib.h"
#include "base/Text.h"
#include "platform/WindowState.h"
#include "resources/Resources.h"

namespace platform {
namespace {

constexpr double kZoomStep = 1.25;
constexpr double kMaxZoom = 16.0;  // times the natural size

struct PhotoState {
  base::Bytes bytes;
  std::wstring name;
  int naturalWidth = 0, naturalHeight = 0;  // upright
  picture::Image image;                     // the decoded picture, composited onto the background
  bool scalable = false;                    // JPEG: decoded again, larger, when a zoom needs more pixels
  bool opaque = true;                       // no pixel shows the background through
  COLORREF back = 0;                        // what the pixels were composited onto
  double zoom = 0;                          // 0: fitted to the window; else the scale of the natural size
  int offsetX = 0, offsetY = 0;             // the view's top-left corner within the shown picture
  bool dragging = false;
  POINT dragFrom{};
  int dragOffsetX = 0, dragOffsetY = 0;
  // What painting shows: the scaled view of the picture, at x, y of the client area, as a DIB's rows.
  std::vector<picture::Pixel> scaled;
  std::vector<uint32_t> view;
  int viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
  std::wstring title;
};

PhotoState* StateOf(HWND hwnd) { return reinterpret_cast<PhotoState*>(GetWindowLongPtrW(hwnd, 0)); }

// Decodes for a shown size of fitWidth x fitHeight. False when the bytes give no pixels.
bool Decode(PhotoState& s, int fitWidth, int fitHeight) {
  picture::Image image;
  try {
    picture::DecodeWholePicture(s.bytes.data(), s.bytes.size(), fitWidth, fitHeight, image);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!image.HasPixels()) return false;
  s.opaque = std::all_of(image.pixels.begin(), image.pixels.end(), [](const picture::Pixel& p) { return p.a == 255; });
  CompositeOnto(image.pixels, s.back);
  s.naturalWidth = image.width;
  s.naturalHeight = image.height;
  s.image = std::move(image);
  return true;
}

// The window's background as the skin has it: the brush that its own WM_CTLCOLORSTATIC answer, the button
// face, comes back as once the skin has swapped it for its own colour.
COLORREF Background(HWND hwnd) {
  const os::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.Get()),
                                                           reinterpret_cast<LPARAM>(hwnd)));
  LOGBRUSH lb{};
  if (brush && GetObjectW(brush, sizeof lb, &lb) == sizeof lb && lb.lbStyle == BS_SOLID) return lb.lbColor;
  return GetSysColor(COLOR_BTNFACE);
}

SIZE ClientSize(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

double FitScale(const PhotoState& s, SIZE client) {
  const double fx = static_cast<double>(client.cx) / s.naturalWidth, fy = static_cast<double>(client.cy) / s.naturalHeight;
  return std::min({fx, fy, 1.0});
}

double Scale(const PhotoState& s, SIZE client) { return s.zoom > 0 ? s.zoom : FitScale(s, client); }

SIZE ShownSize(const PhotoState& s, SIZE client) {
  const double k = Scale(s, client);
  return SIZE{std::max(1L, std::lround(s.naturalWidth * k)), std::max(1L, std::lround(s.naturalHeight * k))};
}

// "周杰 - 4000 × 3000 - 25%": the name, the natural size, the zoom in whole percent.
std::wstring TitleFor(const PhotoState& s, SIZE client) {
  std::wstring title = s.name;
  if (!title.empty()) title += L" - ";
  title += std::to_wstring(s.naturalWidth) + L" \u00D7 " + std::to_wstring(s.naturalHeight) + L" - " +
           std::to_wstring(std::lround(Scale(s, client) * 100)) + L"%";
  return title;
}

void ClampOffset(PhotoState& s, SIZE client) {
  const SIZE shown = ShownSize(s, client);
  s.offsetX = std::clamp(s.offsetX, 0, static_cast<int>(std::max(0L, shown.cx - client.cx)));
  s.offsetY = std::clamp(s.offsetY, 0, static_cast<int>(std::max(0L, shown.cy - client.cy)));
}

// A JPEG decoded smaller than it is now shown, and than its natural size, is decoded again.
void EnsurePixels(PhotoState& s, SIZE client) {
  if (!s.scalable) return;
  const SIZE shown = ShownSize(s, client);
  const bool short_ = (s.image.shownWidth < shown.cx && s.image.shownWidth < s.naturalWidth) ||
                      (s.image.shownHeight < shown.cy && s.image.shownHeight < s.naturalHeight);
  if (short_) Decode(s, shown.cx, shown.cy);
}

// The view for the client area as it is now; none when there is no memory for it (the picture's place is
// then painted in the background colour).
void ScaleView(HWND hwnd, PhotoState& s) {
  const SIZE client = ClientSize(hwnd);
  const SIZE shown = ShownSize(s, client);
  s.viewWidth = static_cast<int>(std::max(0L, std::min(shown.cx, client.cx)));
  s.viewHeight = static_cast<int>(std::max(0L, std::min(shown.cy, client.cy)));
  s.viewX = shown.cx < client.cx ? static_cast<int>((client.cx - shown.cx) / 2) : 0;
  s.viewY = shown.cy < client.cy ? static_cast<int>((client.cy - shown.cy) / 2) : 0;
  try {
    picture::ScaleRegion(s.image.pixels.data(), s.image.shownWidth, s.image.shownHeight, static_cast<int>(shown.cx),
                         static_cast<int>(shown.cy), s.offsetX, s.offsetY, s.viewWidth, s.viewHeight, s.scaled);
    s.view.resize(s.scaled.size());
    CopyToDib(s.scaled, s.view.data());
  } catch (const std::bad_alloc&) {
    s.scaled.clear();
    s.view.clear();
  }
}

void Render(HWND hwnd, PhotoState& s) {
  ScaleView(hwnd, s);
  InvalidateRect(hwnd, nullptr, FALSE);
  std::wstring title = TitleFor(s, ClientSize(hwnd));
  if (title != s.title) {
    s.title = std::move(title);
    SetWindowTextW(hwnd, s.title.c_str());
  }
}

// A skin attached, changed or taken away, or a new button face: a picture with transparent parts is
// composited again onto the new colour.
void Recolour(HWND hwnd, PhotoState& s, COLORREF back) {
  s.back = back;
  if (s.opaque) return;
  const SIZE shown = ShownSize(s, ClientSize(hwnd));
  Decode(s, static_cast<int>(shown.cx), static_cast<int>(shown.cy));
  ScaleView(hwnd, s);
}

void FillSolid(HDC dc, const RECT& r, COLORREF c) {
  SetBkColor(dc, c);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void Paint(HWND hwnd) {
  PhotoState* s = StateOf(hwnd);
  const COLORREF back = Background(hwnd);
  if (s && back != s->back) Recolour(hwnd, *s, back);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  const SIZE client = ClientSize(hwnd);
  RECT all{0, 0, client.cx, client.cy};
  if (!s) {
    FillSolid(dc, all, back);
    EndPaint(hwnd, &ps);
    return;
  }
  const int x0 = s->viewX, y0 = s->viewY, width = s->viewWidth, height = s->viewHeight;
  // Background around the picture only, so it never flickers.
  RECT bands[4] = {{0, 0, client.cx, y0}, {0, y0 + height, client.cx, client.cy}, {0, y0, x0, y0 + height},
                   {x0 + width, y0, client.cx, y0 + height}};
  for (const RECT& r : bands) FillSolid(dc, r, back);
  if (width > 0 && height > 0 && s->view.size() == static_cast<size_t>(width) * height) {
    const BITMAPINFO info = TopDownDibInfo(width, height);
    SetDIBitsToDevice(dc, x0, y0, width, height, 0, 0, 0, height, s->view.data(), &info, DIB_RGB_COLORS);
  } else {
    FillSolid(dc, RECT{x0, y0, x0 + width, y0 + height}, back);
  }
  EndPaint(hwnd, &ps);
}

// Shows the picture at `zoom` times its natural size (0: fitted) about the view's centre; fitted when that
// would be no larger than the fit.
void ZoomTo(HWND hwnd, PhotoState& s, double zoom) {
  const SIZE client = ClientSize(hwnd);
  const SIZE before = ShownSize(s, client);
  const double fit = FitScale(s, client);
  const double centreX = (s.offsetX + std::min(before.cx, client.cx) / 2.0) / before.cx;
  const double centreY = (s.offsetY + std::min(before.cy, client.cy) / 2.0) / before.cy;
  zoom = std::min(zoom, kMaxZoom);
  if (zoom <= fit * 1.0001) zoom = 0;
  s.zoom = zoom;
  const SIZE after = ShownSize(s, client);
  s.offsetX = static_cast<int>(std::lround(centreX * after.cx - std::min(after.cx, client.cx) / 2.0));
  s.offsetY = static_cast<int>(std::lround(centreY * after.cy - std::min(after.cy, client.cy) / 2.0));
  ClampOffset(s, client);
  EnsurePixels(s, client);
  Render(hwnd, s);
}

void Zoom(HWND hwnd, PhotoState& s, double factor) { ZoomTo(hwnd, s, Scale(s, ClientSize(hwnd)) * factor); }

// Moves the view a tenth of the client area, as a scroll bar would: Right shows more of the right.
void Move(HWND hwnd, PhotoState& s, int dx, int dy) {
  const SIZE client = ClientSize(hwnd);
  const int x = s.offsetX, y = s.offsetY;
  s.offsetX += dx * std::max(1, static_cast<int>(client.cx / 10));
  s.offsetY += dy * std::max(1, static_cast<int>(client.cy / 10));
  ClampOffset(s, client);
  if (s.offsetX != x || s.offsetY != y) Render(hwnd, s);
}

void PressKey(HWND hwnd, PhotoState& s, WPARAM key) {
  switch (key) {
    case VK_ADD:
    case VK_OEM_PLUS:
      Zoom(hwnd, s, kZoomStep);
      break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
      Zoom(hwnd, s, 1 / kZoomStep);
      break;
    case '1':
    case VK_NUMPAD1:
      ZoomTo(hwnd, s, 1.0);
      break;
    case '0':
    case VK_NUMPAD0:
      ZoomTo(hwnd, s, 0);
      break;
    case VK_LEFT:
      Move(hwnd, s, -1, 0);
      break;
    case VK_RIGHT:
      Move(hwnd, s, 1, 0);
      break;
    case VK_UP:
      Move(hwnd, s, 0, -1);
      break;
    case VK_DOWN:
      Move(hwnd, s, 0, 1);
      break;
  }
}

LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  PhotoState* s = StateOf(hwnd);
  switch (msg) {
    case WM_NCCREATE: {
      // The opener's state: the window owns it from here on.
      auto& opener = *static_cast<std::unique_ptr<PhotoState>*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(opener.release()));
      break;
    }
    case WM_NCDESTROY:
      delete s;
      SetWindowLongPtrW(hwnd, 0, 0);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_SIZE:
      if (s) {
        ClampOffset(*s, ClientSize(hwnd));
        EnsurePixels(*s, ClientSize(hwnd));
        Render(hwnd, *s);
      }
      return 0;
    case WM_MOUSEWHEEL:
      if (s) Zoom(hwnd, *s, GET_WHEEL_DELTA_WPARAM(wp) > 0 ? kZoomStep : 1 / kZoomStep);
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_ESCAPE) {
        DestroyWindow(hwnd);
        return 0;
      }
      if (s) PressKey(hwnd, *s, wp);
      return 0;
    case WM_CTLCOLORSTATIC:  // asked by the window itself (Background): the skin recolours the answer
      SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_SYSCOLORCHANGE:
      InvalidateRect(hwnd, nullptr, FALSE);
      break;
    case WM_LBUTTONDOWN:
      if (s) {
        s->dragging = true;
        s->dragFrom = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        s->dragOffsetX = s->offsetX;
        s->dragOffsetY = s->offsetY;
        SetCapture(hwnd);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (s && s->dragging) {
        const int x = s->offsetX, y = s->offsetY;
        s->offsetX = s->dragOffsetX - (GET_X_LPARAM(lp) - s->dragFrom.x);
        s->offsetY = s->dragOffsetY - (GET_Y_LPARAM(lp) - s->dragFrom.y);
        ClampOffset(*s, ClientSize(hwnd));
        if (s->offsetX != x || s->offsetY != y) Render(hwnd, *s);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (s && s->dragging) {
        s->dragging = false;
        if (msg == WM_LBUTTONUP) ReleaseCapture();
      }
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK PhotoProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return AnswerGuarded("the photo window", [&] { return HandleMessage(hwnd, msg, wp, lp); });
}

void RegisterOnce(HINSTANCE instance) {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc{sizeof(wc)};
  wc.lpfnWndProc = PhotoProc;
  wc.cbWndExtra = sizeof(PhotoState*);
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // The program's icon, as its other windows show it.
  wc.hIcon = static_cast<HICON>(LoadImageW(instance, res::kProgramIcon, IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                           GetSystemMetrics(SM_CYICON), LR_SHARED));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, res::kProgramIcon, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  wc.lpszClassName = kPhotoWindowClass;
  registered = RegisterClassExW(&wc) != 0;
}

}  // namespace

HWND OpenPhotoWindow(HWND owner, const base::Bytes& bytes, const std::string& name) {
  if (bytes.empty()) return nullptr;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterOnce(instance);

  // The natural size first (a header read), to size the window; then the pixels for that size.
  picture::Image header;
  picture::DecodePicture(bytes.data(), bytes.size(), picture::Limits{0, 0}, header);
  if (header.width <= 0 || header.height <= 0) return nullptr;

  MONITORINFO monitor{sizeof(monitor)};
  GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT work = monitor.rcWork;
  const DWORD style = WS_OVERLAPPEDWINDOW, ex = 0;
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, style, FALSE, ex);
  const int frameW = frame.right - frame.left, frameH = frame.bottom - frame.top;
  const int maxClientW = std::max(160, static_cast<int>((work.right - work.left) * 9 / 10) - frameW);
  const int maxClientH = std::max(120, static_cast<int>((work.bottom - work.top) * 9 / 10) - frameH);
  const double k = std::min({static_cast<double>(maxClientW) / header.width,
                             static_cast<double>(maxClientH) / header.height, 1.0});
  const int clientW = std::max(160, static_cast<int>(std::lround(header.width * k)));
  const int clientH = std::max(120, static_cast<int>(std::lround(header.height * k)));

  std::unique_ptr<PhotoState> state(new (std::nothrow) PhotoState);
  if (!state) return nullptr;
  state->bytes = bytes;
  state->name = base::TextToWide(name);
  // The owner's look, so that the first paint, once the skin has dressed the window, composites nothing again.
  state->back = Background(owner);
  state->scalable = picture::SniffFormat(bytes.data(), bytes.size()) == picture::Format::Jpeg;
  if (!Decode(*state, std::max(1L, std::lround(header.width * k)), std::max(1L, std::lround(header.height * k)))) {
    return nullptr;
  }

  state->title = TitleFor(*state, SIZE{clientW, clientH});
  const int outerW = clientW + frameW, outerH = clientH + frameH;
  const int x = work.left + std::max(0, static_cast<int>((work.right - work.left - outerW) / 2));
  const int y = work.top + std::max(0, static_cast<int>((work.bottom - work.top - outerH) / 2));
  // WM_NCCREATE takes the state over; when the creation fails before, it is freed here.
  const std::wstring title = state->title;  // a copy: the state is the window's from WM_NCCREATE on
  HWND hwnd = CreateWindowExW(ex, kPhotoWindowClass, title.c_str(), style, x, y, outerW, outerH, owner, nullptr,
                              instance, &state);
  if (!hwnd) return nullptr;
  // No UpdateWindow: the skin dresses the window as the loop next takes a message, before its first paint.
  ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

}  // namespace platform
