// Benchmark: the contact list window (全部联系人) at 1,000 and 10,000 contacts, in this process, medians.
//   open:     from the command until the first rows are painted (the names listed by the search box's
//             suggestions before, the shown rows read);
//   key cold: the first filter keystroke that needs the numbers and texts, until painted: the records are
//             then read in the background;
//   read all: from that keystroke until every record is read and the status line says so again, the window
//             answering all along;
//   key:      a filter keystroke after that ("z", "zs", "138" in turns), until the rows are painted;
//   sort:     a click on the 姓名 header (by pinyin, the two ways in turns), until painted;
//   memory:   the working set the open window adds, after the first paint and after every record was read;
//   and three yardsticks of the system alone, with nothing of ours: a bare window of the same size with the
//   same controls and as many rows, opened until painted; its list view given a new count of rows
//   (LVM_SETITEMCOUNT); and a repaint of its rows. Under Wine each is a fixed cost of tens of milliseconds,
//   whatever the number of contacts.
// Goals at 10,000: open <= 150 ms, key <= 16 ms, sort <= 50 ms, memory <= 30 MB.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "os/RunDirectory.h"
#include "tests/bench/BenchNames.h"
#include "platform/Window.h"
#include "query/ContactListWindow.h"
#include "query/ContactSuggestions.h"
#include "query/QueryWindow.h"
#include "store/ContactStore.h"
#include "tests/bench/BenchClock.h"
#include "tests/bench/BenchStore.h"

namespace {

constexpr int kRounds = 21;
const int kSizes[] = {1000, 10000};


bool MakeStore(const std::string& root, int contacts) {
  CreateDirectoryA(root.c_str(), nullptr);
  CreateDirectoryA((root + "\\data").c_str(), nullptr);
  CreateDirectoryA((root + "\\data\\联系人资料").c_str(), nullptr);
  store::SetRootForTesting(root);
  for (int i = 0; i < contacts; ++i) {
    const std::string name = Hanzi(kSurnames, i % 100) + Hanzi(kGiven, i / 100);
    char phone[16];
    std::snprintf(phone, sizeof phone, "139%08d", i * 7919 % 100000000);
    const std::string text = "[个人信息1]\r\n姓名=" + name + "\r\n[个人信息4]\r\n关系=同学\r\n[个人信息6]\r\n腾讯QQ=" +
                             std::to_string(100000 + i) + "\r\n[个人信息8]\r\n联系电话=" + phone +
                             "\r\n[个人信息9]\r\n家庭地址=北京市海淀区\r\n";
    HANDLE f = CreateFileA(store::ContactRecordPath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    const bool ok = WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) && put == text.size();
    CloseHandle(f);
    if (!ok) return false;
  }
  return true;
}

// The bare window: the same controls as the list's, its rows given by the simplest owner.
LRESULT CALLBACK BareProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  static wchar_t cell[] = L"\u5F20\u4E09";  // 张三
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == LVN_GETDISPINFOW) {
    auto& item = reinterpret_cast<NMLVDISPINFOW*>(lp)->item;
    if (item.mask & LVIF_TEXT) item.pszText = cell;
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

struct Bare {
  HWND window = nullptr, list = nullptr;
};

Bare OpenBare(int rows) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = BareProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"BareList";
    registered = RegisterClassExW(&wc) != 0;
  }
  Bare b;
  b.window = CreateWindowExW(0, L"BareList", L"bare", WS_OVERLAPPEDWINDOW, 100, 100, 760, 520, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  if (!b.window) return b;
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 8, 8, 728, 24, b.window,
                              nullptr, nullptr, nullptr);
  b.list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                           WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 8, 40, 704, 420,
                           b.window, nullptr, nullptr, nullptr);
  HWND status = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 8, 468, 728, 20, b.window, nullptr,
                                nullptr, nullptr);
  for (HWND c : {edit, b.list, status}) SendMessageW(c, WM_SETFONT, font, FALSE);
  ListView_SetExtendedListViewStyle(b.list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (int c = 0; c < 6; ++c) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = const_cast<wchar_t*>(L"\u59D3\u540D");  // 姓名
    col.cx = 110;
    SendMessageW(b.list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
  }
  SendMessageW(b.list, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows), 0);
  ShowWindow(b.window, SW_SHOW);
  UpdateWindow(b.window);
  UpdateWindow(b.list);
  return b;
}

double WorkingSetMb() {
  PROCESS_MEMORY_COUNTERS pmc{sizeof(pmc)};
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc));
  return static_cast<double>(pmc.WorkingSetSize) / (1024.0 * 1024.0);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

struct Opened {
  HWND window = nullptr, filter = nullptr, list = nullptr, status = nullptr;
};

// Takes the window's messages until its status line no longer says the records are being read.
double WaitAllRead(const Opened& o, double t0) {
  for (;;) {
    wchar_t text[128] = {};
    GetWindowTextW(o.status, text, 128);
    if (std::wstring(text).find(L"\u6B63\u5728\u8BFB\u53D6") == std::wstring::npos) return bench::NowMs() - t0;  // 正在读取
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    Pump();
  }
}

// Opens the list and paints it; the time until its first rows are on the screen.
double Open(platform::Window& query, Opened* out) {
  const double t0 = bench::NowMs();
  query::OpenContactList(query);
  HWND w = FindWindowW(query::kContactListClass, nullptr);
  if (!w) return -1;
  UpdateWindow(w);
  HWND list = FindWindowExW(w, nullptr, WC_LISTVIEWW, nullptr);
  UpdateWindow(list);
  const double t = bench::NowMs() - t0;
  *out = Opened{w, FindWindowExW(w, nullptr, L"Edit", nullptr), list, FindWindowExW(w, nullptr, L"Static", nullptr)};
  return t;
}

double Type(const Opened& o, const wchar_t* text) {
  const double t0 = bench::NowMs();
  SetWindowTextW(o.filter, text);  // EN_CHANGE comes back at once: the filter runs inside
  UpdateWindow(o.list);
  return bench::NowMs() - t0;
}

double ClickNameHeader(const Opened& o) {
  NMLISTVIEW click{};
  click.hdr.hwndFrom = o.list;
  click.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(o.list));
  click.hdr.code = LVN_COLUMNCLICK;
  click.iItem = -1;
  click.iSubItem = 0;
  const double t0 = bench::NowMs();
  SendMessageW(o.window, WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
  UpdateWindow(o.list);
  return bench::NowMs() - t0;
}

// The window as it is on the screen, as a 24-bit BMP (the benchmark has no skin: the system's look).
void SaveWindowBmp(HWND w, const std::string& path) {
  RECT r{};
  GetWindowRect(w, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB};
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bmp) {
    HGDIOBJ old = SelectObject(dc, bmp);
    BitBlt(dc, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    SelectObject(dc, old);
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u, image = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{0x4D42, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + image, 0, 0,
                          sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
      DWORD put = 0;
      WriteFile(f, &file, sizeof file, &put, nullptr);
      WriteFile(f, &info.bmiHeader, sizeof info.bmiHeader, &put, nullptr);
      WriteFile(f, bits, image, &put, nullptr);
      CloseHandle(f);
    }
    DeleteObject(bmp);
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

}  // namespace

int main() {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  const std::string base = os::RunDirectory() + "\\bench-contact-list";
  CreateDirectoryA(base.c_str(), nullptr);
  std::printf("%-8s %9s %9s %9s %9s %9s %10s %12s | %9s %11s %11s\n", "contacts", "open ms", "key cold",
              "read all", "key ms", "sort ms", "memory MB", "all read MB", "bare open", "setcount ms", "repaint ms");
  for (const int size : kSizes) {
    const std::string root = base + "\\" + std::to_string(size);
    bench::RemoveStore(root);
    if (!MakeStore(root, size)) {
      std::printf("could not make the store of %d contacts\n", size);
      return 1;
    }
    if (!platform::LoadWindow(query::kQueryWindow, nullptr, false)) {
      std::printf("no query window\n");
      return 1;
    }
    HWND queryHandle = FindWindowW(nullptr, L"\u96C1\u4E66\u5F55 V1.0");
    platform::Window* query = queryHandle ? platform::LoadedWindow(queryHandle) : nullptr;
    if (!query) {
      std::printf("no query window\n");
      return 1;
    }
    Pump();
    query::KnownContacts();  // the names listed, as the search box's suggestions list them at the start
    std::vector<double> open, keys, sorts, cold, readAll, bareOpen, setCount, repaint;
    double memory = 0, allRead = 0;
    for (int round = 0; round < kRounds; ++round) {
      const double before = WorkingSetMb();
      Opened o;
      open.push_back(Open(*query, &o));
      if (!o.window) {
        std::printf("the list did not open\n");
        return 1;
      }
      if (round == kRounds / 2) memory = WorkingSetMb() - before;
      if (round == 0) SaveWindowBmp(o.window, base + "\\contact-list-" + std::to_string(size) + ".bmp");
      const double typed0 = bench::NowMs();
      cold.push_back(Type(o, L"138"));  // no name matches: every record to be read
      readAll.push_back(WaitAllRead(o, typed0));
      if (round == kRounds / 2) allRead = WorkingSetMb() - before;
      const wchar_t* const typed[] = {L"z", L"zs", L"138", L""};
      for (const wchar_t* t : typed) keys.push_back(Type(o, t));
      sorts.push_back(ClickNameHeader(o));
      sorts.push_back(ClickNameHeader(o));
      DestroyWindow(o.window);
      Pump();
      // The yardsticks: the bare window opened, its list view asked for a new count of rows, and its rows
      // repainted.
      double t0 = bench::NowMs();
      const Bare bare = OpenBare(size);
      bareOpen.push_back(bench::NowMs() - t0);
      if (!bare.list) {
        std::printf("no bare window\n");
        return 1;
      }
      t0 = bench::NowMs();
      SendMessageW(bare.list, LVM_SETITEMCOUNT, static_cast<WPARAM>(size / 2), 0);
      UpdateWindow(bare.list);
      setCount.push_back(bench::NowMs() - t0);
      t0 = bench::NowMs();
      InvalidateRect(bare.list, nullptr, FALSE);
      UpdateWindow(bare.list);
      repaint.push_back(bench::NowMs() - t0);
      DestroyWindow(bare.window);
      Pump();
    }
    std::printf("%-8d %9.1f %9.1f %9.1f %9.2f %9.2f %10.1f %12.1f | %9.1f %11.2f %11.2f\n", size,
                bench::Median(open), bench::Median(cold), bench::Median(readAll), bench::Median(keys), bench::Median(sorts), memory, allRead, bench::Median(bareOpen), bench::Median(setCount),
                bench::Median(repaint));
    DestroyWindow(queryHandle);
    Pump();
    bench::RemoveStore(root);
  }
  return 0;
}
