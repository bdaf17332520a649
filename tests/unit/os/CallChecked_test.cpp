// The checked call: the stack delta of callees that remove exactly, fewer or more bytes than were pushed.
// Removing the wrong number of bytes is a 32-bit matter; in the 64-bit build the arguments, the result and
// the caller's registers are checked.
#include <gtest/gtest.h>

#include <cstdint>

#include "os/Library.h"

#if defined(__i386__)
extern "C" {
int ysl_test_pop0();
int ysl_test_pop4();
int ysl_test_pop8();
int ysl_test_pop12();
int ysl_test_pop16();
int ysl_test_pop20();
int ysl_test_pop24();
int ysl_test_pop28();
int ysl_test_pop32();
int ysl_test_clobber();
}
#endif

namespace {

#if defined(__i386__)
extern "C" int __stdcall WeightedSum(int a, int b, int c, int d, int e, int f) {
  return a + 10 * b + 100 * c + 1000 * d + 10000 * e + 100000 * f;
}
extern "C" int __cdecl CdeclSix(int a, int, int, int, int, int) { return a; }

FARPROC Fn(int (*f)()) { return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(f)); }

TEST(CallChecked, StackDeltaOfCalleesPoppingFewerExactOrMore) {
  struct Case {
    const char* name;
    FARPROC fn;
    int count;
    int delta;
  };
  const Case cases[] = {
      {"one argument, 4 fewer", Fn(ysl_test_pop0), 1, -4},
      {"one argument, exact", Fn(ysl_test_pop4), 1, 0},
      {"one argument, 4 more", Fn(ysl_test_pop8), 1, 4},
      {"one argument, 8 more", Fn(ysl_test_pop12), 1, 8},
      {"six arguments, 8 fewer", Fn(ysl_test_pop16), 6, -8},
      {"six arguments, 4 fewer", Fn(ysl_test_pop20), 6, -4},
      {"six arguments, exact", Fn(ysl_test_pop24), 6, 0},
      {"six arguments, 4 more", Fn(ysl_test_pop28), 6, 4},
      {"six arguments, 8 more", Fn(ysl_test_pop32), 6, 8},
      {"six arguments, none removed", Fn(ysl_test_pop0), 6, -24},
      {"no arguments, exact", Fn(ysl_test_pop0), 0, 0},
  };
  const uintptr_t args[6] = {1, 2, 3, 4, 5, 6};
  for (const Case& c : cases) {
    int delta = 12345;
    EXPECT_EQ(ysl_call_checked(c.fn, args, c.count, &delta), 7u) << c.name;
    EXPECT_EQ(delta, c.delta) << c.name;
  }
}

TEST(CallChecked, ArgumentsArriveInOrderAndResultComesBack) {
  const uintptr_t args[6] = {1, 2, 3, 4, 5, 6};
  int delta = 99;
  EXPECT_EQ(ysl_call_checked(reinterpret_cast<FARPROC>(reinterpret_cast<void*>(WeightedSum)), args, 6, &delta), 654321u);
  EXPECT_EQ(delta, 0);
  EXPECT_EQ(ysl_call_checked(reinterpret_cast<FARPROC>(reinterpret_cast<void*>(CdeclSix)), args, 6, &delta), 1u);
  EXPECT_EQ(delta, -24);
}
#else
extern "C" uintptr_t Words(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e, uintptr_t f,
                           uintptr_t g) {
  // Every word whole: the high halves of the pointers above 4 GiB included.
  return (a == 1 && b == 2 && c == 3 && d == 4 && e == 5 && f == 6 && g == (uintptr_t{1} << 40) + 7) ? 654321 : 0;
}
extern "C" int NoArguments() { return 7; }

TEST(CallChecked, WordsArriveInOrderAndTheStackIsUntouched) {
  const uintptr_t args[7] = {1, 2, 3, 4, 5, 6, (uintptr_t{1} << 40) + 7};
  struct Case {
    FARPROC fn;
    int count;
    uint32_t result;
  };
  for (const Case& c : {Case{reinterpret_cast<FARPROC>(reinterpret_cast<void*>(Words)), 7, 654321u},
                        Case{reinterpret_cast<FARPROC>(reinterpret_cast<void*>(NoArguments)), 0, 7u}}) {
    int delta = 99;
    EXPECT_EQ(ysl_call_checked(c.fn, args, c.count, &delta), c.result) << c.count;
    EXPECT_EQ(delta, 0) << c.count;
  }
}
#endif

#if defined(__i386__)
TEST(CallChecked, CallerRegistersSurviveAClobberingCallee) {
  // Values live across the call in callee-saved registers at -O2; the thunk restores EBX, ESI and EDI.
  volatile int a = 3, b = 5, c = 7;
  int x = a, y = b, z = c;
  const uintptr_t args[1] = {0};
  int delta = 0;
  for (int i = 0; i < 3; ++i) {
    ysl_call_checked(Fn(ysl_test_clobber), args, 1, &delta);
    x += a;
    y += b;
    z += c;
  }
  EXPECT_EQ(delta, 0);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(z, 28);
}
#endif

}  // namespace
