// Process start and end: the run directory, the start-up window, the main loop, the exit code.
#include <windows.h>
#include <commctrl.h>

#include "app/RuntimeErrorStop.h"
#include "app/SkinSetup.h"
#include "os/RunDirectory.h"
#include "platform/Window.h"
#include "query/QueryWindow.h"
#include "store/ContactStore.h"

namespace {

// The query window with the program's one bound window event: its created event runs the skin step.
platform::WindowDef StartupWindow() {
  platform::WindowDef def = query::kQueryWindow;
  def.onCreated = app::SkinSetup;
  return def;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  os::InitRunDirectory();
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);

  query::RestoreLargePhotoChoice();
  static const platform::WindowDef startup = StartupWindow();
  if (!platform::LoadWindow(startup, nullptr, false)) {
    app::RuntimeErrorStop("载入启动窗口失败", 0);
  }
  // What an earlier run's end cut short, once the window is up (it can mean a walk through a big folder).
  store::RemoveStaleTemporaryFiles();
  const int code = platform::RunMainLoop();
  app::ReleaseSkinLibrary();
  return code;
}
