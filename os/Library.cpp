// Loading functions of an outside library by name: three candidates, the first that loads wins.
#include "os/Library.h"

#include "base/GbkText.h"
#include "base/Text.h"
#include "os/RunDirectory.h"

namespace os {

std::string RunDirectoryCandidate(const std::string& libraryFile) {
  return RunDirectory() + "\\" + libraryFile;
}

std::string ExecutableFolderCandidate(const std::string& libraryFile) {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH - 1);
  const std::string full = base::WideToText(std::wstring_view(path, n < MAX_PATH ? n : 0));
  const size_t cut = base::FindLastBackslash(full);
  const std::string folder = cut == std::string::npos ? std::string() : full.substr(0, cut + 1);
  return folder + libraryFile;
}

HMODULE LoadBareLibrary(const std::string& libraryFile) {
  // The bare name through the safe search: the system folder only. A plain LoadLibraryA would also look
  // in the current folder and on PATH, places a user need not control.
  HMODULE module = LoadLibraryExA(libraryFile.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  // A system without the LOAD_LIBRARY_SEARCH flags: the same folder, named in full.
  char system[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryA(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  return LoadLibraryA((std::string(system, n) + "\\" + libraryFile).c_str());
}

FARPROC SystemFunction(const char* systemLibrary, const char* functionName) {
  HMODULE module = GetModuleHandleA(systemLibrary);
  if (!module) module = LoadBareLibrary(systemLibrary);  // never freed: it serves the rest of the run
  return module ? GetProcAddress(module, functionName) : nullptr;
}

FARPROC LibraryFunction::Resolve() {
  if (address_) return address_;
  const std::string file = libraryFile_;
  // The candidates are full paths, through the W function: a folder with a character GBK lacks is found.
  HMODULE module = LoadLibraryW(base::TextToWide(RunDirectoryCandidate(file)).c_str());
  if (!module) module = LoadLibraryW(base::TextToWide(ExecutableFolderCandidate(file)).c_str());
  if (!module) module = LoadBareLibrary(file);
  if (!module) return nullptr;
  UniqueModule loaded(module);
  FARPROC address = GetProcAddress(module, functionName_);
  if (!address) return nullptr;  // the library is released with `loaded`
  module_ = std::move(loaded);
  address_ = address;
  return address_;
}

void LibraryFunction::Release() {
  address_ = nullptr;
  module_.Reset();
}

}  // namespace os
