/*
 * Builds real windows from small definition tables and checks what LoadWindow, failing commands
 * and name lookups do to them. The handlers in the tables leave their traces in namespace-level
 * variables, which a test resets before it loads and reads afterwards. Windows are found again by
 * caption, and a test destroys those it opened, because a definition whose window is still open is
 * not built anew. Where a command is meant to fail, a second thread answers the message box, since
 * the box holds up the testing thread until it is closed.
 */
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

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

// The button stands before the group box it names as parent, so this table also shows that a child
// may come first.
const ControlDef kOne[] = {
    {"按钮1", Kind::Button, "分组框1", 8, 16, 80, 24, "确定", {}},
    {"分组框1", Kind::GroupBox, nullptr, 8, 8, 200, 100, "框", {}},
};
const platform::WindowDef kGood{"好窗口", 300, 200, nullptr, CountCreated, nullptr, kOne};

// Walks the top-level windows of the class, each search going on after the last hit. The process
// check leaves out windows of the same caption that belong to other test programs running at the
// time. The text arrives in the ANSI code page, so the captions match only if the literals are in
// that encoding too.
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
  // The handle is kept on purpose: the next load passes it as the owner that is gone.
  DestroyWindow(w);
  // A non-modal load with an owner that no longer exists fails.
  EXPECT_FALSE(platform::LoadWindow(kGood, w, false));
  EXPECT_EQ(created, 1);
}

// ---- commands that fail ----

// Watches for message boxes of this process until stopped (for a minute at most), closing each with OK;
// keeps what the last one said.
class MessageBoxWatch {
 public:
  MessageBoxWatch() : thread_([this] { Watch(); }) {}
  ~MessageBoxWatch() { Stop(); }
  MessageBoxWatch(const MessageBoxWatch&) = delete;
  MessageBoxWatch& operator=(const MessageBoxWatch&) = delete;

  // Joining makes the thread's last writes visible, so shown, caption and text are to be read only
  // after this. A second call, as from the destructor, finds nothing to join.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int shown = 0;
  std::string caption, text;

 private:
  // Returning TRUE goes on to the next window, FALSE ends the enumeration at the first visible
  // dialog of this process. With no match the caller's handle stays null.
  static BOOL CALLBACK FindBox(HWND h, LPARAM found) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    char cls[16] = {};
    GetClassNameA(h, cls, sizeof(cls));
    if (pid != GetCurrentProcessId() || std::string(cls) != "#32770" || !IsWindowVisible(h)) return TRUE;
    *reinterpret_cast<HWND*>(found) = h;
    return FALSE;
  }
  void Watch() {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 0x20, 32 ms.
    for (const DWORD start = GetTickCount(); !stop_ && GetTickCount() - start < 60000;) {
      HWND box = nullptr;
      EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
      if (box) {
        char buffer[256] = {};
        GetWindowTextA(box, buffer, sizeof(buffer));
        caption = buffer;
        // Emptied so that a failed read of the message cannot leave the caption in its place.
        buffer[0] = '\0';
        GetDlgItemTextA(box, 0xFFFF, buffer, sizeof(buffer));
        text = buffer;
        ++shown;
        // Sent last, because the texts can be read only while the box exists.
        SendMessageW(box, WM_COMMAND, IDOK, 0);
      }
      Sleep(10);
    }
  }
  std::atomic<bool> stop_{false};
  // Declared last: members are initialised in this order, so the thread starts when the flag and
  // the results it uses already exist.
  std::thread thread_;
};

void RunOutOfMemory(platform::Window&) { throw std::bad_alloc(); }
void RunIntoABug(platform::Window&) { throw std::logic_error("a command's own mistake"); }
// An int has no what(), so the message can only call it unknown.
void ThrowNoStandardException(platform::Window&) { throw 42; }

HWND clickMe = nullptr;
void NoteButton(platform::Window& w) { clickMe = w.Control("按钮1"); }

const platform::WindowDef kOutOfMemoryWhenCreated{"内存窗口", 300, 200, nullptr, RunOutOfMemory, nullptr, {}};
// The button sits in a group box: its click reaches the window through the group box.
const ControlDef kOutOfMemoryButton[] = {
    {"按钮1", Kind::Button, "分组框1", 8, 20, 80, 24, "确定", {.onClick = RunOutOfMemory}},
    {"分组框1", Kind::GroupBox, nullptr, 8, 8, 200, 100, "框", {}},
};
// The created event here merely notes the button, so the one box counted comes from the click.
const platform::WindowDef kOutOfMemoryWhenClicked{"点击窗口", 300, 200, nullptr, NoteButton, nullptr,
                                                  kOutOfMemoryButton};
const platform::WindowDef kBugWhenCreated{"错误窗口", 300, 200, nullptr, RunIntoABug, nullptr, {}};
const platform::WindowDef kOddThrowWhenCreated{"异常窗口", 300, 200, nullptr, ThrowNoStandardException, nullptr, {}};

TEST(RunCommand, OutOfMemoryShowsTheMessageAndTheWindowGoesOn) {
  struct Case {
    const platform::WindowDef* def;
    bool click;
  };
  for (const Case& c : {Case{&kOutOfMemoryWhenCreated, false}, Case{&kOutOfMemoryWhenClicked, true}}) {
    SCOPED_TRACE(c.click ? "click" : "created event");
    // Started before the load, because the created event runs inside LoadWindow and its box would
    // otherwise wait there for an answer.
    MessageBoxWatch watch;
    clickMe = nullptr;
    ASSERT_TRUE(platform::LoadWindow(*c.def, nullptr, false));
    if (c.click) {
      ASSERT_NE(clickMe, nullptr);
      // SendMessageW returns only when the click has been handled, so the box has come and gone
      // before the watch stops.
      SendMessageW(clickMe, BM_CLICK, 0, 0);
    }
    watch.Stop();
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(watch.caption, "温馨提示");
    EXPECT_EQ(watch.text, "内存不足，此操作没有完成，谢谢！");
    HWND w = FindOwn(c.def->caption);
    EXPECT_TRUE(w && IsWindowVisible(w));
    DestroyWindow(w);
  }
}

TEST(RunCommand, AnyOtherExceptionIsAnInternalErrorAndTheWindowGoesOn) {
  struct Case {
    const platform::WindowDef* def;
    const char* text;
  };
  for (const Case& c : {Case{&kBugWhenCreated, "此操作没有完成：程序内部错误（a command's own mistake）"},
                        Case{&kOddThrowWhenCreated, "此操作没有完成：程序内部错误（未知异常）"}}) {
    SCOPED_TRACE(c.def->caption);
    MessageBoxWatch watch;
    EXPECT_TRUE(platform::LoadWindow(*c.def, nullptr, false));
    watch.Stop();
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(watch.caption, "温馨提示");
    EXPECT_EQ(watch.text, c.text);
    HWND w = FindOwn(c.def->caption);
    EXPECT_TRUE(w && IsWindowVisible(w));
    DestroyWindow(w);
  }
}

// ---- control names ----

platform::Window* named = nullptr;
// The pointer is good only while the window lives; the test destroys the window as its last step.
void NoteWindow(platform::Window& w) { named = &w; }

const platform::DialogSpec kOpen{platform::DialogKind::Open, "相片.jpg", nullptr, nullptr, 0};
const ControlDef kNamed[] = {
    {"编辑框1", Kind::EditBox, nullptr, 8, 8, 120, 24, "文字", {}},
    {"通用对话框1", Kind::CommonDlg, nullptr, 0, 0, 0, 0, nullptr, {.dialog = &kOpen}},
};
const platform::WindowDef kNames{"名字窗口", 300, 200, nullptr, NoteWindow, nullptr, kNamed};

// The known names are read first, to show that the lookups work. What an unknown name does depends
// on NDEBUG, so a single build checks only one of the two branches.
TEST(Window, AControlNameTheTableDoesNotHoldIsAProgrammingError) {
  named = nullptr;
  ASSERT_TRUE(platform::LoadWindow(kNames, nullptr, false));
  ASSERT_NE(named, nullptr);
  platform::Window& w = *named;
  EXPECT_EQ(w.Text("编辑框1"), "文字");
  EXPECT_EQ(w.DialogFileName("通用对话框1"), "相片.jpg");
  constexpr const char* kUnknown = "编辑框9";
#ifdef NDEBUG
  // A release build goes on quietly: nothing found, nothing changed.
  EXPECT_EQ(w.Control(kUnknown), nullptr);
  EXPECT_EQ(w.Text(kUnknown), "");
  EXPECT_TRUE(w.Picture(kUnknown).empty());
  EXPECT_EQ(w.DialogFileName(kUnknown), "");
  EXPECT_FALSE(w.OpenDialog(kUnknown));
  w.SetText(kUnknown, "别处");
  w.AppendText(kUnknown, "别处");
  w.SetPicture(kUnknown, {1, 2, 3});
  // The only edit box still has its own text, so the writes above did not land in it.
  EXPECT_EQ(w.Text("编辑框1"), "文字");
#else
  constexpr const char* kNoSuchControl = "holds no control of that name";
  // A death test runs its statement in a child process, so this process and its window go on to
  // the next one. The pattern is looked for in what the child wrote to stderr.
  EXPECT_DEATH(w.Control(kUnknown), kNoSuchControl);
  EXPECT_DEATH(w.Text(kUnknown), kNoSuchControl);
  EXPECT_DEATH(w.SetText(kUnknown, "别处"), kNoSuchControl);
  EXPECT_DEATH(w.DialogFileName(kUnknown), kNoSuchControl);
  EXPECT_DEATH(w.OpenDialog(kUnknown), kNoSuchControl);
#endif
  DestroyWindow(w.Handle());
}

}  // namespace
