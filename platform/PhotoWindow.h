// The photo window: the whole upright picture of a photo box, scaled to fit, zoomed and moved.
#pragma once

#include <windows.h>

#include <string>

#include "base/Bytes.h"

namespace platform {

inline constexpr wchar_t kPhotoWindowClass[] = L"YslPhotoWindow";

// Opens a photo window owned by `owner` showing the picture the bytes hold, titled with `name` (a text of
// the program's), the picture's size and the zoom. Bytes that hold no picture open nothing: the result is
// then nullptr.
HWND OpenPhotoWindow(HWND owner, const base::Bytes& bytes, const std::string& name);

}  // namespace platform
