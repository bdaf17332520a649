// A screen watcher for the start-up benchmark: grabs the whole screen (BitBlt from the screen DC) as fast as
// it can from a program's launch until its picture has settled, and adds up the pixels that changed between
// grabs. A blinking caret is no painting: the pixels that still change once everything else has settled are
// left out of every count.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/bench/BenchClock.h"

namespace bench {

struct ShownWindowSearch {
  DWORD pid;
  HWND hwnd;
};

inline BOOL CALLBACK FindShownWindow(HWND h, LPARAM lp) {
  auto* search = reinterpret_cast<ShownWindowSearch*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(h, &owner);
  if (owner == search->pid && IsWindowVisible(h) && !(GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) {
    search->hwnd = h;
    return FALSE;
  }
  return TRUE;
}

// A visible top-level window of process pid, or none yet.
inline HWND ShownWindowOf(DWORD pid) {
  ShownWindowSearch search{pid, nullptr};
  EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&search));
  return search.hwnd;
}

struct PaintWatch {
  bool ok = false;
  double shownMs = -1;        // launch to a visible top-level window of the program
  double paintedMs = -1;      // launch to the last grab that differed from the one before (caret left out)
  double changedPixels = 0;   // summed over all grabs (caret left out)
  double windowArea = 0;      // of the window found, outer size, as far as it is on the screen
  int grabs = 0;
  double grabIntervalMs = 0;  // mean time between grabs
  HWND window = nullptr;
};

// One grab's changes against the grab before.
struct GrabChange {
  double ms;                         // since launch
  std::vector<std::uint32_t> pixels; // indices into the screen, row-major
  std::vector<std::uint32_t> values; // their new colours, when asked for
};

class ScreenWatcher {
 public:
  ScreenWatcher() {
    width_ = GetSystemMetrics(SM_CXSCREEN);
    height_ = GetSystemMetrics(SM_CYSCREEN);
    screen_ = GetDC(nullptr);
    memory_ = CreateCompatibleDC(screen_);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width_;
    bi.bmiHeader.biHeight = -height_;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(screen_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<std::uint32_t*>(bits);
    if (memory_ && bitmap_) old_ = SelectObject(memory_, bitmap_);
  }
  ScreenWatcher(const ScreenWatcher&) = delete;
  ScreenWatcher& operator=(const ScreenWatcher&) = delete;
  ~ScreenWatcher() {
    if (old_) SelectObject(memory_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (memory_) DeleteDC(memory_);
    if (screen_) ReleaseDC(nullptr, screen_);
  }

  bool Usable() const { return bits_ && old_; }

  // Waits (at most `limitMs`) until two grabs `gapMs` apart are the same: what an earlier run left, the
  // desktop repainted behind a closed window, say, must not count for the next one.
  bool Settle(double gapMs = 100, double limitMs = 5000) {
    if (!Usable()) return false;
    const double start = NowMs();
    Grab();
    std::vector<std::uint32_t> before(bits_, bits_ + Pixels());
    while (NowMs() - start < limitMs) {
      Sleep(static_cast<DWORD>(gapMs));
      Grab();
      if (std::equal(before.begin(), before.end(), bits_)) return true;
      before.assign(bits_, bits_ + Pixels());
    }
    return false;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Starts `exe` in its folder and watches until the picture has settled: no change beyond a caret's size
  // for `quietMs`, or the process has ended, or `limitMs` has passed. The window found is left open.
  // Every change is kept in `changes` when given (for a look at what was painted when).
  PaintWatch Watch(const std::string& exe, PROCESS_INFORMATION* started, std::vector<GrabChange>* changes = nullptr,
                   double quietMs = 1500, double limitMs = 20000) {
    PaintWatch r;
    if (!Usable()) return r;
    std::vector<GrabChange> local;
    std::vector<GrabChange>& kept = changes ? *changes : local;
    kept.clear();
    Grab();
    previous_.assign(bits_, bits_ + Pixels());
    baseline_ = previous_;

    std::string cmd = "\"" + exe + "\"";
    const std::string dir = exe.substr(0, exe.find_last_of('\\'));
    STARTUPINFOA si{sizeof(si)};
    const double start = NowMs();
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, started))
      return r;
    double lastBig = -1;
    double elapsed = 0;
    for (;;) {
      Grab();
      elapsed = NowMs() - start;
      ++r.grabs;
      GrabChange c{elapsed, {}};
      const std::uint32_t* now = bits_;
      std::uint32_t* before = previous_.data();
      const std::uint32_t n = Pixels();
      for (std::uint32_t i = 0; i < n; ++i) {
        if (now[i] != before[i]) {
          c.pixels.push_back(i);
          if (changes) c.values.push_back(now[i]);
          before[i] = now[i];
        }
      }
      if (c.pixels.size() > kCaretPixels) lastBig = elapsed;
      if (!c.pixels.empty()) kept.push_back(std::move(c));
      if (!r.window) {
        r.window = ShownWindowOf(started->dwProcessId);
        if (r.window) r.shownMs = NowMs() - start;
      }
      if (lastBig >= 0 && r.window && elapsed - lastBig >= quietMs) break;
      if (elapsed > limitMs || WaitForSingleObject(started->hProcess, 0) == WAIT_OBJECT_0) return r;
    }
    r.grabIntervalMs = elapsed / r.grabs;
    // The part of the window on the screen: only that can change.
    RECT wr{}, screen{0, 0, width_, height_}, shown{};
    GetWindowRect(r.window, &wr);
    IntersectRect(&shown, &wr, &screen);
    r.windowArea = static_cast<double>(shown.right - shown.left) * (shown.bottom - shown.top);

    // The caret: what changed after the last change bigger than a caret, left out of every grab.
    std::vector<bool> blinking(Pixels(), false);
    for (const GrabChange& c : kept) {
      if (c.ms > lastBig) {
        for (std::uint32_t i : c.pixels) blinking[i] = true;
      }
    }
    for (GrabChange& c : kept) {
      std::vector<std::uint32_t> painted, colours;
      for (size_t k = 0; k < c.pixels.size(); ++k) {
        if (blinking[c.pixels[k]]) continue;
        painted.push_back(c.pixels[k]);
        if (!c.values.empty()) colours.push_back(c.values[k]);
      }
      c.pixels.swap(painted);
      c.values.swap(colours);
      if (!c.pixels.empty()) {
        r.changedPixels += static_cast<double>(c.pixels.size());
        r.paintedMs = c.ms;
      }
    }
    r.ok = r.paintedMs >= 0;
    return r;
  }

  // A screen's pixels as a 24-bit BMP file (for a look at the picture).
  bool SaveBmp(const std::string& path, const std::vector<std::uint32_t>& pixels) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const int rowBytes = (width_ * 3 + 3) & ~3;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(rowBytes) * height_;
    ih.biSize = sizeof(ih);
    ih.biWidth = width_;
    ih.biHeight = -height_;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    std::fwrite(&fh, sizeof(fh), 1, f);
    std::fwrite(&ih, sizeof(ih), 1, f);
    std::vector<unsigned char> row(static_cast<size_t>(rowBytes), 0);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const std::uint32_t p = pixels[static_cast<size_t>(y) * width_ + x];
        row[x * 3] = p & 0xFF;
        row[x * 3 + 1] = (p >> 8) & 0xFF;
        row[x * 3 + 2] = (p >> 16) & 0xFF;
      }
      std::fwrite(row.data(), row.size(), 1, f);
    }
    return std::fclose(f) == 0;
  }

  // The screen as it was at the last grab, and before the launch.
  const std::vector<std::uint32_t>& Picture() const { return previous_; }
  const std::vector<std::uint32_t>& Baseline() const { return baseline_; }

  // A caret is a line of a text's height: a change of more pixels than this is painting.
  static constexpr size_t kCaretPixels = 128;

 private:
  std::uint32_t Pixels() const { return static_cast<std::uint32_t>(width_) * static_cast<std::uint32_t>(height_); }
  void Grab() {
    BitBlt(memory_, 0, 0, width_, height_, screen_, 0, 0, SRCCOPY);
    GdiFlush();
  }

  int width_ = 0, height_ = 0;
  HDC screen_ = nullptr;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  std::vector<std::uint32_t> previous_, baseline_;
};

}  // namespace bench
