// Stand-in skin libraries whose functions remove the wrong number of bytes from the stack: each .def maps
// an export to a function declared with more or fewer arguments than the caller passes.
#include <windows.h>

extern "C" int __stdcall AttachFive(int, int, int, int, int) { return 0; }            // removes 20 of 24
extern "C" int __stdcall AttachSix(int, int, int, int, int, int) { return 0; }        // removes 24: right
extern "C" int __stdcall AttachSeven(int, int, int, int, int, int, int) { return 0; }  // removes 28 of 24
extern "C" int __cdecl AeroCdecl(int) { return 0; }                                    // removes 0 of 4
extern "C" int __stdcall AeroOne(int) { return 0; }                                    // removes 4: right
extern "C" int __stdcall AeroTwo(int, int) { return 0; }                               // removes 8 of 4
