// Test texts written as UTF-8 literals (u8"…", which both builds keep as UTF-8), turned into GBK bytes.
#pragma once

#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

inline std::string Gbk(std::u8string_view utf8) {
  const std::string in(reinterpret_cast<const char*>(utf8.data()), utf8.size());
#ifdef _WIN32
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
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return out;
#endif
}
