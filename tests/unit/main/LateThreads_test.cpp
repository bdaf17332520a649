// A test program whose one test starts threads as it ends: the process then ends while some are still
// starting. Before the test main waited for them, that crashed the process under Wine (SIGSEGV, exit 139)
// in about one run in four on a machine busy on every core, seldom on an idle one. Run several times by
// EndsWhileThreadsStart.cmake; each run must end with 0.
#include <gtest/gtest.h>

#include <windows.h>

namespace {

DWORD WINAPI ReturnAtOnce(LPVOID) { return 0; }
DWORD WINAPI SleepForever(LPVOID) {
  Sleep(INFINITE);
  return 0;
}

TEST(TestMain, EndsOnceThreadsStartedByTheLastTestHaveStarted) {
  // Some end before the process does, some are still running when it ends: both kinds may be starting.
  for (int i = 0; i < 64; ++i) {
    const HANDLE thread = CreateThread(nullptr, 0, i % 2 ? ReturnAtOnce : SleepForever, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr) << GetLastError();
    CloseHandle(thread);
  }
}

}  // namespace
