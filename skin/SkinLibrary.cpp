// Attaching a skin to the calling thread's windows, those that exist and those created later, and taking
// it away again; bad skin bytes leave the windows as the system draws them.
#include <windows.h>

#include <commctrl.h>

#include <utility>

#include "skin/Dress.h"
#include "skin/SkinLibrary.h"
#include "skin/SkinFormat.h"

namespace skin {

namespace {

// A set of windows of fixed capacity (the library uses no heap of the C++ runtime).
class WindowList {
 public:
  static constexpr int kCapacity = 4096;
  int Size() const { return size_; }
  HWND operator[](int i) const { return items_[i]; }
  bool Contains(HWND h) const {
    for (int i = 0; i < size_; ++i) {
      if (items_[i] == h) return true;
    }
    return false;
  }
  bool Add(HWND h) {
    if (size_ == kCapacity) return false;
    items_[size_++] = h;
    return true;
  }
  void Remove(HWND h) {
    int kept = 0;
    for (int i = 0; i < size_; ++i) {
      if (items_[i] != h) items_[kept++] = items_[i];
    }
    size_ = kept;
  }
  void Clear() { size_ = 0; }
  // Drops handles of windows that no longer exist.
  void Purge() {
    int kept = 0;
    for (int i = 0; i < size_; ++i) {
      if (IsWindow(items_[i])) items_[kept++] = items_[i];
    }
    size_ = kept;
  }

 private:
  HWND items_[kCapacity];
  int size_ = 0;
};

struct Attachment {
  Look look;
  DWORD thread = 0;
  HHOOK createHook = nullptr;   // WH_CBT: notes windows as they are created
  HHOOK messageHook = nullptr;  // WH_GETMESSAGE: dresses the noted ones once their creator is done with them
  // A window is dressed only after its creation has finished and the program has set it up (its own
  // subclassing included), so that the skin sees the colours the program answers.
  WindowList pending;
  WindowList dressed;
};

Attachment g_storage;
Attachment* g_attachment = nullptr;  // &g_storage while a skin is attached
bool g_aero = false;
WindowList g_batch, g_roots;         // scratch lists of DressPending

void Dress(HWND hwnd) {
  const Part part = Classify(hwnd);
  if (part == Part::None) return;
  WindowList& dressed = g_attachment->dressed;
  // A window that cannot be listed is not dressed: every dressed window must be taken back at detach.
  if (!dressed.Contains(hwnd) && !dressed.Add(hwnd)) {
    dressed.Purge();
    if (!dressed.Add(hwnd)) return;
  }
  if (!SetWindowSubclass(hwnd, DressProc, kSubclassId, static_cast<DWORD_PTR>(part))) dressed.Remove(hwnd);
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
  if (!g_attachment || g_attachment->pending.Size() == 0) return;
  g_batch = g_attachment->pending;  // dressing may create no windows, but a hook may run meanwhile
  g_attachment->pending.Clear();
  g_roots.Clear();
  for (int i = 0; i < g_batch.Size(); ++i) {
    HWND hwnd = g_batch[i];
    if (!IsWindow(hwnd)) continue;
    Dress(hwnd);
    HWND root = GetAncestor(hwnd, GA_ROOT);
    if (root && !g_roots.Contains(root)) g_roots.Add(root);
  }
  // Anything already shown was drawn by the system before it was dressed.
  for (int i = 0; i < g_roots.Size(); ++i) {
    if (IsWindowVisible(g_roots[i])) Redraw(g_roots[i]);
  }
}

LRESULT CALLBACK CreateHook(int code, WPARAM wp, LPARAM lp) {
  if (g_attachment) {
    HWND hwnd = reinterpret_cast<HWND>(wp);
    if (code == HCBT_CREATEWND) {
      WindowList& pending = g_attachment->pending;
      if (!pending.Add(hwnd)) {
        pending.Purge();
        pending.Add(hwnd);  // past the capacity a window simply stays undressed
      }
    } else if (code == HCBT_DESTROYWND) {
      g_attachment->pending.Remove(hwnd);
      g_attachment->dressed.Remove(hwnd);
    }
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK MessageHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) DressPending();
  return CallNextHookEx(nullptr, code, wp, lp);
}

// False when the brushes cannot be had; what was made goes with `made`.
bool MakeLook(const Skin& parsed, Look* look) {
  Look made;
  made.skin = parsed;
  made.background = made.Colour(Colour::Background);
  made.editBackground = made.Colour(Colour::EditBackground);
  made.backgroundBrush.Reset(CreateSolidBrush(made.background));
  made.editBrush.Reset(CreateSolidBrush(made.editBackground));
  made.aero = g_aero;
  if (!made.backgroundBrush || !made.editBrush) return false;
  *look = std::move(made);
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
    for (int i = 0; i < a->dressed.Size(); ++i) {
      if (IsWindow(a->dressed[i])) RemoveWindowSubclass(a->dressed[i], DressProc, kSubclassId);
    }
    EnumThreadWindows(a->thread, RedrawTopLevel, 0);
  }
  a->look = Look();  // the brushes go once no window is dressed with them
  a->pending.Clear();
  a->dressed.Clear();
  a->createHook = a->messageHook = nullptr;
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
    Attachment* a = &g_storage;
    a->thread = thread;
    a->createHook = SetWindowsHookExW(WH_CBT, CreateHook, nullptr, thread);
    a->messageHook = SetWindowsHookExW(WH_GETMESSAGE, MessageHook, nullptr, thread);
    g_attachment = a;
  }
  g_attachment->look = std::move(look);  // the brushes of the look it replaces go with it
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

void ForgetWindow(HWND hwnd) {
  if (g_attachment) g_attachment->dressed.Remove(hwnd);
}

const Look* CurrentLook() { return g_attachment ? &g_attachment->look : nullptr; }

}  // namespace skin
