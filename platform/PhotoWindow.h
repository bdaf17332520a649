// The photo window: the whole upright picture of a photo box, scaled to fit, zoomed and dragged.
#pragma once

#include <windows.h>

#include <string>

#include "base/Bytes.h"

namespace platform {

inline constexpr wchar_t kPhotoWindowClass[] = L"YslPhotoWindow";

// Opens a photo window owned by `owner` showing the picture the bytes hold, captioned with `name` (GBK)
// and the picture's size. Bytes that hold no picture open nothing: the result is then nullptr.
HWND OpenPhotoWindow(HWND owner, const base::Bytes& bytes, const std::string& name);

}  // namespace platform
