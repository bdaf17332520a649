// Functions of an outside library, found by name on their first call and kept for the rest of the run;
// and the checked call that catches a callee leaving the stack unbalanced.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "os/Handle.h"

extern "C" {
// Passes count machine-word arguments (args[0] is the first), calls fn and returns what it returned in EAX.
// *stackDelta is the stack pointer after the call minus the one before the arguments were passed: 0 for a
// callee that removed exactly its arguments (the 32-bit Windows API's callee-cleans convention; in 64-bit
// code the caller removes them, so 0 for any callee that keeps the convention), negative when it removed
// fewer bytes, positive when it removed more. The stack is restored either way.
uint32_t ysl_call_checked(FARPROC fn, const uintptr_t* args, int count, int* stackDelta);
}

namespace os {

// One function of a library, registered by the library's file name and the function's name.
class LibraryFunction {
 public:
  LibraryFunction(const char* libraryFile, const char* functionName)
      : libraryFile_(libraryFile), functionName_(functionName) {}
  LibraryFunction(const LibraryFunction&) = delete;
  LibraryFunction& operator=(const LibraryFunction&) = delete;

  const char* LibraryFile() const { return libraryFile_; }
  const char* FunctionName() const { return functionName_; }

  // The function's address. On the first call the library is loaded (the first of LibraryCandidates that
  // loads) and the function looked up in it alone; address and library handle are then kept. Null when
  // no candidate loads or the loaded library lacks the function; that library is released again.
  FARPROC Resolve();

  // Frees the kept library handle (the program's normal end).
  void Release();

 private:
  const char* libraryFile_;
  const char* functionName_;
  FARPROC address_ = nullptr;
  UniqueModule module_;
};

// The first two places a library is loaded from, in order: RunDirectory, "\" and the file name; the
// executable's folder with its trailing backslash and the file name. The third candidate, the bare name,
// is searched for in the system folder only (LoadBareLibrary), never in the current or the program's folder.
std::string RunDirectoryCandidate(const std::string& libraryFile);
std::string ExecutableFolderCandidate(const std::string& libraryFile);
HMODULE LoadBareLibrary(const std::string& libraryFile);

// A function of a system DLL that start-up does not need (the common dialogs, the shell): the DLL is loaded
// from the system folder on the first call and kept for the rest of the run, so a start that never opens a
// dialog never loads it (nor the DLLs it needs in turn). Null when the system lacks it.
FARPROC SystemFunction(const char* systemLibrary, const char* functionName);
template <typename Function>
Function SystemFunctionAs(const char* systemLibrary, const char* functionName) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(SystemFunction(systemLibrary, functionName)));
}

}  // namespace os
