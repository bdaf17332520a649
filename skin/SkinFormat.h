// The skin file format (".SHE", version 1): parsing with every field checked. No Win32 here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace skin {

// Colour slots of a version-1 skin, in file order.
enum class Colour : uint8_t {
  Background,          // window, group-box interior, labels, picture box: replaces the button face
  EditBackground,      // replaces white behind edit boxes
  GroupFrameDark,
  GroupFrameLight,
  GroupCaptionBack,    // the tab behind a group-box caption
  EdgeDark,            // sunken borders of labels and edit boxes: upper and left sides
  EdgeLight,           // lower and right sides
  PlainBorder,         // the one-pixel border of plain-bordered edit boxes
  ButtonBorder,
  ButtonFaceTop,
  ButtonFaceBottom,
  ButtonHotTop,
  ButtonHotBottom,
  ButtonPressedTop,
  ButtonPressedBottom,
  ButtonText,
  ButtonDisabledText,
  ButtonDisabledFace,
  ButtonHighlight,     // the inner line along the top of a button face
  FocusMark,
  Glow,                // the aero glow around a hot button; its alpha is the glow's strength
  GroupCaptionText,    // used only when the window gives a group box no text colour of its own
};
constexpr size_t kColourCount = 22;

// Metrics of a version-1 skin, in file order, each with its allowed range.
enum class Metric : uint8_t {
  ButtonCornerRadius,  // 0..12 pixels
  ButtonBorderWidth,   // 1..3 pixels
  GroupCornerRadius,   // 0..10 pixels
  GroupFrameStyle,     // 0 single line, 1 etched (dark and light), 2 double line
  EdgeStyle,           // 0 flat one-pixel line, 1 sunken two-pixel edge, 2 dark outer and face-coloured inner line
  GlowSize,            // 1..6 pixels
  IconTextGap,         // 2..12 pixels between a button's icon and its caption
  FaceStyle,           // 0 vertical gradient, 1 flat (top colour), 2 glass (lighter upper half)
};
constexpr size_t kMetricCount = 8;

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

constexpr size_t kMaxNameLength = 64;

struct Skin {
  uint16_t version = 0;
  char name[kMaxNameLength + 1] = {};  // zero-terminated
  Rgba colours[kColourCount];
  uint8_t metrics[kMetricCount] = {};

  const Rgba& Get(Colour c) const { return colours[static_cast<size_t>(c)]; }
  int Get(Metric m) const { return metrics[static_cast<size_t>(m)]; }
};

enum class ParseError {
  None,
  NoData,         // null pointer or zero length
  TooShort,       // fewer bytes than the fixed header
  BadMagic,       // not ".SHE"
  BadVersion,     // a version this library does not know
  BadHeaderSize,
  BadLength,      // the stored file length differs from the bytes given
  BadChecksum,    // CRC-32 of the body differs from the stored one
  BadName,        // empty, longer than 64 bytes, or a control byte in it
  TooFewColours,
  TooFewMetrics,
  MetricOutOfRange,
  Truncated,      // a section runs past the end
  TrailingBytes,  // bytes after the last section
};

const char* ParseErrorText(ParseError e);

constexpr size_t kHeaderSize = 16;
// Larger files are refused before anything is read: a version-1 skin is a few hundred bytes.
constexpr size_t kMaxFileLength = 64 * 1024;

// CRC-32 (IEEE 802.3, reflected, the one of zlib and PNG).
uint32_t Crc32(const uint8_t* data, size_t size);

// Parses a skin from the bytes given; on any error *out is left unchanged.
ParseError ParseSkin(const uint8_t* data, size_t size, Skin* out);

}  // namespace skin
