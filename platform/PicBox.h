// The picture box: keeps exactly the bytes it is given and shows the picture they hold,
// at natural size in its top-left corner, cut at its edges, on the button-face colour. A picture larger
// than the box says so in a tooltip, and may instead be shown scaled down to fit (SetLargePicturesFitted).
#pragma once

#include <windows.h>

#include "base/Bytes.h"

namespace platform {

inline constexpr wchar_t kPicBoxClass[] = L"YslPicBox";

void RegisterPicBoxClass(HINSTANCE instance);

// The box keeps the bytes unchanged; empty bytes clear the picture.
void SetPicBoxBytes(HWND box, base::Bytes bytes);
const base::Bytes& PicBoxBytes(HWND box);

// Pictures larger than their box: cut at its edges (false, the default), or scaled down to fit it with
// their proportions kept, in its top-left corner (true). Smaller ones are shown pixel for pixel either way.
// Changes every picture box of the calling thread at once.
void SetLargePicturesFitted(bool fitted);
bool LargePicturesFitted();

}  // namespace platform
