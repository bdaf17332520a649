// vCard files read in pieces, never held whole: the same cards and contacts as the whole-file reader
// (VCardLines.h, VCard.h) gives, from a first scan that finds the parts between byte-order marks and the
// charset of each, then the parts' lines a piece at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interop/Charset.h"
#include "interop/Contact.h"
#include "interop/VCard.h"
#include "interop/VCardLines.h"

namespace interop {

namespace vcard {

// Where a file's bytes come from. Read gives up to n bytes from `at` (0 only at the end); false when the
// bytes cannot be had.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual bool Read(uint64_t at, char* to, size_t n, size_t* got) = 0;
};

// Bytes already in memory (tests, and callers that hold a file anyway).
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  bool Read(uint64_t at, char* to, size_t n, size_t* got) override;

 private:
  std::string_view bytes_;
};

// What is read at a time. A line longer than a piece is read in pieces twice as large each time.
inline constexpr size_t kPieceBytes = size_t{1} << 20;

// One part between byte-order marks, by its place in the file: [begin, end), without the mark.
struct PartSpan {
  uint64_t begin = 0, end = 0;
  Mark form = Mark::None;  // Utf16LE or Utf16BE for a UTF-16 part, else an 8-bit one
  Charset charset = Charset::Utf8;  // the charset of its values (a UTF-16 part is read as UTF-8)
};

class PieceReader {
 public:
  explicit PieceReader(ByteSource& source, size_t piece = kPieceBytes) : source_(source), piece_(piece) {}

  // The first reading of the whole file: its parts, and whether it is text. None, Binary or Unreadable.
  VCardError Scan();
  const std::vector<PartSpan>& Parts() const { return parts_; }

  // Reads on to the end of the next card and gives it to the sink: true when one ended, false at the end of
  // the file or on an error (Result then says which; None for a whole file).
  bool NextCard(CardSink& sink);
  VCardError Result() const { return result_; }

 private:
  bool ReadMore();  // more of the current part into text_; false when it cannot be read
  bool Finish(VCardError e) {
    result_ = e;
    finished_ = true;
    return false;
  }

  ByteSource& source_;
  size_t piece_;
  std::vector<PartSpan> parts_;
  bool scanned_ = false;
  bool finished_ = false;
  VCardError result_ = VCardError::None;
  size_t part_ = 0;      // the part being read
  uint64_t at_ = 0;      // its next byte to read
  bool started_ = false;  // at_ is set for part_
  std::string raw_;      // UTF-16 bytes read and not yet converted (they end inside a line)
  std::string text_;     // the part's text read and not yet taken as lines, from taken_ on
  size_t taken_ = 0;
  std::string line_;
  int depth_ = 0;  // a nested card (2.1 AGENT) is skipped whole
  bool sawBegin_ = false;
  size_t cards_ = 0;
};

// ReadCards over a source.
VCardError ReadCards(ByteSource& source, CardSink& sink, size_t piece = kPieceBytes);

}  // namespace vcard

// A file's contacts one at a time, as ReadVCardContacts gives them, read in pieces.
class VCardContactReader {
 public:
  VCardContactReader(vcard::ByteSource& source, Date today, size_t piece = vcard::kPieceBytes);
  ~VCardContactReader();
  VCardContactReader(const VCardContactReader&) = delete;
  VCardContactReader& operator=(const VCardContactReader&) = delete;

  VCardError Scan();  // see PieceReader::Scan
  // The next contact; false at the end of the file or on an error (Result). keepGoing, when given, is asked
  // between lines: false stops the reading with Cancelled.
  bool Next(Contact* contact, const std::function<bool()>& keepGoing = {});
  VCardError Result() const;
  size_t Nameless() const;  // cards refused so far for having no name at all

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// ReadVCardContacts over a source read in pieces.
VCardContacts ReadVCardContacts(vcard::ByteSource& source, Date today, const std::function<bool()>& keepGoing = {},
                                size_t piece = vcard::kPieceBytes);

}  // namespace interop
