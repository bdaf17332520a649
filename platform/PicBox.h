// The picture box: keeps exactly the bytes it is given and shows the picture they hold,
// at natural size in its top-left corner, cut at its edges, on the button-face colour.
#pragma once

#include <windows.h>

#include "base/Bytes.h"

namespace platform {

inline constexpr wchar_t kPicBoxClass[] = L"YslPicBox";

void RegisterPicBoxClass(HINSTANCE instance);

// The box keeps the bytes unchanged; empty bytes clear the picture.
void SetPicBoxBytes(HWND box, base::Bytes bytes);
const base::Bytes& PicBoxBytes(HWND box);

}  // namespace platform
