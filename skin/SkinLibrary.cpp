// Attaching a skin to the calling thread's windows, those that exist and those created later, and taking
// it away again; bad skin bytes leave the windows as the system draws them.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "skin/Dress.h"
#include "skin/SkinLibrary.h"
#include "skin/SkinFormat.h"

namespace skin {

namespace {

struct Attachment {
  Look look;
  DWORD thread = 0;
  HHOOK createHook = nullptr;   // WH_CBT: notes windows as they are created
  HHOOK messageHook = nullptr;  // WH_GETMESSAGE: dresses the noted ones once their creator is done with them
  std::vector<HWND> pending;
  std::vector<HWND> dressed;
};

Attachment* g_attachment = nullptr;
bool g_aero = false;

// A window is dressed only after its creation has finished and the program has set it up (its own
// subclassing included), so that the skin sees the colours the program answers.
constexpr size_t kMaxPending = 4096;

void Dress(HWND hwnd) {
  const Part part = Classify(hwnd);
  if (part == Part::None) return;
  if (SetWindowSubclass(hwnd, DressProc, kSubclassId, static_cast<DWORD_PTR>(part))) {
    auto& dressed = g_attachment->dressed;
    if (std::find(dressed.begin(), dressed.end(), hwnd) == dressed.end()) dressed.push_back(hwnd);
  }
}

BOOL CALLBACK DressChild(HWND hwnd, LPARAM) {
  Dress(hwnd);
  return TRUE;
}

BOOL CALLBACK DressTopLevel(HWND hwnd, LPARAM) {
  if (Classify(hwnd) != Part::Frame) return TRUE;
  Dress(hwnd);
  EnumChildWindows(hwnd, DressChild, 0);  // recurses into grandchildren
  Redraw(hwnd);
  return TRUE;
}

void DressPending() {
  if (!g_attachment || g_attachment->pending.empty()) return;
  std::vector<HWND> windows;
  windows.swap(g_attachment->pending);
  std::vector<HWND> roots;
  for (HWND hwnd : windows) {
    if (!IsWindow(hwnd)) continue;
    Dress(hwnd);
    HWND root = GetAncestor(hwnd, GA_ROOT);
    if (root && std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  }
  // Anything already shown was drawn by the system before it was dressed.
  for (HWND root : roots) {
    if (IsWindowVisible(root)) Redraw(root);
  }
}

LRESULT CALLBACK CreateHook(int code, WPARAM wp, LPARAM lp) {
  if (g_attachment) {
    auto& pending = g_attachment->pending;
    if (code == HCBT_CREATEWND && pending.size() < kMaxPending) {
      pending.push_back(reinterpret_cast<HWND>(wp));
    } else if (code == HCBT_DESTROYWND) {
      pending.erase(std::remove(pending.begin(), pending.end(), reinterpret_cast<HWND>(wp)), pending.end());
      auto& dressed = g_attachment->dressed;
      dressed.erase(std::remove(dressed.begin(), dressed.end(), reinterpret_cast<HWND>(wp)), dressed.end());
    }
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK MessageHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) DressPending();
  return CallNextHookEx(nullptr, code, wp, lp);
}

void ReleaseLook(Look& look) {
  if (look.backgroundBrush) DeleteObject(look.backgroundBrush);
  if (look.editBrush) DeleteObject(look.editBrush);
  look.backgroundBrush = look.editBrush = nullptr;
}

bool MakeLook(const Skin& parsed, Look* look) {
  Look made;
  made.skin = parsed;
  made.background = made.Colour(Colour::Background);
  made.editBackground = made.Colour(Colour::EditBackground);
  made.backgroundBrush = CreateSolidBrush(made.background);
  made.editBrush = CreateSolidBrush(made.editBackground);
  made.aero = g_aero;
  if (!made.backgroundBrush || !made.editBrush) {
    ReleaseLook(made);
    return false;
  }
  *look = made;
  return true;
}

BOOL CALLBACK RedrawTopLevel(HWND hwnd, LPARAM) {
  if (Classify(hwnd) == Part::Frame) Redraw(hwnd);
  return TRUE;
}

}  // namespace

// Back to the system's drawing: subclasses removed (from the owning thread only), hooks gone, windows redrawn.
void Detach() {
  Attachment* a = g_attachment;
  if (!a) return;
  const bool ownThread = a->thread == GetCurrentThreadId();
  if (a->createHook) UnhookWindowsHookEx(a->createHook);
  if (a->messageHook) UnhookWindowsHookEx(a->messageHook);
  g_attachment = nullptr;  // from here on DressProc passes everything straight through
  if (ownThread) {
    for (HWND hwnd : a->dressed) {
      if (IsWindow(hwnd)) RemoveWindowSubclass(hwnd, DressProc, kSubclassId);
    }
    EnumThreadWindows(a->thread, RedrawTopLevel, 0);
  }
  ReleaseLook(a->look);
  delete a;
}

int Attach(const unsigned char* data, int size) {
  Skin parsed;
  const ParseError error =
      size > 0 ? ParseSkin(data, static_cast<size_t>(size), &parsed) : ParseSkin(nullptr, 0, &parsed);
  if (error != ParseError::None) {
    Detach();
    return static_cast<int>(error);
  }
  Look look;
  if (!MakeLook(parsed, &look)) {
    Detach();
    return -1;
  }
  const DWORD thread = GetCurrentThreadId();
  if (g_attachment && g_attachment->thread != thread) Detach();
  if (!g_attachment) {
    auto* a = new (std::nothrow) Attachment;
    if (!a) {
      ReleaseLook(look);
      return -1;
    }
    a->thread = thread;
    a->createHook = SetWindowsHookExW(WH_CBT, CreateHook, nullptr, thread);
    a->messageHook = SetWindowsHookExW(WH_GETMESSAGE, MessageHook, nullptr, thread);
    g_attachment = a;
  }
  ReleaseLook(g_attachment->look);
  g_attachment->look = look;
  EnumThreadWindows(thread, DressTopLevel, 0);
  return 0;
}

int SetAero(int on) {
  g_aero = on != 0;
  if (g_attachment) {
    g_attachment->look.aero = g_aero;
    EnumThreadWindows(g_attachment->thread, RedrawTopLevel, 0);
  }
  return 0;
}

const Look* CurrentLook() { return g_attachment ? &g_attachment->look : nullptr; }

}  // namespace skin
