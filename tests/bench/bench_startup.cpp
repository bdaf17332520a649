// Start-up: time from process start to the first visible top-level window, for several programs against a
// bare Win32 window built by the same toolchain, alternating all of them in one run. Prints medians and their
// ratios to the bare window.
//   bench_startup BARE.exe LABEL=PROGRAM.exe ... [-rounds N]
// A label that begins with "first" makes each run of that program a first start: the skin library file
// beside it is deleted before the run.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/bench/BenchClock.h"

namespace {

struct Found {
  DWORD pid;
  HWND hwnd;
};

BOOL CALLBACK FindVisible(HWND h, LPARAM lp) {
  auto* f = reinterpret_cast<Found*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid == f->pid && IsWindowVisible(h) && !(GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) {
    f->hwnd = h;
    return FALSE;
  }
  return TRUE;
}

std::string FolderOf(const std::string& exe) { return exe.substr(0, exe.find_last_of('\\')); }

// Milliseconds from CreateProcess to a visible top-level window of the new process; -1 on failure.
double TimeToWindow(const std::string& exe) {
  std::string cmd = "\"" + exe + "\"";
  const std::string dir = FolderOf(exe);
  STARTUPINFOA si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  const double start = bench::NowMs();
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) return -1;
  Found f{pi.dwProcessId, nullptr};
  double ms = -1;
  for (;;) {
    EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&f));
    const double elapsed = bench::NowMs() - start;
    if (f.hwnd) {
      ms = elapsed;
      break;
    }
    if (elapsed > 20000 || WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
    Sleep(0);
  }
  if (f.hwnd) PostMessageW(f.hwnd, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return ms;
}

struct Program {
  std::string label;
  std::string exe;
  bool firstStart = false;
  std::vector<double> ms;
};

double Run(const Program& p) {
  if (p.firstStart) {
    const std::string library = FolderOf(p.exe) + "\\SkinH_EL.dll";
    SetFileAttributesA(library.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(library.c_str());
  }
  return TimeToWindow(p.exe);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_startup BARE.exe LABEL=PROGRAM.exe ... [-rounds N]\n");
    return 2;
  }
  int rounds = 21;
  std::vector<Program> programs{{"bare window", argv[1]}};
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "-rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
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
  const double bare = bench::Median(programs[0].ms);
  std::printf("start-up to window shown, medians of %d alternating runs\n", rounds);
  std::printf("| program | median ms | ratio to the bare window |\n|---|---|---|\n");
  for (const Program& p : programs) {
    const double m = bench::Median(p.ms);
    std::printf("| %s | %.1f | %.2f |\n", p.label.c_str(), m, bare > 0 ? m / bare : 0.0);
  }
  return 0;
}
