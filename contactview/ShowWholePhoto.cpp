// The whole-photo command of both windows.
#include "contactview/ShowWholePhoto.h"

#include "contactview/FieldBoxes.h"
#include "platform/PhotoWindow.h"

namespace contactview {

// Both windows name their photo box and their name box alike.
void ShowWholePhoto(platform::Window& window) {
  platform::OpenPhotoWindow(window.Handle(), window.Picture(kPicture1), window.Text(kEdit2));
}

}  // namespace contactview
