// Why a file operation failed, in words a user understands (GBK).
#pragma once

#include <string>

namespace os {

// A short reason for a system error code from a file operation, e.g. "文件正被其他程序使用".
std::string DescribeFileError(unsigned long code);

}  // namespace os
