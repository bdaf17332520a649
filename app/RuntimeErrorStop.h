// The one fatal stop: a runtime-error box, then exit code -1.
#pragma once

#include <string>

namespace app {

// Shows "运行时出错!" with the error code (when not 0) and the message text (when not empty),
// caption "错误", the stop icon, no owner; then ends the process with exit code -1.
[[noreturn]] void RuntimeErrorStop(const std::string& text, int code);

}  // namespace app
