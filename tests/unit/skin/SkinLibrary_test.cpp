// The built SkinH_EL.dll: exactly two undecorated exports, callee-cleans, only system DLLs imported,
// bad skin bytes refused without harm, the brushes of each look freed once it is replaced, and captions drawn
// with their access keys as the system draws them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "os/Handle.h"
#include "os/Library.h"
#include "skin/SkinFormat.h"

namespace {

// Loads the built library for each test and checks it from outside, by reading the tables of its
// mapped image and by calling its exports through a checked call. The drawing tests attach a skin,
// then compare what windows answer or draw with the parsed skin or with what the system gave
// before. An attach reaches windows beyond the call itself, so those tests end with refused bytes,
// which take the skin away again. Build paths come in Unix form and are turned into paths on drive
// Z:, which Wine maps to the root: /a/b becomes Z:\a\b.
std::string WindowsPath(std::string unixPath) {
  for (char& c : unixPath) {
    if (c == '/') c = '\\';
  }
  return "Z:" + unixPath;
}

std::vector<unsigned char> ReadSkin(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "/skin%02d.she", number);
  std::vector<unsigned char> bytes;
  if (FILE* f = std::fopen(WindowsPath(std::string(YSL_SKIN_DIR) + name).c_str(), "rb")) {
    unsigned char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
  }
  return bytes;
}

class SkinLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA(WindowsPath(YSL_SKIN_LIBRARY_FILE).c_str());
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    // TearDown runs even after the assertion in SetUp has failed, and then there is no module to
    // free.
    if (module_) FreeLibrary(module_);
  }

  // A module handle is the address the image is mapped at, so the headers are read straight from
  // memory, the DOS header giving the offset of the others.
  const IMAGE_NT_HEADERS* Headers() const {
    auto base = reinterpret_cast<const unsigned char*>(module_);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  }
  // Holds because the loader has mapped the sections at their relative addresses; in the raw file
  // the offsets could differ.
  const unsigned char* At(DWORD rva) const { return reinterpret_cast<const unsigned char*>(module_) + rva; }

  std::vector<std::string> ExportNames() const {
    const IMAGE_DATA_DIRECTORY& d = Headers()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::vector<std::string> names;
    // Without an export directory its address means nothing, so the list stays empty and the
    // caller's comparison fails.
    if (d.Size == 0) return names;
    auto dir = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(At(d.VirtualAddress));
    auto nameRvas = reinterpret_cast<const DWORD*>(At(dir->AddressOfNames));
    for (DWORD i = 0; i < dir->NumberOfNames; ++i) names.emplace_back(reinterpret_cast<const char*>(At(nameRvas[i])));
    // An export without a name is missing from the name table but counted here, so the names alone
    // would not show it.
    EXPECT_EQ(dir->NumberOfFunctions, 2u) << "exports by ordinal alone";
    return names;
  }

  std::vector<std::string> ImportedLibraries() const {
    const IMAGE_DATA_DIRECTORY& d = Headers()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::vector<std::string> names;
    // The import table carries no count: a descriptor of zeros ends it, which the test of Name
    // finds.
    for (auto imp = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(At(d.VirtualAddress)); imp->Name; ++imp) {
      std::string n = reinterpret_cast<const char*>(At(imp->Name));
      // Import tables spell library names in either case, such as KERNEL32.dll, while the list
      // they are compared with is in lower case.
      std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      names.push_back(n);
    }
    return names;
  }

  // Passes the text as an empty string and the three numbers as 0, so only the skin bytes vary
  // between calls. The result is 0 when the skin is taken.
  uint32_t Attach(const unsigned char* data, uint32_t size, int* delta) {
    static const char empty[] = "";
    const uintptr_t args[6] = {reinterpret_cast<uintptr_t>(data), size, reinterpret_cast<uintptr_t>(empty), 0, 0, 0};
    return ysl_call_checked(GetProcAddress(module_, "SkinH_AttachRes"), args, 6, delta);
  }

  HMODULE module_ = nullptr;
};

TEST_F(SkinLibrary, ExportsExactlyTheTwoUndecoratedNames) {
  std::vector<std::string> names = ExportNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"SkinH_AttachRes", "SkinH_SetAero"}));
  // The linker's stdcall decoration would add the size of the arguments: six of four bytes make
  // @24, one makes @4.
  EXPECT_EQ(GetProcAddress(module_, "SkinH_AttachRes@24"), nullptr);
  EXPECT_EQ(GetProcAddress(module_, "_SkinH_AttachRes@24"), nullptr);
  EXPECT_EQ(GetProcAddress(module_, "SkinH_SetAero@4"), nullptr);
}

TEST_F(SkinLibrary, ImportsOnlySystemLibraries) {
  const std::vector<std::string> system = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll"};
  for (const std::string& n : ImportedLibraries()) {
    EXPECT_NE(std::find(system.begin(), system.end(), n), system.end()) << n;
  }
}

TEST_F(SkinLibrary, BothFunctionsRemoveExactlyTheirArguments) {
  const std::vector<unsigned char> skin = ReadSkin(11);
  ASSERT_FALSE(skin.empty());
  // Starts at 1 so that a call which left delta unwritten would not pass for a balanced one.
  int delta = 1;
  EXPECT_EQ(Attach(skin.data(), static_cast<uint32_t>(skin.size()), &delta), 0u);
  EXPECT_EQ(delta, 0);
  for (uint32_t value : {1u, 0u}) {
    const uintptr_t args[1] = {value};
    delta = 1;
    ysl_call_checked(GetProcAddress(module_, "SkinH_SetAero"), args, 1, &delta);
    EXPECT_EQ(delta, 0) << value;
  }
}

TEST_F(SkinLibrary, RefusesBadSkinBytesWithoutHarm) {
  std::vector<unsigned char> good = ReadSkin(11);
  ASSERT_GT(good.size(), 40u);
  std::vector<unsigned char> damaged = good;
  // Byte 30 is past the 16 header bytes, so magic and length still hold and the checksum alone
  // gives the damage away.
  damaged[30] ^= 0xFF;
  std::vector<unsigned char> foreign = good;
  foreign[3] = 'X';
  struct Case {
    const char* name;
    const unsigned char* data;
    uint32_t size;
  };
  // Some lengths do not match the buffer they come with. The last is negative as a signed number
  // and huge as an unsigned one, and must be refused before anything is read by it.
  const Case cases[] = {
      {"null pointer, length 0", nullptr, 0},
      {"null pointer with a length", nullptr, 100},
      {"length 0", good.data(), 0},
      {"three bytes", good.data(), 3},
      {"header only", good.data(), 16},
      {"one byte short", good.data(), static_cast<uint32_t>(good.size() - 1)},
      {"other magic", foreign.data(), static_cast<uint32_t>(foreign.size())},
      {"damaged body", damaged.data(), static_cast<uint32_t>(damaged.size())},
      {"negative length", good.data(), 0x80000000u},
  };
  for (const Case& c : cases) {
    int delta = 1;
    EXPECT_NE(Attach(c.data, c.size, &delta), 0u) << c.name;
    // The way out after a refusal must remove the arguments just as the successful one does.
    EXPECT_EQ(delta, 0) << c.name;
  }
}

// A dressed window of the program's own class answers a label's and an edit box's question for their
// background with the brushes of the look in force: each lives as long as its look, and goes with it.
TEST_F(SkinLibrary, EachLooksBrushesLiveWhileItIsInForceAndGoWithIt) {
  const std::vector<unsigned char> eleven = ReadSkin(11), six = ReadSkin(6);
  skin::Skin parsed11, parsed6;
  ASSERT_EQ(skin::ParseSkin(eleven.data(), eleven.size(), &parsed11), skin::ParseError::None);
  ASSERT_EQ(skin::ParseSkin(six.data(), six.size(), &parsed6), skin::ParseError::None);
  // Packs a skin colour as GDI does, without its alpha, so that it compares directly with a
  // brush's lbColor.
  auto rgb = [](const skin::Skin& s, skin::Colour c) { return RGB(s.Get(c).r, s.Get(c).g, s.Get(c).b); };
  // With equal backgrounds the checks after the second attach could not tell the new look from the
  // old.
  ASSERT_NE(rgb(parsed11, skin::Colour::Background), rgb(parsed6, skin::Colour::Background));

  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"YslSkinBrushes";
  ASSERT_TRUE(RegisterClassW(&wc));
  const os::UniqueWindow frame(CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                                     nullptr, nullptr, wc.hInstance, nullptr));
  ASSERT_TRUE(frame);
  HWND label = CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 50, 20, frame.Get(), nullptr, nullptr, nullptr);
  const os::WindowDc dc(label);
  struct Brushes {
    HBRUSH background, edit;
  };
  // Sends the questions the controls would send while painting, so nothing has to be shown. The
  // message alone chooses the brush: the edit question goes out with the label's handle too.
  auto answered = [&] {
    const WPARAM wp = reinterpret_cast<WPARAM>(dc.Get());
    const LPARAM lp = reinterpret_cast<LPARAM>(label);
    return Brushes{reinterpret_cast<HBRUSH>(SendMessageW(frame.Get(), WM_CTLCOLORSTATIC, wp, lp)),
                   reinterpret_cast<HBRUSH>(SendMessageW(frame.Get(), WM_CTLCOLOREDIT, wp, lp))};
  };
  auto colour = [](HBRUSH b) {
    LOGBRUSH lb{};
    // A brush that no longer exists gives no LOGBRUSH, and CLR_INVALID equals no colour made by
    // RGB.
    return GetObjectW(b, sizeof lb, &lb) == sizeof lb ? lb.lbColor : CLR_INVALID;
  };
  // Taken before any attach, as the measure for the brushes that must come back at the end.
  const Brushes system = answered();
  int delta = 0;

  ASSERT_EQ(Attach(eleven.data(), static_cast<uint32_t>(eleven.size()), &delta), 0u);
  const Brushes first = answered();
  EXPECT_EQ(colour(first.background), rgb(parsed11, skin::Colour::Background));
  EXPECT_EQ(colour(first.edit), rgb(parsed11, skin::Colour::EditBackground));

  ASSERT_EQ(Attach(six.data(), static_cast<uint32_t>(six.size()), &delta), 0u);
  const Brushes second = answered();
  EXPECT_EQ(colour(second.background), rgb(parsed6, skin::Colour::Background));
  EXPECT_EQ(colour(second.edit), rgb(parsed6, skin::Colour::EditBackground));
  // GetObjectType gives 0 for a handle that is not a GDI object, so a brush kept too long shows up
  // here.
  EXPECT_EQ(GetObjectType(first.background), 0u) << "the replaced look's brushes are freed";
  EXPECT_EQ(GetObjectType(first.edit), 0u);

  // Refused bytes take the skin away: the system's brushes again, and the last look's freed.
  ASSERT_NE(Attach(six.data(), 3, &delta), 0u);
  const Brushes after = answered();
  EXPECT_EQ(after.background, system.background);
  EXPECT_EQ(after.edit, system.edit);
  EXPECT_EQ(GetObjectType(second.background), 0u);
  EXPECT_EQ(GetObjectType(second.edit), 0u);
}

// A control's client area as the dressed control draws it: as a copy (WM_PRINTCLIENT), or as the window shows it.
struct Drawn {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};
// If the memory DC or the bitmap cannot be made, the size is returned with no pixels.
Drawn Capture(HWND h, bool asShown) {
  RECT rc;
  GetClientRect(h, &rc);
  Drawn d{rc.right, rc.bottom, {}};
  BITMAPINFO bi{};
  // The negative height puts the top row first, and 32 bits a pixel leave no padding between rows,
  // so the pixels can be copied as one block.
  bi.bmiHeader = {sizeof(bi.bmiHeader), d.width, -d.height, 1, 32, BI_RGB};
  void* bits = nullptr;
  const os::WindowDc screen(nullptr);
  const os::UniqueMemoryDc mem(CreateCompatibleDC(screen.Get()));
  const os::UniqueGdi dib(CreateDIBSection(screen.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!mem || !dib) return d;
  {
    // The inner scope puts the old bitmap back before the DC and the new bitmap are destroyed.
    const os::ScopedSelect select(mem.Get(), dib.Get());
    if (asShown) {
      const os::WindowDc shown(h);
      BitBlt(mem.Get(), 0, 0, d.width, d.height, shown.Get(), 0, 0, SRCCOPY);
    } else {
      SendMessageW(h, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem.Get()), PRF_CLIENT);
    }
    // GDI may hold drawing back in a batch; it must be finished before the bits are read directly.
    GdiFlush();
  }
  const auto* p = static_cast<const uint32_t*>(bits);
  d.pixels.assign(p, p + static_cast<size_t>(d.width) * d.height);
  return d;
}

// The rows, top first, in which two drawings differ.
std::vector<int> RowsThatDiffer(const Drawn& a, const Drawn& b) {
  // Drawings of different sizes give one impossible row, so a caller that expects an empty list
  // fails.
  if (a.width != b.width || a.height != b.height) return {-1};
  std::vector<int> rows;
  for (int y = 0; y < a.height; ++y) {
    // Row y starts at pixel y * width: in a control 120 wide, row 2 is pixels 240 to 359.
    if (!std::equal(a.pixels.begin() + y * a.width, a.pixels.begin() + (y + 1) * a.width,
                    b.pixels.begin() + y * b.width))
      rows.push_back(y);
  }
  return rows;
}

// The window's keyboard cues as the test says, before the skin asks: Wine keeps no cue state of its own.
bool g_hideCues = false;
WNDPROC g_dressedProc = nullptr;
// Answers the one question about cues itself and hands every other message to the procedure it
// replaced, so the skin still does the drawing.
LRESULT CALLBACK CuesAsTold(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_QUERYUISTATE) return g_hideCues ? UISF_HIDEACCEL : 0;
  return CallWindowProcW(g_dressedProc, h, msg, wp, lp);
}

TEST_F(SkinLibrary, CaptionsUnderlineTheAccessKeyUnlessTheWindowHidesItsCues) {
  const std::vector<unsigned char> eleven = ReadSkin(11);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"YslSkinCaptions";
  ASSERT_TRUE(RegisterClassW(&wc));
  const os::UniqueWindow frame(CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                               nullptr, nullptr, wc.hInstance, nullptr));
  ASSERT_TRUE(frame);

  struct Case {
    const char* name;
    DWORD style;
    const wchar_t* keyed;      // with its access key
    const wchar_t* plain;      // the same letters without the mark
    const wchar_t* ampersand;  // "&&": an ampersand drawn
  };
  const Case cases[] = {
      {"push button", BS_PUSHBUTTON, L"\u8DF3\u8FC7(&S)", L"\u8DF3\u8FC7(S)", L"\u8DF3\u8FC7(&&S)"},
      {"group box", BS_GROUPBOX, L"\u5206\u7EC4(&G)", L"\u5206\u7EC4(G)", L"\u5206\u7EC4(&&G)"},
  };
  // Made before the skin is attached, which dresses the thread's windows there and then.
  HWND controls[2];
  Drawn system[2];
  for (int i = 0; i < 2; ++i) {
    controls[i] = CreateWindowExW(0, L"Button", cases[i].keyed, WS_CHILD | WS_VISIBLE | cases[i].style, 10,
                                  10 + 60 * i, 120, 40, frame.Get(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(controls[i]);
    // The system's own drawing of the same caption, to prove later that the skin has taken over.
    system[i] = Capture(controls[i], false);
  }
  int delta = 0;
  ASSERT_EQ(Attach(eleven.data(), static_cast<uint32_t>(eleven.size()), &delta), 0u);

  for (int i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    HWND h = controls[i];
    // Put in after the attach, so it lies over the procedure found there and gets the question
    // about cues first.
    g_dressedProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CuesAsTold)));
    g_hideCues = false;
    const Drawn keyed = Capture(h, false);
    // Without this the checks below could pass on the system's drawing and say nothing about the
    // skin.
    EXPECT_NE(keyed.pixels, system[i].pixels) << "drawn by the system, not the skin";
    SetWindowTextW(h, c.plain);
    const Drawn plain = Capture(h, false);
    SetWindowTextW(h, c.ampersand);
    const Drawn ampersand = Capture(h, false);
    SetWindowTextW(h, c.keyed);

    // The two captions have the same letters, so the rows that differ are the underline alone.
    const std::vector<int> line = RowsThatDiffer(keyed, plain);
    ASSERT_FALSE(line.empty()) << "no line under the key";
    // Allows a line one or two rows thick: rows 25 and 26 pass, 25 to 27 do not.
    EXPECT_LE(line.back() - line.front(), 1) << "rows " << line.front() << " to " << line.back();
    // A whole ampersand is taller than an underline, and the letters after it move along.
    EXPECT_GT(RowsThatDiffer(ampersand, plain).size(), 4u) << "no ampersand for \"&&\"";
    g_hideCues = true;
    EXPECT_TRUE(RowsThatDiffer(Capture(h, false), plain).empty()) << "a line while the cues are hidden";
    SetWindowTextW(h, c.ampersand);
    EXPECT_TRUE(RowsThatDiffer(Capture(h, false), ampersand).empty()) << "\"&&\" is still one ampersand";
    SetWindowTextW(h, c.keyed);

    // The state changes as a key or the mouse is used: the control is drawn again at once.
    ShowWindow(frame.Get(), SW_SHOWNOACTIVATE);
    // Brings the window up to date first, so that a later change on it comes from the new cue
    // state.
    UpdateWindow(frame.Get());
    g_hideCues = false;
    // Clearing the hide flag shows the cues. g_hideCues is set before it, because the skin asks
    // for the state when it draws.
    SendMessageW(h, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
    UpdateWindow(frame.Get());
    // Read from the window itself: WM_PRINTCLIENT would draw the control afresh and hide a repaint
    // that did not happen.
    EXPECT_TRUE(RowsThatDiffer(Capture(h, true), keyed).empty()) << "not drawn again with the cues shown";
    g_hideCues = true;
    SendMessageW(h, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEACCEL), 0);
    UpdateWindow(frame.Get());
    EXPECT_TRUE(RowsThatDiffer(Capture(h, true), plain).empty()) << "not drawn again with the cues hidden";
    ShowWindow(frame.Get(), SW_HIDE);
    // g_dressedProc holds one procedure at a time, so this control goes before the next one's
    // takes its place.
    DestroyWindow(h);
  }
  g_hideCues = false;
  ASSERT_NE(Attach(eleven.data(), 3, &delta), 0u);  // the system's drawing again for the tests after
}

}  // namespace
