// 全部联系人: every stored contact in one resizable list, in pinyin order, filtered as the user types.
#pragma once

#include <windows.h>

#include "platform/Window.h"

namespace query {

inline constexpr wchar_t kContactListClass[] = L"YslContactList";
inline constexpr char kContactListTitle[] = "全部联系人 - 雁书录";

// The query window's menu item and Ctrl+L: opens the list owned by the query window, or brings an open one
// to the front.
void OpenContactList(platform::Window& window);

}  // namespace query
