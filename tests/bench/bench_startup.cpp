// Start-up: time from process start to the first visible top-level window, and to the window fully painted
// (the last change of the screen's picture, seen by the screen watcher) with the pixels changed on the way,
// for several programs against a bare Win32 window built by the same toolchain, alternating all of them in
// one run. Prints medians and their ratios to the bare window and to the program labelled by -against.
//   bench_startup BARE.exe LABEL=PROGRAM.exe ... [-rounds N] [-against LABEL]
//   bench_startup -frames DIR PROGRAM.exe      one watched start: each change listed, each picture kept
// A label that begins with "first" makes each run of that program a first start: the skin library file
// beside it is deleted before the run.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/bench/BenchClock.h"
#include "tests/bench/ScreenWatch.h"

namespace {

std::string FolderOf(const std::string& exe) { return exe.substr(0, exe.find_last_of('\\')); }

void End(PROCESS_INFORMATION& pi, HWND window) {
  if (window) PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

// Milliseconds from CreateProcess to a visible top-level window of the new process; -1 on failure.
double TimeToWindow(const std::string& exe) {
  std::string cmd = "\"" + exe + "\"";
  const std::string dir = FolderOf(exe);
  STARTUPINFOA si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  const double start = bench::NowMs();
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) return -1;
  HWND shown = nullptr;
  double ms = -1;
  for (;;) {
    shown = bench::ShownWindowOf(pi.dwProcessId);
    const double elapsed = bench::NowMs() - start;
    if (shown) {
      ms = elapsed;
      break;
    }
    if (elapsed > 20000 || WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
    Sleep(0);
  }
  End(pi, shown);
  return ms;
}

struct Program {
  std::string label;
  std::string exe;
  bool firstStart = false;
  std::vector<double> ms;
  std::vector<double> paintedMs, share;
};

void Prepare(const Program& p) {
  if (p.firstStart) {
    const std::string library = FolderOf(p.exe) + "\\SkinH_EL.dll";
    SetFileAttributesA(library.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(library.c_str());
  }
}

double Run(const Program& p) {
  Prepare(p);
  return TimeToWindow(p.exe);
}

void RunWatched(bench::ScreenWatcher& watcher, Program& p) {
  Prepare(p);
  watcher.Settle();
  PROCESS_INFORMATION pi{};
  const bench::PaintWatch w = watcher.Watch(p.exe, &pi);
  if (pi.hProcess) End(pi, w.window);
  p.paintedMs.push_back(w.ok ? w.paintedMs : -1);
  p.share.push_back(w.ok ? w.changedPixels / w.windowArea : -1);
}

// One watched start of `exe`: every change with its time, size and bounding box, and the picture after it
// as DIR\NNN.bmp.
int ShowFrames(const std::string& dir, const std::string& exe) {
  bench::ScreenWatcher watcher;
  if (!watcher.Usable()) return 1;
  watcher.Settle();
  std::vector<bench::GrabChange> changes;
  PROCESS_INFORMATION pi{};
  const bench::PaintWatch w = watcher.Watch(exe, &pi, &changes);
  if (pi.hProcess) End(pi, w.window);
  if (!w.ok) {
    std::fprintf(stderr, "no settled picture\n");
    return 1;
  }
  std::printf("shown %.1f ms, painted %.1f ms, %d grabs (%.1f ms each), changed pixels %.0f = %.2f x the window\n",
              w.shownMs, w.paintedMs, w.grabs, w.grabIntervalMs, w.changedPixels, w.changedPixels / w.windowArea);
  std::vector<std::uint32_t> picture = watcher.Baseline();
  int n = 0;
  for (const bench::GrabChange& c : changes) {
    if (c.pixels.empty()) continue;
    long left = watcher.Width(), top = watcher.Height(), right = -1, bottom = -1;
    for (size_t k = 0; k < c.pixels.size(); ++k) {
      const long x = static_cast<long>(c.pixels[k] % watcher.Width()), y = static_cast<long>(c.pixels[k] / watcher.Width());
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
      picture[c.pixels[k]] = c.values[k];
    }
    char name[32];
    std::snprintf(name, sizeof name, "%03d.bmp", n++);
    watcher.SaveBmp(dir + "\\" + name, picture);
    std::printf("%s %8.1f ms %8zu px  (%ld,%ld)-(%ld,%ld)\n", name, c.ms, c.pixels.size(), left, top, right + 1,
                bottom + 1);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "-frames") == 0) return ShowFrames(argv[2], argv[3]);
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_startup BARE.exe LABEL=PROGRAM.exe ... [-rounds N] [-against LABEL]\n"
                         "       bench_startup -frames DIR PROGRAM.exe\n");
    return 2;
  }
  int rounds = 21;
  std::string against;
  std::vector<Program> programs{{"bare window", argv[1]}};
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "-rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
      continue;
    }
    if (std::strcmp(argv[i], "-against") == 0 && i + 1 < argc) {
      against = argv[++i];
      continue;
    }
    const char* eq = std::strchr(argv[i], '=');
    Program p;
    p.label = eq ? std::string(argv[i], static_cast<size_t>(eq - argv[i])) : std::string(argv[i]);
    p.exe = eq ? eq + 1 : argv[i];
    p.firstStart = p.label.rfind("first", 0) == 0;
    programs.push_back(p);
  }
  for (const Program& p : programs) Run(p);  // one warm-up each
  for (int r = 0; r < rounds; ++r) {
    for (Program& p : programs) p.ms.push_back(Run(p));
  }
  // The watched starts in rounds of their own: grabbing the screen takes time from the program watched.
  bench::ScreenWatcher watcher;
  if (watcher.Usable()) {
    for (int r = 0; r < rounds; ++r) {
      for (Program& p : programs) RunWatched(watcher, p);
    }
  }
  const double bare = bench::Median(programs[0].ms);
  const double barePainted = bench::Median(programs[0].paintedMs);
  double yardstick = 0;
  for (const Program& p : programs) {
    if (p.label == against) yardstick = bench::Median(p.paintedMs);
  }
  std::printf("start-up, medians of %d alternating runs: to the window shown; and, watched, to the window fully "
              "painted (the last change of the screen) with the pixels changed on the way\n", rounds);
  std::printf("| program | shown ms | x bare | fully painted ms | x bare | x %s | changed pixels / window area |\n"
              "|---|---|---|---|---|---|---|\n", against.empty() ? "-" : against.c_str());
  for (const Program& p : programs) {
    const double m = bench::Median(p.ms);
    const double painted = bench::Median(p.paintedMs);
    std::printf("| %s | %.1f | %.2f | %.1f | %.2f | %.2f | %.2f |\n", p.label.c_str(), m, bare > 0 ? m / bare : 0.0,
                painted, barePainted > 0 ? painted / barePainted : 0.0, yardstick > 0 ? painted / yardstick : 0.0,
                bench::Median(p.share));
  }
  return 0;
}
