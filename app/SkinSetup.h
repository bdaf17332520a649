// The skin step of start-up: the skin library written beside the program, skin 11 attached, aero set.
#pragma once

namespace platform {
class Window;
}

namespace app {

// The created event of the start-up window.
void SkinSetup(platform::Window& window);

// Releases the skin library's handles at the normal end of the program.
void ReleaseSkinLibrary();

}  // namespace app
