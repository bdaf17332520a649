// A contact as the vCard a phone's camera reads from a QR code, and that code's modules (libqrencode).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "interop/Contact.h"
#include "picture/Picture.h"

namespace interop {

// What one code holds in byte mode at error correction level M: version 40's capacity (ISO/IEC 18004 table 7).
inline constexpr size_t kQrMaxBytes = 2331;

// The export's card without photo or folding. A card longer than maxBytes loses whole fields until it fits:
// 其他 (with NOTE) first, then 家庭地址 and 邮政编码 (ADR), then the rest in the table's order; the name never.
struct QrCard {
  std::string text;             // UTF-8, CRLF lines
  std::vector<size_t> leftOut;  // the fields with a value that the card does not hold, in the order they went
};
QrCard QrCardOf(const Contact& c, size_t maxBytes = kQrMaxBytes);

// "其他、家庭地址" (UTF-8): the labels of the fields, as the window names what did not fit.
std::string LeftOutLabels(const std::vector<size_t>& fields);

// The modules of the smallest code at level M that holds the bytes in byte mode, width x width, top row
// first, true for dark. Empty when they do not fit (or the encoder runs out of memory).
struct QrModules {
  int width = 0;
  std::vector<bool> dark;
};
QrModules EncodeQr(std::string_view bytes);

// The code drawn black on white, each module moduleSize pixels square, inside a quiet zone of 4 modules.
inline constexpr int kQrQuietModules = 4;
picture::Image QrPicture(const QrModules& code, int moduleSize);

}  // namespace interop
