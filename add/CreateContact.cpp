// Choosing the photo and storing the entered contact.
#include "add/AddWindow.h"

namespace add {

void ChoosePhoto(platform::Window&) {}
void CreateContact(platform::Window&) {}

}  // namespace add
