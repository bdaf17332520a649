// Start-up: time from process start to the start-up window shown, against a bare Win32 window program
// built by the same toolchain, alternating the two in one run. Prints medians and their ratio.
#include <windows.h>

#include <algorithm>
#include <cstdio>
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

// Milliseconds from CreateProcess to a visible top-level window of the new process; -1 on failure.
double TimeToWindow(const std::string& exe) {
  std::string cmd = "\"" + exe + "\"";
  const std::string dir = exe.substr(0, exe.find_last_of('\\'));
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_startup PROGRAM.exe BARE.exe [rounds]\n");
    return 2;
  }
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 21;
  // One warm-up each: the program's first start writes its skin library.
  TimeToWindow(argv[1]);
  TimeToWindow(argv[2]);
  std::vector<double> program, bare;
  for (int i = 0; i < rounds; ++i) {
    program.push_back(TimeToWindow(argv[1]));
    bare.push_back(TimeToWindow(argv[2]));
  }
  const double p = bench::Median(program), b = bench::Median(bare);
  std::printf("start-up to window shown, median of %d: program %.1f ms, bare window %.1f ms, ratio %.2f\n", rounds,
              p, b, b > 0 ? p / b : 0.0);
  return 0;
}
