// A file's bytes as the UTF-16 units the system's conversion of a code page gives (Win32 build only): what
// the profile reader makes of them.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace store {

std::u16string ToUnits(UINT codePage, std::string_view bytes);

}  // namespace store
