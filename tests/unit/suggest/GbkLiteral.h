// Test texts written as UTF-8 literals (u8"…", which both builds keep as UTF-8), turned into GBK bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

// Meant for text that GBK can hold, as the result carries no sign of a failed conversion.
inline std::string Gbk(std::u8string_view utf8) {
  const std::string in(reinterpret_cast<const char*>(utf8.data()), utf8.size());
#ifdef _WIN32
  // UTF-16 never needs more units than UTF-8 has bytes: one to three bytes give one unit, four
  // give two.
  std::wstring wide(in.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_UTF8, 0, in.data(), static_cast<int>(in.size()), wide.data(),
                                  static_cast<int>(wide.size())));
  std::string out(wide.size() * 2, '\0');
  out.resize(WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), out.data(),
                                 static_cast<int>(out.size()), nullptr, nullptr));
  return out;
#else
  iconv_t cd = iconv_open("GBK", "UTF-8");
  std::string out(in.size() * 2 + 1, '\0');
  // iconv takes a pointer to non-const input but does not write through it.
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  // iconv lowers dstLeft by what it wrote, so the difference is the length of the output.
  out.resize(out.size() - dstLeft);
  return out;
#endif
}

// GBK bytes as code points (the system's decoding); empty when they are not whole GBK.
inline std::u32string Utf32(const std::string& gbk) {
  std::u32string out;
#ifdef _WIN32
  std::wstring wide(gbk.size() + 1, L'\0');
  const int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data(), static_cast<int>(gbk.size()), wide.data(),
                                    static_cast<int>(wide.size()));
  // Zero means bytes that are not whole GBK, or empty input; both give an empty result.
  if (n <= 0) return out;
  for (int i = 0; i < n; ++i) {
    const char32_t u = static_cast<char16_t>(wide[i]);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < n) {
      // Joins a surrogate pair, and ++i steps over its low half: D840 DC0B gives 0x10000 + (0x40
      // << 10) + 0x0B = U+2000B.
      out += 0x10000 + ((u - 0xD800) << 10) + (static_cast<char16_t>(wide[++i]) - 0xDC00);
    } else {
      out += u;
    }
  }
#else
  iconv_t cd = iconv_open("UTF-32LE", "GBK");
  std::string bytes(gbk.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(gbk.data());
  size_t srcLeft = gbk.size();
  char* dst = bytes.data();
  size_t dstLeft = bytes.size();
  const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  // Text converted before a bad or cut sequence is dropped, matching the Windows branch.
  if (r == static_cast<size_t>(-1) || srcLeft != 0) return out;
  for (size_t i = 0; i + 4 <= bytes.size() - dstLeft; i += 4) {
    // The low byte comes first: 18 52 00 00 gives U+5218. The unsigned char casts keep bytes from
    // 0x80 up from being sign-extended.
    out += static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                 static_cast<unsigned char>(bytes[i + 2]) << 16 |
                                 static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 3])) << 24);
  }
#endif
  return out;
}
