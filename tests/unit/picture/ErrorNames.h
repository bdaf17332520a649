// The decoders' results in words, for the tests' failure messages.
#pragma once

#include "picture/Picture.h"

namespace picture_test {

// Maps each result to a string literal, so the pointer stays valid; without a default label,
// compilers can warn when an enumerator lacks a case.
inline const char* ErrorName(picture::Error e) {
  switch (e) {
    case picture::Error::Ok: return "ok";
    case picture::Error::Empty: return "no bytes";
    case picture::Error::UnknownFormat: return "not a known picture form";
    case picture::Error::Truncated: return "the data ends early";
    case picture::Error::BadHeader: return "a header field is out of range";
    case picture::Error::Unsupported: return "a variant that is not decoded";
    case picture::Error::TooLarge: return "too large";
    case picture::Error::Corrupt: return "damaged data";
  }
  // Reached for a value no case names, so callers still stream text, not null.
  return "?";
}

}  // namespace picture_test
