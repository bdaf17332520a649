// Placeholder until the skin library lands.
#include "app/SkinSetup.h"

namespace app {
void SkinSetup(platform::Window&) {}
void ReleaseSkinLibrary() {}
}  // namespace app
