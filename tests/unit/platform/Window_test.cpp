#include "platform/Window.h"

#include <gtest/gtest.h>

namespace {

using platform::ControlDef;
using platform::Kind;

// A definition whose control names a parent that is no group box of the table cannot be built.
const ControlDef kOrphan[] = {
    {"编辑框1", Kind::EditBox, "分组框9", 8, 8, 80, 24, nullptr, {}},
};
const platform::WindowDef kBroken{"坏窗口", 300, 200, nullptr, nullptr, nullptr, kOrphan};

int created = 0;
void CountCreated(platform::Window&) { ++created; }

const ControlDef kOne[] = {
    {"按钮1", Kind::Button, "分组框1", 8, 16, 80, 24, "确定", {}},
    {"分组框1", Kind::GroupBox, nullptr, 8, 8, 200, 100, "框", {}},
};
const platform::WindowDef kGood{"好窗口", 300, 200, nullptr, CountCreated, nullptr, kOne};

HWND FindOwn(const char* caption) {
  HWND h = nullptr;
  while ((h = FindWindowExW(nullptr, h, L"YslWindow", nullptr)) != nullptr) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    char text[64] = {};
    GetWindowTextA(h, text, sizeof(text));
    if (pid == GetCurrentProcessId() && std::string(text) == caption) return h;
  }
  return nullptr;
}

TEST(LoadWindow, ABrokenDefinitionFailsAndLeavesNoWindow) {
  EXPECT_FALSE(platform::LoadWindow(kBroken, nullptr, false));
  EXPECT_EQ(FindOwn("坏窗口"), nullptr);
}

TEST(LoadWindow, BuildsOnceRunsTheCreatedEventAndRefusesAGoneOwner) {
  created = 0;
  ASSERT_TRUE(platform::LoadWindow(kGood, nullptr, false));
  HWND w = FindOwn("好窗口");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(created, 1);
  EXPECT_TRUE(IsWindowVisible(w));
  // An open window is not built a second time.
  EXPECT_TRUE(platform::LoadWindow(kGood, nullptr, false));
  EXPECT_EQ(created, 1);
  DestroyWindow(w);
  // A non-modal load with an owner that no longer exists fails.
  EXPECT_FALSE(platform::LoadWindow(kGood, w, false));
  EXPECT_EQ(created, 1);
}

}  // namespace
