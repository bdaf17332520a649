// UTF-8 text and the UTF-16 units of a Unicode record file, converted without Win32 so that the record's
// bytes and its parse build natively too (base/Utf8.h).
#pragma once

#include "base/Utf8.h"

namespace store {

using base::UnitsToUtf8;
using base::Utf8ToUnits;

}  // namespace store
