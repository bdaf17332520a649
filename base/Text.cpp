// The program's texts <-> UTF-16: runs of GBK through code page 936, named explicitly; four-byte codes through
// our own GB18030 tables, which code page 936 does not know.
#include "base/Text.h"

#include <windows.h>

#include <limits>

#include "base/Gb18030.h"
#include "base/GbkText.h"
#include "base/Utf8.h"

namespace base {

namespace {

// Converts text by cutting it at its four-byte codes: the GBK between them goes to the system a
// run at a time, the codes through the tables, and both append to one output in order. The way
// back offers the system the whole string first and goes character by character only when that
// fails. The UTF-8 functions pass through the same UTF-16 path. System conversions are called
// twice, first to measure and then to fill a buffer of that size.
void AppendGbkAsWide(std::wstring& out, std::string_view gbk) {
  if (gbk.empty() || gbk.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return;
  const int n = MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  if (n <= 0) return;
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(n));
  MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), out.data() + at, n);
}

// U+1F600 less 10000 is F600: its upper ten bits, 3D, give D83D and its lower ten, 200, give DE00.
void AppendCodePoint(std::wstring& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (c >> 10));
    out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<wchar_t>(c);
  }
}

// WC_NO_BEST_FIT_CHARS: without it the system maps a character GBK lacks to a look-alike and says nothing.
// False when a character has no GBK bytes.
bool WideToWholeGbk(std::wstring_view wide, std::string* out) {
  // Half of the int range, because a unit can take two bytes of GBK and the resulting size must
  // fit an int too.
  if (wide.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 2)) return false;
  BOOL usedDefault = FALSE;
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr,
                                    &usedDefault);
  // The measuring call already reports a substituted character, so on failure out is left as it
  // was and the caller can append another form.
  if (n <= 0 || usedDefault) return false;
  const size_t at = out->size();
  out->resize(at + static_cast<size_t>(n));
  WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, out->data() + at, n, nullptr, nullptr);
  return true;
}

}  // namespace

std::wstring TextToWide(std::string_view text) {
  std::wstring out;
  size_t run = 0;  // where the run of GBK not yet converted begins
  for (size_t i = 0; i < text.size();) {
    if (!IsFourByteCode(text, i)) {
      i += GbkCharacterLength(text, i);
      continue;
    }
    // The pending run goes out before the code to keep the order. Between two adjoining codes the
    // run is empty and adds nothing.
    AppendGbkAsWide(out, text.substr(run, i - run));
    AppendCodePoint(out, FourByteTextCharacter(text, i));
    i += 4;
    run = i;
  }
  AppendGbkAsWide(out, text.substr(run));
  return out;
}

std::string WideToText(std::wstring_view wide) {
  std::string out;
  if (wide.empty() || WideToWholeGbk(wide, &out)) return out;
  out.clear();
  // Some character GBK lacks: each one on its own.
  for (size_t i = 0; i < wide.size();) {
    const wchar_t u = wide[i];
    // A pair is joined before anything else is tried: D83D DE00 gives 10000 + F400 + 200 = 1F600.
    // Taken singly, its halves would become two U+FFFD.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      AppendFourByteText(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (wide[i + 1] - 0xDC00));
      i += 2;
      continue;
    }
    if (u >= 0xD800 && u <= 0xDFFF) {
      AppendFourByteText(out, U'\uFFFD');
    } else if (!WideToWholeGbk(wide.substr(i, 1), &out)) {
      AppendFourByteText(out, u);
    }
    ++i;
  }
  return out;
}

std::string WideToGbk(std::wstring_view wide) {
  if (wide.empty() || wide.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 2)) return {};
  const int size = static_cast<int>(wide.size());
  // No flag is asked for here, so a substituted character does not make the conversion fail,
  // unlike in WideToWholeGbk.
  const int n = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr,
                                    nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

std::string TextToUtf8(std::string_view text) {
  const std::wstring wide = TextToWide(text);
  // wchar_t is 16 bits wide on Windows, so the units can be viewed as char16_t without a copy;
  // wide must outlive that view.
  return UnitsToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::string Utf8ToText(std::string_view utf8) {
  std::wstring wide;
  // Enough for any input: a character never has more units than UTF-8 bytes, and an ill-formed
  // byte gives one unit.
  wide.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t n;
    AppendCodePoint(wide, DecodeUtf8(utf8, i, &n));
    i += n;
  }
  return WideToText(wide);
}

}  // namespace base
