// The boxes that hold the ten fields, the same names in both windows: field 1 in 编辑框2,
// fields 2 to 9 in 编辑框3 to 编辑框10, field 10 in 编辑框1.
#pragma once

namespace add {

inline constexpr const char* kFieldBoxes[10] = {"编辑框2", "编辑框3", "编辑框4", "编辑框5", "编辑框6",
                                                "编辑框7", "编辑框8", "编辑框9", "编辑框10", "编辑框1"};

}  // namespace add
