// The contact list: a filter box, a virtual report list view and a status line in a resizable window of its
// own, owned by the query window. Names come from the folder listing; the other columns are read from a
// record only when its row is shown (LVN_GETDISPINFO), or when the filter needs its numbers or its text.
// Enter or a double-click shows the contact in the query window as a search would. Esc clears the filter,
// then closes. The state hangs off the window's extra bytes, not GWLP_USERDATA: the main loop reads that of
// every top-level window as a loaded window's state.
#include "query/ContactListWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/Text.h"
#include "query/QueryWindow.h"
#include "resources/Resources.h"
#include "store/ContactListing.h"
#include "store/RecordText.h"
#include "suggest/NameMatch.h"

namespace query {
namespace {

const char kCue[] = "输入姓名、拼音或号码筛选";

constexpr int kWidth = 760, kHeight = 520;        // outer size at first opening
constexpr int kMinWidth = 420, kMinHeight = 260;  // outer size
constexpr int kMargin = 8, kFilterHeight = 24, kStatusHeight = 20;
constexpr UINT_PTR kSubclassId = 1;
constexpr int kFilterId = 1, kListId = 2, kStatusId = 3;

// The columns after 姓名, each a field of the record (store::kContactFields, table order).
struct Column {
  const char* header;
  int width;
  size_t field;  // index into kContactFields; the name column has none
};
constexpr Column kColumns[] = {
    {"姓名", 110, 0}, {"联系电话", 120, 7}, {"腾讯QQ", 100, 5}, {"关系", 70, 3}, {"家庭地址", 180, 8}, {"备注", 150, 4},
};
constexpr size_t kColumnCount = std::size(kColumns);

struct Row {
  std::string name;  // the program's text (GBK), as the folder lists it
  std::wstring wideName;
  suggest::Name prepared;
  bool read = false;
  std::array<std::wstring, kColumnCount> cells;  // [0] unused: the name is wideName
  std::string phone, qq;                         // for the filter's digits
};

struct ListState {
  HWND owner = nullptr;  // the query window
  HWND filter = nullptr, list = nullptr, status = nullptr;
  std::vector<Row> rows;     // in list order
  std::vector<size_t> shown; // indexes into rows, in list order
};

HWND g_open = nullptr;  // the one open list

ListState* StateOf(HWND hwnd) { return reinterpret_cast<ListState*>(GetWindowLongPtrW(hwnd, 0)); }

void ReadRow(Row& r) {
  if (r.read) return;
  const std::array<std::string, 10> values = store::ReadContactFields(r.name);
  for (size_t c = 1; c < kColumnCount; ++c) r.cells[c] = base::TextToWide(values[kColumns[c].field]);
  r.phone = values[7];
  r.qq = values[5];
  r.read = true;
}

void LoadRows(ListState& s) {
  s.rows.clear();
  for (const std::string& name : store::ListContactNames()) {
    Row r;
    r.name = name;
    r.wideName = base::TextToWide(name);
    r.prepared = suggest::PrepareName(base::TextToUtf8(name));
    s.rows.push_back(std::move(r));
  }
  std::sort(s.rows.begin(), s.rows.end(), [](const Row& a, const Row& b) {
    return suggest::ListedBefore(a.prepared, a.name, b.prepared, b.name);
  });
}

std::wstring FilterText(const ListState& s) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(s.filter)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(s.filter, text.data(), static_cast<int>(text.size()))));
  return text;
}

// "共 10000 位联系人", or "筛选出 12 位，共 10000 位" while a filter is typed.
void ShowCount(const ListState& s, bool filtered) {
  char text[96];
  if (filtered) {
    std::snprintf(text, sizeof text, "筛选出 %zu 位，共 %zu 位", s.shown.size(), s.rows.size());
  } else {
    std::snprintf(text, sizeof text, "共 %zu 位联系人", s.rows.size());
  }
  SetWindowTextW(s.status, base::TextToWide(text).c_str());
}

// Whether a row matches the typed text: the suggestions' rules for its name and numbers, or the text found
// in any of its columns.
bool Matches(Row& r, const suggest::Query& q, const std::wstring& typed) {
  if (suggest::MatchName(q, r.prepared) != suggest::Rank::None) return true;
  ReadRow(r);
  if (suggest::MatchNumber(q, r.phone) != suggest::Rank::None) return true;
  if (suggest::MatchNumber(q, r.qq) != suggest::Rank::None) return true;
  for (size_t c = 1; c < kColumnCount; ++c) {
    if (r.cells[c].find(typed) != std::wstring::npos) return true;
  }
  return false;
}

void ApplyFilter(ListState& s) {
  const std::wstring typed = FilterText(s);
  s.shown.clear();
  if (typed.empty()) {
    for (size_t i = 0; i < s.rows.size(); ++i) s.shown.push_back(i);
  } else {
    const suggest::Query q = suggest::MakeQuery(base::TextToUtf8(base::WideToText(typed)));
    for (size_t i = 0; i < s.rows.size(); ++i) {
      if (Matches(s.rows[i], q, typed)) s.shown.push_back(i);
    }
  }
  ListView_SetItemState(s.list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageW(s.list, LVM_SETITEMCOUNT, s.shown.size(), 0);
  if (!s.shown.empty()) ListView_SetItemState(s.list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
  ListView_EnsureVisible(s.list, 0, FALSE);
  InvalidateRect(s.list, nullptr, FALSE);
  ShowCount(s, !typed.empty());
}

// The row Enter acts on: the focused selected one, else the first selected, else the first shown.
int ChosenRow(const ListState& s, bool anyRow) {
  int item = ListView_GetNextItem(s.list, -1, LVNI_FOCUSED | LVNI_SELECTED);
  if (item < 0) item = ListView_GetNextItem(s.list, -1, LVNI_SELECTED);
  if (item < 0 && anyRow && !s.shown.empty()) item = 0;
  return item;
}

// Shows the contact in the query window, through the search's own path, and brings that window forward.
void ShowInQueryWindow(ListState& s, int item) {
  if (item < 0 || static_cast<size_t>(item) >= s.shown.size()) return;
  platform::Window* query = platform::LoadedWindow(s.owner);
  if (!query) return;
  const std::string name = s.rows[s.shown[static_cast<size_t>(item)]].name;
  SetForegroundWindow(s.owner);
  query->SetText(kEdit11, name);
  SearchContact(*query);
}

// Esc: a typed filter is cleared first; then the window closes.
void PressEscape(HWND hwnd, ListState& s) {
  if (GetWindowTextLengthW(s.filter) > 0) {
    SetWindowTextW(s.filter, L"");
    SetFocus(s.filter);
  } else {
    DestroyWindow(hwnd);
  }
}

// The keys of the filter box and the list that the window takes: Esc, Enter, Tab, and ↓ from the filter.
LRESULT CALLBACK ChildKeys(HWND child, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  HWND top = GetParent(child);
  ListState* s = StateOf(top);
  if (s && msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (s && msg == WM_CHAR && (wp == VK_ESCAPE || wp == VK_RETURN || wp == VK_TAB)) return 0;  // no beep
  if (s && msg == WM_KEYDOWN) {
    switch (wp) {
      case VK_ESCAPE:
        PressEscape(top, *s);
        return 0;
      case VK_RETURN:
        ShowInQueryWindow(*s, ChosenRow(*s, child == s->filter));
        return 0;
      case VK_TAB:
        SetFocus(child == s->filter ? s->list : s->filter);
        if (child != s->filter) SendMessageW(s->filter, EM_SETSEL, 0, -1);
        return 0;
      case VK_DOWN:
        if (child == s->filter && !s->shown.empty()) {
          SetFocus(s->list);
          if (ListView_GetSelectedCount(s->list) == 0) {
            ListView_SetItemState(s->list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
          }
          return 0;
        }
        break;
    }
  }
  return DefSubclassProc(child, msg, wp, lp);
}

void Layout(HWND hwnd, const ListState& s) {
  RECT r{};
  GetClientRect(hwnd, &r);
  const int w = std::max(0, static_cast<int>(r.right) - 2 * kMargin);
  const int listTop = kMargin + kFilterHeight + kMargin;
  const int statusTop = std::max(listTop, static_cast<int>(r.bottom) - kStatusHeight - 4);
  MoveWindow(s.filter, kMargin, kMargin, w, kFilterHeight, TRUE);
  MoveWindow(s.list, kMargin, listTop, w, std::max(0, statusTop - 4 - listTop), TRUE);
  MoveWindow(s.status, kMargin, statusTop, w, kStatusHeight, TRUE);
}

bool CreateChildren(HWND hwnd, ListState& s) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  s.filter = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0,
                             0, 0, 0, hwnd, reinterpret_cast<HMENU>(kFilterId), instance, nullptr);
  s.list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 0,
                           0, 0, hwnd, reinterpret_cast<HMENU>(kListId), instance, nullptr);
  s.status = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 0, 0, 0, hwnd,
                             reinterpret_cast<HMENU>(kStatusId), instance, nullptr);
  if (!s.filter || !s.list || !s.status) return false;
  for (HWND c : {s.filter, s.list, s.status}) SendMessageW(c, WM_SETFONT, font, FALSE);
  SendMessageW(s.filter, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(base::TextToWide(kCue).c_str()));
  ListView_SetExtendedListViewStyle(s.list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (size_t c = 0; c < kColumnCount; ++c) {
    std::wstring header = base::TextToWide(kColumns[c].header);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.pszText = header.data();
    col.cx = kColumns[c].width;
    col.iSubItem = static_cast<int>(c);
    SendMessageW(s.list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&col));
  }
  SetWindowSubclass(s.filter, ChildKeys, kSubclassId, 0);
  SetWindowSubclass(s.list, ChildKeys, kSubclassId, 0);
  return true;
}

LRESULT Notify(ListState& s, const NMHDR& n) {
  if (n.hwndFrom != s.list) return 0;
  switch (n.code) {
    case LVN_GETDISPINFOW: {
      LVITEMW& item = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(n)).item;
      if (!(item.mask & LVIF_TEXT) || item.iItem < 0 || static_cast<size_t>(item.iItem) >= s.shown.size()) break;
      Row& r = s.rows[s.shown[static_cast<size_t>(item.iItem)]];
      const size_t c = static_cast<size_t>(item.iSubItem);
      if (c == 0) {
        item.pszText = r.wideName.data();
      } else if (c < kColumnCount) {
        ReadRow(r);
        item.pszText = r.cells[c].data();
      }
      break;
    }
    case NM_DBLCLK: {
      const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(n);
      ShowInQueryWindow(s, activate.iItem);
      break;
    }
  }
  return 0;
}

LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  ListState* s = StateOf(hwnd);
  switch (msg) {
    case WM_NCCREATE: {
      auto& opener = *static_cast<std::unique_ptr<ListState>*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(opener.release()));
      break;
    }
    case WM_CREATE:
      if (!s || !CreateChildren(hwnd, *s)) return -1;
      return 0;
    case WM_NCDESTROY:
      if (g_open == hwnd) g_open = nullptr;
      delete s;
      SetWindowLongPtrW(hwnd, 0, 0);
      break;
    case WM_SIZE:
      if (s) Layout(hwnd, *s);
      return 0;
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = POINT{kMinWidth, kMinHeight};
      return 0;
    case WM_ACTIVATE:
      if (s && LOWORD(wp) != WA_INACTIVE) SetFocus(s->filter);
      return 0;
    case WM_COMMAND:
      if (s && reinterpret_cast<HWND>(lp) == s->filter && HIWORD(wp) == EN_CHANGE) ApplyFilter(*s);
      return 0;
    case WM_NOTIFY:
      if (s) return Notify(*s, *reinterpret_cast<const NMHDR*>(lp));
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  try {
    return HandleMessage(hwnd, msg, wp, lp);
  } catch (...) {
    platform::ReportException("the contact list");
    return 0;
  }
}

bool RegisterOnce(HINSTANCE instance) {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXW wc{sizeof(wc)};
  wc.lpfnWndProc = ListProc;
  wc.cbWndExtra = sizeof(ListState*);
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  // The program's icon, as its other windows show it.
  wc.hIcon = static_cast<HICON>(LoadImageW(instance, res::kProgramIcon, IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                           GetSystemMetrics(SM_CYICON), LR_SHARED));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, res::kProgramIcon, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  wc.lpszClassName = kContactListClass;
  registered = RegisterClassExW(&wc) != 0;
  return registered;
}

}  // namespace

void OpenContactList(platform::Window& window) {
  if (g_open) {
    if (IsIconic(g_open)) ShowWindow(g_open, SW_RESTORE);
    SetForegroundWindow(g_open);
    return;
  }
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterOnce(instance)) return;
  std::unique_ptr<ListState> state(new (std::nothrow) ListState);
  if (!state) return;
  state->owner = window.Handle();
  LoadRows(*state);
  ListState* s = state.get();

  MONITORINFO monitor{sizeof(monitor)};
  GetMonitorInfoW(MonitorFromWindow(state->owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT work = monitor.rcWork;
  const int x = work.left + std::max(0, static_cast<int>((work.right - work.left - kWidth) / 2));
  const int y = work.top + std::max(0, static_cast<int>((work.bottom - work.top - kHeight) / 2));
  // WM_NCCREATE takes the state over; when the creation fails before, it is freed here.
  HWND hwnd = CreateWindowExW(0, kContactListClass, base::TextToWide(kContactListTitle).c_str(), WS_OVERLAPPEDWINDOW,
                              x, y, kWidth, kHeight, state->owner, nullptr, instance, &state);
  if (!hwnd) return;
  g_open = hwnd;
  ApplyFilter(*s);
  // No UpdateWindow: the skin dresses the window as the loop next takes a message, before its first paint.
  ShowWindow(hwnd, SW_SHOW);
}

}  // namespace query
