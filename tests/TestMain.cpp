// The GoogleTest main of the Windows test programs: it returns only once every thread of the process has
// started, because under Wine a process that ends while one of its threads is still starting can crash.
//
// Wine 8 ends a process by sending each of its threads a quit signal. A thread that gets it before its own
// start-up is done (before it runs any Windows code) has no thread block yet, and the signal handler faults
// on it: the whole process dies of SIGSEGV (exit 139, ctest's "SegFault"), after the tests have passed.
// GoogleTest starts such a thread in nearly every test: the first use of its per-thread state on a thread
// (SCOPED_TRACE, a failure) starts a watcher that waits for that thread's end. On a busy machine a test
// that ends a few milliseconds later ends the process before the watcher has run.
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>

namespace {

// The threads that have run Windows code: each passes here (a TLS callback) before its entry point. A fixed
// table, because the callback may not allocate: a test may make operator new fail (JpegAllocFailure), and
// the callback of a thread starting just then would take that failure from it.
constexpr int kThreadSlots = 4096;
SRWLOCK g_startedLock = SRWLOCK_INIT;
DWORD g_started[kThreadSlots];  // thread ids; 0 is a free slot

void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
  if (reason != DLL_THREAD_ATTACH && reason != DLL_THREAD_DETACH) return;
  // A detached thread's id may be given to a new thread.
  const DWORD find = reason == DLL_THREAD_ATTACH ? 0 : GetCurrentThreadId();
  const DWORD put = reason == DLL_THREAD_ATTACH ? GetCurrentThreadId() : 0;
  AcquireSRWLockExclusive(&g_startedLock);
  for (DWORD& slot : g_started) {
    if (slot == find) {
      slot = put;
      break;
    }
  }
  ReleaseSRWLockExclusive(&g_startedLock);
}

bool Started(DWORD thread) {
  for (DWORD slot : g_started)
    if (slot == thread) return true;
  return false;
}

// In .CRT$XL*, between the C runtime's first and last entries: the loader calls it on every thread's start
// and end (PE format, "The TLS Callback Functions").
extern "C" __attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK ysl_thread_event = OnThreadEvent;

// A thread of this process other than the caller that has not started yet, or 0.
DWORD ThreadNotStarted() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  const DWORD process = GetCurrentProcessId();
  const DWORD self = GetCurrentThreadId();
  DWORD waiting = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  AcquireSRWLockShared(&g_startedLock);
  for (BOOL more = Thread32First(snapshot, &entry); more && !waiting; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self && !Started(entry.th32ThreadID))
      waiting = entry.th32ThreadID;
  }
  ReleaseSRWLockShared(&g_startedLock);
  CloseHandle(snapshot);
  return waiting;
}

// Bounded: a thread that never starts (one made suspended and left so, or one past a full table) costs this
// wait, then the process ends anyway, and this line tells whoever reads the crash what it was waiting for.
void AwaitThreadsStarted() {
  const ULONGLONG deadline = GetTickCount64() + 30000;
  DWORD thread;
  while ((thread = ThreadNotStarted()) != 0) {
    if (GetTickCount64() > deadline) {
      std::fprintf(stderr, "test main: thread %lu of this process has not started after 30 s; ending anyway\n",
                   static_cast<unsigned long>(thread));
      return;
    }
    Sleep(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::fflush(stdout);
  AwaitThreadsStarted();
  return result;
}
