// The start-up window: look-up, deletion, the contact sheet, the about box, the author page, the add window.
#pragma once

#include "platform/Window.h"

namespace query {

extern const platform::WindowDef kQueryWindow;

// Build-time settings of the about box and the author page.
extern const char* const kAboutText;
extern const char* const kAuthorPageAddress;

void ShowAbout(platform::Window& window);
void OpenAuthorPage(platform::Window& window);
void OpenAddWindow(platform::Window& window);
void SearchContact(platform::Window& window);
void DeleteContact(platform::Window& window);
void ExportContactSheet(platform::Window& window);

}  // namespace query
