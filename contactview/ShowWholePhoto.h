// The whole photo of either window, on a double-click of its picture box.
#pragma once

#include "platform/Window.h"

namespace contactview {

// Opens the photo window on 图片框1's picture, captioned with the name box's text; nothing for an empty box
// or bytes that hold no picture.
void ShowWholePhoto(platform::Window& window);

}  // namespace contactview
