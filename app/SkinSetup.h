// The skin step of start-up: the skin library written beside the program, skin 11 attached, aero set.
#pragma once

#include <span>
#include <string>

namespace platform {
class Window;
}

namespace app {

// The created event of the start-up window.
void SkinSetup(platform::Window& window);

// Its steps, each usable alone.
// SkinH_EL.dll beside the program: written from the carried image when missing, then hidden.
void EnsureSkinLibraryFile();
// Skin `number` (1..33) handed to the library; any other number hands it no skin.
void AttachEmbeddedSkin(int number);
void ApplySkinAero();

// The rule of EnsureSkinLibraryFile for any path and image: a present file or folder is left as it is,
// unless it is a strict prefix of the image (a write of ours cut short), which is written anew.
void EnsureLibraryFile(const std::string& path, std::span<const unsigned char> image);

// Releases the skin library's handles at the normal end of the program.
void ReleaseSkinLibrary();

}  // namespace app
