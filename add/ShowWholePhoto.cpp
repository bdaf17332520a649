#include "add/ShowWholePhoto.h"

#include "add/AddWindow.h"
#include "add/FieldBoxes.h"
#include "platform/PhotoWindow.h"

namespace add {

// Both windows name their photo box and their name box alike.
void ShowWholePhoto(platform::Window& window) {
  platform::OpenPhotoWindow(window.Handle(), window.Picture(kPicture1), window.Text(kEdit2));
}

}  // namespace add
