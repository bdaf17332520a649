// The contact list: a filter box, a virtual report list view and a status line in a resizable window of its
// own, owned by the query window. Names and numbers come from what the search box's suggestions listed and
// read; the other columns are read from a record when its row is shown (LVN_GETDISPINFO), and every record
// on a thread of its own once a filter or a sort needs them all, with its progress in the status line.
// Enter or a double-click shows the contact in the query window as a search would. Esc clears the filter,
// then closes. A letter index on the right jumps to the first name under a letter. The record folder's watch,
// asked twice a second, brings in what this or another window or copy of the program changed, keeping the
// selection and the scroll position. The window's place and size are kept per user. The state hangs off the window's extra bytes, not GWLP_USERDATA: the main loop reads that of
// every top-level window as a loaded window's state.
#include "query/ContactListWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>
#include <new>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Text.h"
#include "os/RecycleBin.h"
#include "os/UserSettings.h"
#include "platform/MessageBox.h"
#include "query/ContactFieldReader.h"
#include "query/ContactSuggestions.h"
#include "query/QueryWindow.h"
#include "resources/Resources.h"
#include "store/ContactListing.h"
#include "store/ContactStore.h"
#include "store/RecordText.h"
#include "suggest/NameMatch.h"

namespace query {
namespace {

const char kCue[] = "输入姓名、拼音或号码筛选";
// kAsk + the count + kAskEnd, then kRestorable or kNotRestorable.
const char kAsk[] = "确实要删除选中的 ";
const char kAskEnd[] = " 位联系人吗？\r\n";
const char kRestorable[] = "删除后可以从回收站还原。";
const char kNotRestorable[] = "删除后无法还原。";
// kReading + the records read + " / " + all of them + kReadingEnd, while they are read for a filter or a sort.
const char kReading[] = "正在读取 ";
const char kReadingEnd[] = "…";
const char kNotDeleted[] = "删除失败！\r\n以下联系人的文件不存在或无法删除：";
// The row menu, in this order.
const char* const kRowMenu[] = {"显示(&O)", "修改(&E)…", "导出选中的联系人(&X)…", "在手机上扫码保存(&Q)…",
                                "删除(&D)…"};
enum RowCommand { kShow = 1, kChange, kExport, kQrCode, kDelete };

const wchar_t kPlaceValue[] = L"ContactListPlace";  // REG_BINARY: the restored window's RECT, screen coordinates
constexpr wchar_t kIndexClass[] = L"YslLetterIndex";
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ#";
constexpr int kLetterCount = 27;
constexpr int kIndexWidth = 22;
constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchMs = 500;
constexpr UINT kFieldsRead = WM_APP + 1;  // the reader has records read

constexpr int kWidth = 760, kHeight = 520;        // outer size at first opening
constexpr int kMinWidth = 420, kMinHeight = 260;  // outer size
constexpr int kMargin = 8, kFilterHeight = 24, kStatusHeight = 20;
constexpr UINT_PTR kSubclassId = 1;
constexpr int kFilterId = 1, kListId = 2, kStatusId = 3, kIndexId = 4;

// The columns after 姓名, each a field of the record (store::kContactFields, table order).
struct Column {
  const char* header;
  int width;
  size_t field;  // index into kContactFields; the name column has none
};
constexpr Column kColumns[] = {
    {"姓名", 100, 0}, {"联系电话", 110, 7}, {"腾讯QQ", 90, 5}, {"关系", 60, 3}, {"家庭地址", 180, 8}, {"备注", 130, 4},
};
constexpr size_t kColumnCount = std::size(kColumns);

struct Row {
  std::string name;  // the program's text (GBK), as the folder lists it
  uint64_t lastWrite = 0, size = 0;  // the record's, as listed: read columns stay while they are the same
  std::wstring wideName;  // made when first shown or searched (WideName)
  suggest::Name prepared;
  bool read = false;                             // every column
  bool numbersKnown = false;                     // phone and qq, from the suggestions or read here
  std::array<std::wstring, kColumnCount> cells;  // [0] unused: the name is wideName
  std::array<std::u32string, kColumnCount> keys; // their places in a sort, as a name's (suggest::Name::order)
  std::wstring text;                             // the cells for the filter, Latin letters lower-cased
  std::string phone, qq;                         // for the filter's digits
};

struct ListState {
  HWND owner = nullptr;  // the query window
  HWND filter = nullptr, list = nullptr, status = nullptr, index = nullptr;
  std::vector<Row> rows;      // by the name's pinyin
  std::unordered_map<std::string, size_t> byName;  // into rows; made when the reader first hands over
  std::vector<size_t> order;  // indexes into rows, in the sort column's order
  std::vector<size_t> shown;  // those of order the filter keeps
  size_t sortColumn = 0;      // by the name's pinyin
  bool descending = false;
  size_t unread = 0;          // rows not read whole
  std::unique_ptr<ContactFieldReader> reader;
  bool reading = false;       // the reader was asked for every unread row
  store::RecordFolderWatch watch;
  HWND focus = nullptr;  // the control that had the focus when the window was last deactivated
};

HWND g_open = nullptr;  // the one open list

ListState* StateOf(HWND hwnd) { return reinterpret_cast<ListState*>(GetWindowLongPtrW(hwnd, 0)); }

// Latin letters lower-cased, as the filter compares.
std::wstring Folded(std::wstring text) {
  for (wchar_t& ch : text) {
    if (ch >= L'A' && ch <= L'Z') ch = static_cast<wchar_t>(ch - L'A' + L'a');
  }
  return text;
}

// A cell's place in a sort: its first characters decide, so a long note costs no more than a short one.
std::u32string SortKey(const std::string& value) {
  constexpr size_t kKeyBytes = 256;
  std::string utf8 = base::TextToUtf8(value);
  if (utf8.size() > kKeyBytes) {
    size_t cut = kKeyBytes;
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;  // on a character's start
    utf8.resize(cut);
  }
  return suggest::PrepareName(utf8).order;
}

void TakeValues(Row& r, const std::array<std::string, 10>& values) {
  r.text.clear();
  for (size_t c = 1; c < kColumnCount; ++c) {
    const std::string& value = values[kColumns[c].field];
    r.cells[c] = base::TextToWide(value);
    r.keys[c] = SortKey(value);
    r.text += r.cells[c];
    r.text += L'\n';  // no match runs from one cell into the next
  }
  r.text = Folded(std::move(r.text));
  r.phone = values[7];
  r.qq = values[5];
  r.read = r.numbersKnown = true;
}

// A shown row the reader has not come to yet: read here, a screenful at most.
void ReadRow(ListState& s, Row& r) {
  if (r.read) return;
  TakeValues(r, store::ReadContactFields(r.name));
  --s.unread;
}

std::wstring& WideName(Row& r) {
  if (r.wideName.empty()) r.wideName = base::TextToWide(r.name);
  return r.wideName;
}

bool NameBefore(const Row& a, const Row& b) { return suggest::ListedBefore(a.prepared, a.name, b.prepared, b.name); }

// The order of the sort column: the names' is the rows' own; another column's texts are ordered as names are
// (by pinyin), their ties by the name. The other way round is the same order reversed. A row not read yet
// sorts as empty until it is.
void SortRows(ListState& s) {
  s.order.resize(s.rows.size());
  std::iota(s.order.begin(), s.order.end(), size_t{0});
  const size_t c = s.sortColumn;
  if (c != 0) {
    std::stable_sort(s.order.begin(), s.order.end(),
                     [&](size_t a, size_t b) { return s.rows[a].keys[c] < s.rows[b].keys[c]; });
  }
  if (s.descending) std::reverse(s.order.begin(), s.order.end());
}

// The suggestions' listing; a row read before keeps its columns while its record's time and size are the
// same.
void LoadRows(ListState& s) {
  std::unordered_map<std::string, Row> before;
  before.reserve(s.rows.size());
  for (Row& r : s.rows) before.emplace(r.name, std::move(r));
  s.rows.clear();
  std::vector<KnownContact> known = KnownContacts();
  s.rows.reserve(known.size());
  for (KnownContact& k : known) {
    const auto it = before.find(k.name);
    if (it != before.end() && it->second.lastWrite == k.lastWrite && it->second.size == k.size) {
      s.rows.push_back(std::move(it->second));
      continue;
    }
    Row r;
    r.prepared = std::move(k.prepared);
    r.name = std::move(k.name);
    r.lastWrite = k.lastWrite;
    r.size = k.size;
    if (k.numbersRead) {
      r.numbersKnown = true;
      r.phone = std::move(k.phone);
      r.qq = std::move(k.qq);
    }
    s.rows.push_back(std::move(r));
  }
  if (!std::is_sorted(s.rows.begin(), s.rows.end(), NameBefore)) std::sort(s.rows.begin(), s.rows.end(), NameBefore);
  s.byName.clear();
  s.unread = static_cast<size_t>(std::count_if(s.rows.begin(), s.rows.end(), [](const Row& r) { return !r.read; }));
  s.reading = false;  // what the reader was asked for is of the listing before
  SortRows(s);
}

std::wstring FilterText(const ListState& s) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(s.filter)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(s.filter, text.data(), static_cast<int>(text.size()))));
  return text;
}

// "共 10000 位联系人", or "筛选出 12 位，共 10000 位" while a filter is typed; "正在读取 n / N…" while the
// records are read for them.
void ShowCount(const ListState& s, bool filtered) {
  char text[96];
  if (s.reading && s.unread > 0 && (filtered || s.sortColumn != 0)) {
    std::snprintf(text, sizeof text, "%s%zu / %zu%s", kReading, s.rows.size() - s.unread, s.rows.size(), kReadingEnd);
  } else if (filtered) {
    std::snprintf(text, sizeof text, "筛选出 %zu 位，共 %zu 位", s.shown.size(), s.rows.size());
  } else {
    std::snprintf(text, sizeof text, "共 %zu 位联系人", s.rows.size());
  }
  SetWindowTextW(s.status, base::TextToWide(text).c_str());
}

// Whether a row matches the typed text: the suggestions' rules for its name and numbers, or the text found
// in any of its columns; of a row not read yet, what is known.
bool Matches(const Row& r, const suggest::Query& q, const std::wstring& folded) {
  if (suggest::MatchName(q, r.prepared) != suggest::Rank::None) return true;
  if (!r.numbersKnown) return false;
  if (suggest::MatchNumber(q, r.phone) != suggest::Rank::None) return true;
  if (suggest::MatchNumber(q, r.qq) != suggest::Rank::None) return true;
  return r.read && r.text.find(folded) != std::wstring::npos;
}

// A filter, or a sort by a column other than the name, needs every record: the reader is asked for those
// not read yet, once per listing.
void ReadWhatIsNeeded(ListState& s, bool filtered) {
  if (s.reading || s.unread == 0 || (!filtered && s.sortColumn == 0)) return;
  std::vector<FieldsWanted> wanted;
  wanted.reserve(s.unread);
  for (const Row& r : s.rows) {
    if (!r.read) wanted.push_back({r.name, r.lastWrite, r.size});
  }
  if (s.reader && s.reader->Want(std::move(wanted))) {
    s.reading = true;
  } else {
    for (Row& r : s.rows) ReadRow(s, r);  // no thread to be had: read here, as before there was one
  }
}

// The shown rows for the typed text, and the status line.
void FilterRows(ListState& s) {
  const std::wstring typed = FilterText(s);
  ReadWhatIsNeeded(s, !typed.empty());
  if (typed.empty()) {
    s.shown = s.order;
  } else {
    s.shown.clear();
    const suggest::Query q = suggest::MakeQuery(base::TextToUtf8(base::WideToText(typed)));
    const std::wstring folded = Folded(typed);
    for (size_t i : s.order) {
      if (Matches(s.rows[i], q, folded)) s.shown.push_back(i);
    }
  }
  ShowCount(s, !typed.empty());
  if (s.index) InvalidateRect(s.index, nullptr, TRUE);
}

// The list view told the number of shown rows, only when it changed: under Wine the message alone costs
// tens of milliseconds.
void SetRowCount(const ListState& s, LPARAM flags) {
  if (static_cast<size_t>(ListView_GetItemCount(s.list)) != s.shown.size()) {
    SendMessageW(s.list, LVM_SETITEMCOUNT, s.shown.size(), flags);
  }
}

// The list view kept from drawing while it lives, then drawn whole once. Under Wine a change of state made
// to every row (item -1) walks the rows and invalidates each changed one, a call to the server each: two
// seconds for 10,000 rows, unless the view is not drawing.
class QuietList {
 public:
  explicit QuietList(HWND list) : list_(list) { SendMessageW(list_, WM_SETREDRAW, FALSE, 0); }
  QuietList(const QuietList&) = delete;
  QuietList& operator=(const QuietList&) = delete;
  ~QuietList() {
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, FALSE);
  }

 private:
  HWND list_;
};

// Every row made unselected and unfocused: the focused one alone, and the selected ones only when there are.
void ClearSelection(const ListState& s) {
  if (ListView_GetSelectedCount(s.list) > 0) {
    const QuietList quiet(s.list);
    ListView_SetItemState(s.list, -1, 0, LVIS_SELECTED);
  }
  const int focused = ListView_GetNextItem(s.list, -1, LVNI_FOCUSED);
  if (focused >= 0) ListView_SetItemState(s.list, focused, 0, LVIS_FOCUSED);
}

// A new filter: the list from its top, nothing selected.
void ApplyFilter(ListState& s) {
  FilterRows(s);
  ClearSelection(s);
  SetRowCount(s, 0);
  if (!s.shown.empty()) ListView_SetItemState(s.list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
  ListView_EnsureVisible(s.list, 0, FALSE);
  InvalidateRect(s.list, nullptr, FALSE);
}

// What a reload or a new order keeps: the selected names, the focused one and the one at the top.
struct Kept {
  std::unordered_set<std::string> selected;
  std::string focused, top;
};

Kept KeepSelection(const ListState& s) {
  Kept k;
  for (int i = ListView_GetNextItem(s.list, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(s.list, i, LVNI_SELECTED)) {
    if (static_cast<size_t>(i) < s.shown.size()) k.selected.insert(s.rows[s.shown[static_cast<size_t>(i)]].name);
  }
  const int focused = ListView_GetNextItem(s.list, -1, LVNI_FOCUSED);
  if (focused >= 0 && static_cast<size_t>(focused) < s.shown.size()) k.focused = s.rows[s.shown[static_cast<size_t>(focused)]].name;
  const int top = ListView_GetTopIndex(s.list);
  if (top >= 0 && static_cast<size_t>(top) < s.shown.size()) k.top = s.rows[s.shown[static_cast<size_t>(top)]].name;
  return k;
}

void Restore(ListState& s, const Kept& k) {
  SetRowCount(s, LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
  int top = -1;
  {
    // Only the rows whose state changes are told; quietly when they are many.
    std::unique_ptr<QuietList> quiet;
    if (k.selected.size() > 16) quiet = std::make_unique<QuietList>(s.list);
    ClearSelection(s);
    for (size_t i = 0; i < s.shown.size(); ++i) {
      const std::string& name = s.rows[s.shown[i]].name;
      if (!k.selected.empty() && k.selected.count(name)) {
        ListView_SetItemState(s.list, static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
      }
      if (name == k.focused) ListView_SetItemState(s.list, static_cast<int>(i), LVIS_FOCUSED, LVIS_FOCUSED);
      if (name == k.top) top = static_cast<int>(i);
    }
  }
  if (top >= 0) {
    RECT item{LVIR_BOUNDS};
    if (SendMessageW(s.list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item))) {
      const int delta = top - ListView_GetTopIndex(s.list);
      if (delta != 0) ListView_Scroll(s.list, 0, delta * (item.bottom - item.top));
    }
  }
  InvalidateRect(s.list, nullptr, FALSE);
}

// The folder again, as it is now: what came, went or changed, with the selection and the view kept.
void Reload(ListState& s) {
  const Kept k = KeepSelection(s);
  LoadRows(s);
  FilterRows(s);
  Restore(s, k);
}

// The header's arrow on the sort column, up or down.
void ShowSortArrow(const ListState& s) {
  HWND header = ListView_GetHeader(s.list);
  for (size_t c = 0; c < kColumnCount; ++c) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(&item));
    const int fmt = item.fmt & ~(HDF_SORTUP | HDF_SORTDOWN);
    item.fmt = fmt | (c == s.sortColumn ? (s.descending ? HDF_SORTDOWN : HDF_SORTUP) : 0);
    SendMessageW(header, HDM_SETITEMW, c, reinterpret_cast<LPARAM>(&item));
  }
}

// A click on a column header: sorted by it, a second click the other way, with the header's arrow. The
// selection stays; the view shows the focused row in its new place, or the new order from its top.
void SortBy(ListState& s, size_t column) {
  Kept k = KeepSelection(s);
  k.top.clear();
  s.descending = column == s.sortColumn && !s.descending;
  s.sortColumn = column;
  ReadWhatIsNeeded(s, GetWindowTextLengthW(s.filter) > 0);
  SortRows(s);
  FilterRows(s);
  Restore(s, k);
  ListView_EnsureVisible(s.list, std::max(0, ListView_GetNextItem(s.list, -1, LVNI_FOCUSED)), FALSE);
  ShowSortArrow(s);
}

// What the reader has read, taken into the rows still listed as it read them; then the sort and the filter
// again, with the selection and the view kept.
void TakeRead(ListState& s) {
  if (!s.reader) return;
  const std::vector<FieldsRead> read = s.reader->Take();
  if (read.empty()) return;
  if (s.byName.empty()) {
    s.byName.reserve(s.rows.size());
    for (size_t i = 0; i < s.rows.size(); ++i) s.byName.emplace(s.rows[i].name, i);
  }
  for (const FieldsRead& f : read) {
    const auto it = s.byName.find(f.of.name);
    if (it == s.byName.end()) continue;
    Row& r = s.rows[it->second];
    if (r.read || r.lastWrite != f.of.lastWrite || r.size != f.of.size) continue;
    TakeValues(r, f.values);
    --s.unread;
  }
  const bool filtered = GetWindowTextLengthW(s.filter) > 0;
  if (!filtered && s.sortColumn == 0) {
    ShowCount(s, false);
    return;
  }
  const Kept k = KeepSelection(s);
  SortRows(s);
  FilterRows(s);
  Restore(s, k);
}

std::vector<std::string> SelectedNames(const ListState& s) {
  std::vector<std::string> names;
  for (int i = ListView_GetNextItem(s.list, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(s.list, i, LVNI_SELECTED)) {
    if (static_cast<size_t>(i) < s.shown.size()) names.push_back(s.rows[s.shown[static_cast<size_t>(i)]].name);
  }
  return names;
}

bool Exists(const std::string& path) {
  return GetFileAttributesW(base::TextToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Delete, or the row menu's 删除: one question for the whole selection, then their files in one operation.
void DeleteSelected(ListState& s) {
  const std::vector<std::string> names = SelectedNames(s);
  if (names.empty()) return;
  // Every record lies in the one folder: the first stands for all.
  const bool undoable = os::RecycleBinTakesFrom(store::ContactRecordPath(names.front()));
  if (!platform::AskCommandQuestion(kAsk + std::to_string(names.size()) + kAskEnd +
                                    (undoable ? kRestorable : kNotRestorable))) {
    return;
  }
  std::vector<std::string> stayed;  // names whose record is still there
  if (undoable) {
    std::vector<std::string> files;
    for (const std::string& name : names) {
      if (!store::IsUsableName(name)) continue;
      for (const std::string& path : {store::ContactRecordPath(name), store::ContactPhotoPath(name)}) {
        if (Exists(path)) files.push_back(path);
      }
    }
    const std::vector<os::NotRecycled> notMoved = os::MoveToRecycleBin(files);
    if (!notMoved.empty()) platform::ShowCommandMessage(os::NotRecycledMessage(notMoved));
  } else {
    for (const std::string& name : names) {
      if (!store::DeleteContactRecord(name).record) stayed.push_back(name);
    }
    if (!stayed.empty()) {
      std::string text = kNotDeleted;
      for (const std::string& name : stayed) text += "\r\n" + name;
      platform::ShowCommandMessage(text);
    }
  }
  Reload(s);
}

// The first shown row under the letter, or under the next letter that has one; -1 when none.
int FirstUnder(const ListState& s, char letter) {
  const auto rank = [](char l) { return l == '#' ? 26 : l - 'A'; };
  int best = -1, bestRank = kLetterCount;
  for (size_t i = 0; i < s.shown.size(); ++i) {
    const int r = rank(s.rows[s.shown[i]].prepared.letter);
    if (r == rank(letter)) return static_cast<int>(i);
    if (r > rank(letter) && r < bestRank) {
      best = static_cast<int>(i);
      bestRank = r;
    }
  }
  return best;
}

// Selects the row and puts it at the top of the view.
void JumpTo(ListState& s, int item) {
  if (item < 0) return;
  ClearSelection(s);
  ListView_SetItemState(s.list, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(s.list, static_cast<int>(s.shown.size()) - 1, FALSE);
  ListView_EnsureVisible(s.list, item, FALSE);
  SetFocus(s.list);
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
LRESULT TakeChildKey(HWND child, UINT msg, WPARAM wp, LPARAM lp) {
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
      case VK_DELETE:
        if (child == s->list) {
          DeleteSelected(*s);
          return 0;
        }
        break;
      case 'A':
        if (child == s->list && GetKeyState(VK_CONTROL) < 0) {
          const QuietList quiet(s->list);
          ListView_SetItemState(s->list, -1, LVIS_SELECTED, LVIS_SELECTED);
          return 0;
        }
        break;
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

LRESULT CALLBACK ChildKeys(HWND child, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  try {
    return TakeChildKey(child, msg, wp, lp);
  } catch (...) {
    platform::ReportException("the contact list");
    return 0;
  }
}

// A second click on a header item soon after the first is a double-click to the header, which sorts
// nothing: it is taken as the click it is, so that the order turns round. A double-click on a divider still
// fits the column to its texts.
LRESULT CALLBACK HeaderClicks(HWND header, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_LBUTTONDBLCLK) {
    HDHITTESTINFO hit{};
    hit.pt = POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    SendMessageW(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.flags & HHT_ONHEADER) msg = WM_LBUTTONDOWN;
  }
  return DefSubclassProc(header, msg, wp, lp);
}

// 备注 widened to the list's right edge, so that the rows reach it; never narrower than it was made.
void FillLastColumn(const ListState& s) {
  RECT r{};
  GetClientRect(s.list, &r);
  int rest = r.right;
  for (size_t c = 0; c + 1 < kColumnCount; ++c) rest -= ListView_GetColumnWidth(s.list, static_cast<int>(c));
  const int width = std::max(kColumns[kColumnCount - 1].width, rest);
  if (width != ListView_GetColumnWidth(s.list, static_cast<int>(kColumnCount - 1))) {
    ListView_SetColumnWidth(s.list, static_cast<int>(kColumnCount - 1), width);
  }
}

void Layout(HWND hwnd, const ListState& s) {
  RECT r{};
  GetClientRect(hwnd, &r);
  const int w = std::max(0, static_cast<int>(r.right) - 2 * kMargin);
  const int listTop = kMargin + kFilterHeight + kMargin;
  const int statusTop = std::max(listTop, static_cast<int>(r.bottom) - kStatusHeight - 4);
  const int listHeight = std::max(0, statusTop - 4 - listTop);
  MoveWindow(s.filter, kMargin, kMargin, w, kFilterHeight, TRUE);
  MoveWindow(s.list, kMargin, listTop, std::max(0, w - kIndexWidth - 2), listHeight, TRUE);
  MoveWindow(s.index, kMargin + w - kIndexWidth, listTop, kIndexWidth, listHeight, TRUE);
  MoveWindow(s.status, kMargin, statusTop, w, kStatusHeight, TRUE);
  FillLastColumn(s);
}

// The letter index: A..Z and # down the list's right edge, each a band of its height; a letter no shown
// name is under is grey.
int LetterAt(HWND index, int y) {
  RECT r{};
  GetClientRect(index, &r);
  if (r.bottom <= 0) return -1;
  return std::clamp(static_cast<int>(static_cast<long long>(y) * kLetterCount / r.bottom), 0, kLetterCount - 1);
}

void PaintIndex(HWND index, const ListState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(index, &ps);
  RECT r{};
  GetClientRect(index, &r);
  bool present[kLetterCount] = {};
  if (s) {
    for (size_t i : s->shown) {
      const char l = s->rows[i].prepared.letter;
      present[l == '#' ? 26 : l - 'A'] = true;
    }
  }
  const HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < kLetterCount; ++i) {
    RECT band{0, static_cast<LONG>(r.bottom * i / kLetterCount), r.right, static_cast<LONG>(r.bottom * (i + 1) / kLetterCount)};
    SetTextColor(dc, GetSysColor(present[i] ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    const wchar_t letter = static_cast<wchar_t>(kLetters[i]);
    DrawTextW(dc, &letter, 1, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, old);
  EndPaint(index, &ps);
}

LRESULT CALLBACK IndexProc(HWND index, UINT msg, WPARAM wp, LPARAM lp) {
  try {
    ListState* s = StateOf(GetParent(index));
    switch (msg) {
      case WM_PAINT:
        PaintIndex(index, s);
        return 0;
      case WM_LBUTTONDOWN:
        if (s) {
          const int i = LetterAt(index, static_cast<short>(HIWORD(lp)));
          if (i >= 0) JumpTo(*s, FirstUnder(*s, kLetters[i]));
        }
        return 0;
    }
  } catch (...) {
    platform::ReportException("the contact list's letter index");
    return 0;
  }
  return DefWindowProcW(index, msg, wp, lp);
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
  s.index = CreateWindowExW(0, kIndexClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd,
                            reinterpret_cast<HMENU>(kIndexId), instance, nullptr);
  if (!s.filter || !s.list || !s.status || !s.index) return false;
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
  SetWindowSubclass(ListView_GetHeader(s.list), HeaderClicks, kSubclassId, 0);
  ShowSortArrow(s);
  return true;
}

// The row menu at the pointer (or under the focused row, from the keyboard).
void ShowRowMenu(HWND hwnd, ListState& s, POINT at) {
  const bool any = ListView_GetSelectedCount(s.list) > 0;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (size_t i = 0; i < std::size(kRowMenu); ++i) {
    const UINT flags = MF_STRING | (any ? 0 : MF_GRAYED);
    AppendMenuW(menu, flags, i + 1, base::TextToWide(kRowMenu[i]).c_str());
  }
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd, nullptr);
  DestroyMenu(menu);
  switch (chosen) {
    case kShow:
      ShowInQueryWindow(s, ChosenRow(s, false));
      break;
    case kChange:
      ShowInQueryWindow(s, ChosenRow(s, false));
      if (platform::Window* query = platform::LoadedWindow(s.owner)) ChangeShownContact(*query);
      break;
    case kExport: {
      const std::vector<std::string> names = SelectedNames(s);
      if (!names.empty()) ExportNamedContacts(hwnd, names, true);
      break;
    }
    case kQrCode:  // as 修改: the row's contact shown in the query window, then the command of its menu
      ShowInQueryWindow(s, ChosenRow(s, false));
      if (platform::Window* query = platform::LoadedWindow(s.owner)) ShowContactQr(*query);
      break;
    case kDelete:
      DeleteSelected(s);
      break;
  }
}

// A letter typed in the list jumps to the first name under it; more letters to the first name beginning with
// them, from the row the list starts at.
int FindTyped(ListState& s, const LVFINDINFOW& find, int start) {
  if (!(find.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.psz || !find.psz[0]) return -1;
  const std::wstring typed = find.psz;
  if (typed.size() == 1 && typed[0] < 0x80 && std::isalpha(static_cast<unsigned char>(typed[0]))) {
    return FirstUnder(s, static_cast<char>(std::toupper(static_cast<unsigned char>(typed[0]))));
  }
  const size_t n = s.shown.size();
  for (size_t k = 0; k < n; ++k) {
    const size_t i = (static_cast<size_t>(std::max(0, start)) + k) % n;
    const std::wstring& name = WideName(s.rows[s.shown[i]]);
    if (name.size() >= typed.size() &&
        CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, name.data(), static_cast<int>(typed.size()), typed.data(),
                       static_cast<int>(typed.size())) == CSTR_EQUAL) {
      return static_cast<int>(i);
    }
  }
  return -1;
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
        item.pszText = WideName(r).data();
      } else if (c < kColumnCount) {
        ReadRow(s, r);
        item.pszText = r.cells[c].data();
      }
      break;
    }
    case LVN_ODFINDITEMW: {
      const auto& find = reinterpret_cast<const NMLVFINDITEMW&>(n);
      return FindTyped(s, find.lvfi, find.iStart);
    }
    case LVN_COLUMNCLICK:
      SortBy(s, static_cast<size_t>(reinterpret_cast<const NMLISTVIEW&>(n).iSubItem));
      break;
    case NM_RCLICK: {
      POINT at{};
      GetCursorPos(&at);
      ShowRowMenu(GetParent(s.list), s, at);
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

// The restored window's place and size, for the next opening; a failed write leaves the last one.
void SavePlace(HWND hwnd) {
  WINDOWPLACEMENT place{sizeof(place)};
  if (!GetWindowPlacement(hwnd, &place)) return;
  os::WriteUserSetting(kPlaceValue, REG_BINARY, &place.rcNormalPosition, sizeof(RECT));
}

// The place kept, when it is one: at least the minimum size, and on a screen there is now.
bool SavedPlace(RECT* out) {
  RECT r{};
  if (!os::ReadUserSetting(kPlaceValue, REG_BINARY, &r, sizeof(r))) return false;
  if (r.right - r.left < kMinWidth || r.bottom - r.top < kMinHeight) return false;
  if (!MonitorFromRect(&r, MONITOR_DEFAULTTONULL)) return false;
  *out = r;
  return true;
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
      s->reader.reset(new (std::nothrow) ContactFieldReader(hwnd, kFieldsRead));  // none: rows read here
      return 0;
    case WM_TIMER:
      if (s && wp == kWatchTimer) {
        TakeRead(*s);  // a hand-over whose message could not be posted
        if (s->watch.Changed()) Reload(*s);
      }
      return 0;
    case kFieldsRead:
      if (s) TakeRead(*s);
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, kWatchTimer);
      SavePlace(hwnd);
      break;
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
      // The focus comes back where it was: the filter box at first.
      if (s && LOWORD(wp) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus == s->filter || focus == s->list) s->focus = focus;
      } else if (s) {
        SetFocus(s->focus ? s->focus : s->filter);
      }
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
  WNDCLASSEXW index{sizeof(index)};
  index.lpfnWndProc = IndexProc;
  index.hInstance = instance;
  index.hCursor = LoadCursor(nullptr, IDC_HAND);
  index.lpszClassName = kIndexClass;
  if (!RegisterClassExW(&index)) return false;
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
  state->watch.Changed();  // armed before the listing: a change from here on is seen
  LoadRows(*state);
  ListState* s = state.get();

  RECT place{};
  if (!SavedPlace(&place)) {
    MONITORINFO monitor{sizeof(monitor)};
    GetMonitorInfoW(MonitorFromWindow(state->owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT work = monitor.rcWork;
    place.left = work.left + std::max(0, static_cast<int>((work.right - work.left - kWidth) / 2));
    place.top = work.top + std::max(0, static_cast<int>((work.bottom - work.top - kHeight) / 2));
    place.right = place.left + kWidth;
    place.bottom = place.top + kHeight;
  }
  // WM_NCCREATE takes the state over; when the creation fails before, it is freed here.
  HWND hwnd = CreateWindowExW(0, kContactListClass, base::TextToWide(kContactListTitle).c_str(), WS_OVERLAPPEDWINDOW,
                              place.left, place.top, place.right - place.left, place.bottom - place.top, state->owner,
                              nullptr, instance, &state);
  if (!hwnd) return;
  g_open = hwnd;
  ApplyFilter(*s);
  SetTimer(hwnd, kWatchTimer, kWatchMs, nullptr);
  // No UpdateWindow: the skin dresses the window as the loop next takes a message, before its first paint.
  ShowWindow(hwnd, SW_SHOW);
}

}  // namespace query
