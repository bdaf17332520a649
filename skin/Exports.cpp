// The exports of SkinH_EL.dll (undecorated names from SkinH_EL.def; stdcall: the callee removes its arguments).
#include <windows.h>

#include "skin/SkinLibrary.h"

// The skin bytes are read during the call only; the library keeps no pointer to them.
// The text and the three integers are reserved: callers pass an empty text and zeros.
extern "C" int __stdcall SkinH_AttachRes(const unsigned char* data, int size, const char* text, int reserved1,
                                         int reserved2, int reserved3) {
  (void)text;
  (void)reserved1;
  (void)reserved2;
  (void)reserved3;
  return skin::Attach(data, size);
}

// 1 turns the glow of the hot button on, 0 turns it off.
extern "C" int __stdcall SkinH_SetAero(int on) { return skin::SetAero(on); }

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // At FreeLibrary (reserved null) the windows must stop calling into this image; at process exit nothing
  // more is drawn, so nothing is undone.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) skin::Detach();
  return TRUE;
}
