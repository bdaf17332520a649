// The user's settings of the program: values under HKEY_CURRENT_USER\Software\YanShuLu.
#pragma once

namespace os {

// Writes the value, creating the key when there is none; false when the system refuses.
bool WriteUserSetting(const wchar_t* name, unsigned long type, const void* data, unsigned long size);

// Reads a value of exactly this type and size into data; false for a missing value or any other one.
bool ReadUserSetting(const wchar_t* name, unsigned long type, void* data, unsigned long size);

}  // namespace os
