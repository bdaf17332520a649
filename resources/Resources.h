// Names of the program's resources (see app.rc.in).
#pragma once

namespace res {

inline constexpr const wchar_t* kProgramIcon = L"DEFAULT_ICON";  // two people: also the add buttons
inline constexpr const wchar_t* kIconPeople = L"DEFAULT_ICON";
inline constexpr const wchar_t* kIconAbout = L"ICON_ABOUT";
inline constexpr const wchar_t* kIconWeb = L"ICON_WEB";
inline constexpr const wchar_t* kIconDelete = L"ICON_DELETE";
inline constexpr const wchar_t* kIconSearch = L"ICON_SEARCH";
inline constexpr const wchar_t* kIconSave = L"ICON_SAVE";
inline constexpr const wchar_t* kIconCamera = L"ICON_CAMERA";
inline constexpr const wchar_t* kIconRetype = L"ICON_RETYPE";
inline constexpr const wchar_t* kIconClearPhoto = L"ICON_CLEARPHOTO";

}  // namespace res
