// The byte layer of vCard files, shared by the reader and the writer: a file cut at the byte-order marks where
// its cards begin, logical lines (unfolded, quoted-printable soft breaks joined), quoted-printable, base64 and
// data: URIs, and the caps that keep every step linear in the file and bounded in memory.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.h"
#include "interop/Charset.h"
#include "interop/VCard.h"

namespace interop::vcard {

// A decoded photo larger than the store takes (base/Bytes.h) is not kept. A logical line holds such a photo
// in base64 (about 86 MB) with room for its parameters; a longer one is read only to this length and its
// property marked cut.
inline constexpr size_t kMaxPhotoBytes = base::kMaxPhotoBytes;
inline constexpr size_t kMaxLineBytes = size_t{96} << 20;
// A text value is kept to this length at most: still far beyond the 30,000 bytes the store holds, so a
// contact with a longer value is refused whole as too long by the import, never stored cut.
inline constexpr size_t kMaxTextBytes = size_t{1} << 20;

// A byte-order mark at s[i] (looking at three bytes at most), and its length.
enum class Mark { None, Utf8, Utf16LE, Utf16BE };
Mark MarkAt(std::string_view s, size_t i);
size_t MarkLength(Mark m);
inline constexpr std::string_view kEndOfCard = "END:VCARD";

// One part of a file between byte-order marks: its text and the charset of its values. A UTF-16 part is
// already UTF-8 (converted into the caller's storage).
struct Part {
  std::string_view text;
  Charset charset;
};
// Cards of files put one after another each bring their own mark (UTF-8, UTF-16 LE or BE, in any mix): a mark
// at the start of a line or right after END:VCARD begins a new part. GBK has no FF or FE followed by FE or FF,
// UTF-8 has no FF or FE at all, and a property line begins with an ASCII name, so such bytes are a mark.
std::vector<Part> SplitAtByteOrderMarks(std::string_view file, std::deque<std::string>* converted);

// The logical lines of one part: folded lines (a line that begins with a blank or a tab) joined, and in a
// quoted-printable property, lines ended by a soft break '='. Whether a line is quoted-printable is decided
// once, when its name and parameters (up to the first ':' outside double quotes) are complete.
// With `more`, text may follow what is given (a file read in pieces): a line that reaches the end of what is
// given might go on, so it is left for a reading with more text (Next gives false, Consumed stays before it).
class LogicalLines {
 public:
  explicit LogicalLines(std::string_view text, bool more = false) : text_(text), more_(more) {}
  // False at the end; *cut when the line ran past kMaxLineBytes (the rest of it is passed over).
  bool Next(std::string* line, bool* cut);
  size_t Consumed() const { return at_; }  // the bytes of the lines given so far

 private:
  bool NextPhysical(std::string_view* line);
  std::string_view text_;
  bool more_;
  size_t at_ = 0;
};

// The name-and-parameters part of a content line ends at the first ':' outside double quotes (npos: none).
size_t ValueStart(std::string_view line);

// Builds one property from a logical line; false for a line with no ':' (left out).
bool ParseProperty(std::string_view line, bool cut, Charset partCharset, VCardProperty* p);

// What a reader does with the cards of a file as they come: one card at a time, so that a large file is
// never held as properties all at once.
class CardSink {
 public:
  virtual ~CardSink() = default;
  virtual void Begin() = 0;
  virtual void Property(VCardProperty&& p) = 0;
  virtual void End() = 0;
  virtual bool KeepGoing() { return true; }  // false stops the reading with Cancelled
};
// The file's cards in order; on an error the sink may have seen cards that are not to be used.
VCardError ReadCards(std::string_view file, CardSink& sink);

// "=XX" as its byte; soft breaks are gone by now, anything else stays as it is.
std::string DecodeQuotedPrintable(std::string_view s);
// Standard and URL-safe alphabets; whitespace and other bytes skipped, '=' ends the data. Stops with
// *tooLarge once the output would pass `max` bytes.
base::Bytes DecodeBase64(std::string_view s, size_t max, bool* tooLarge);
void AppendBase64(std::string& out, const base::Bytes& b);

}  // namespace interop::vcard
