// The runtime-error box and the exit with code -1.
#include "app/RuntimeErrorStop.h"

#include <windows.h>

#include <string>

namespace app {

void RuntimeErrorStop(const std::string& text, int code) {
  std::string message = "运行时出错!\r\n\r\n";
  if (code != 0) message += "错误代码：" + std::to_string(code) + "\r\n\r\n";
  if (!text.empty()) message += "错误信息：" + text + "\r\n";
  MessageBoxA(nullptr, message.c_str(), "错误", MB_OK | MB_ICONSTOP);
  ExitProcess(static_cast<UINT>(-1));
}

}  // namespace app
