// The window in which a new contact is entered.
#pragma once

#include "platform/Window.h"

namespace add {

extern const platform::WindowDef kAddWindow;

void CreateContact(platform::Window& window);
void ChoosePhoto(platform::Window& window);
void ClearFields(platform::Window& window);
void ClearPhoto(platform::Window& window);

}  // namespace add
