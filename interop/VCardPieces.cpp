// vCard files in pieces: the parts SplitAtByteOrderMarks finds and the lines ReadCards reads, found with only a
// piece of the file (and the line being read) in memory.
#include "interop/VCardPieces.h"

#include <algorithm>
#include <cstring>

#include "interop/Ascii.h"

namespace interop::vcard {

bool MemorySource::Read(uint64_t at, char* to, size_t n, size_t* got) {
  *got = 0;
  if (at >= bytes_.size()) return true;
  *got = std::min<uint64_t>(n, bytes_.size() - at);
  std::memcpy(to, bytes_.data() + at, *got);
  return true;
}

namespace {

// The file's bytes [base_, base_ + size) with more read on demand and the ones behind dropped.
class Window {
 public:
  Window(ByteSource& source, size_t piece) : source_(source), piece_(piece) {}

  // Makes the bytes up to `to` present, or all there are, keeping those from `keepFrom` on.
  bool Reach(uint64_t to, uint64_t keepFrom) {
    while (End() < to && !atEnd_) {
      if (keepFrom > base_) {
        const uint64_t from = std::min<uint64_t>(keepFrom, End());
        data_.erase(0, static_cast<size_t>(from - base_));
        base_ = from;
      }
      const uint64_t from = End();
      const size_t had = data_.size();
      data_.resize(had + piece_);
      size_t got = 0;
      if (!source_.Read(from, data_.data() + had, piece_, &got)) return false;
      data_.resize(had + got);
      atEnd_ = got == 0;
    }
    return true;
  }
  uint64_t End() const { return base_ + data_.size(); }
  bool AtEnd() const { return atEnd_; }
  unsigned char At(uint64_t i) const { return static_cast<unsigned char>(data_[static_cast<size_t>(i - base_)]); }
  std::string_view View(uint64_t from, uint64_t to) const {
    return std::string_view(data_).substr(static_cast<size_t>(from - base_), static_cast<size_t>(to - from));
  }
  // The up-to-three bytes a mark is told by.
  Mark MarkHere(uint64_t i) const { return MarkAt(View(i, std::min(i + 3, End())), 0); }

 private:
  ByteSource& source_;
  size_t piece_;
  std::string data_;
  uint64_t base_ = 0;
  bool atEnd_ = false;
};

// IsStrictUtf8 over a part that arrives in pieces: the characters from *from that lie whole before `limit`
// (all of them when `last`), step for step as IsStrictUtf8 takes them.
bool StrictSoFar(const Window& w, uint64_t* from, uint64_t limit, bool last) {
  const std::string_view s = w.View(*from, limit);
  size_t i = 0;
  while (last ? i < s.size() : i + 4 <= s.size()) {
    size_t n;
    if (DecodeUtf8(s, i, &n) == U'\uFFFD' && !(n == 3 && s.substr(i, 3) == "\xEF\xBF\xBD")) return false;
    i += n;
  }
  *from += i;
  return true;
}

uint64_t Back(uint64_t i, uint64_t n, uint64_t floor) { return i >= floor + n ? i - n : floor; }

}  // namespace

// The same parts as SplitAtByteOrderMarks, step for step: see EndOf8BitPart and EndOf16BitPart there.
VCardError PieceReader::Scan() {
  scanned_ = true;
  parts_.clear();
  auto stop = [this](VCardError e) {
    Finish(e);
    return e;
  };
  Window w(source_, piece_);
  if (!w.Reach(256, 0)) return stop(VCardError::Unreadable);
  Mark mark = w.MarkHere(0);
  uint64_t at = MarkLength(mark);
  if (mark == Mark::None) {  // UTF-16 without a mark is told by the zero bytes of its start
    const Charset c = DetectCharset(w.View(0, std::min<uint64_t>(256, w.End()))).charset;
    if (c == Charset::Utf16LE) mark = Mark::Utf16LE;
    if (c == Charset::Utf16BE) mark = Mark::Utf16BE;
  }
  bool binary = false;
  for (;;) {
    PartSpan part;
    part.begin = at;
    if (mark == Mark::Utf16LE || mark == Mark::Utf16BE) {
      const bool big = mark == Mark::Utf16BE;
      auto unit = [&](uint64_t i) -> char16_t {
        const unsigned a = w.At(i), b = w.At(i + 1);
        return static_cast<char16_t>(big ? (a << 8) | b : (b << 8) | a);
      };
      auto afterEndOfCard = [&](uint64_t i) {
        const size_t n = kEndOfCard.size();
        if (i - at < 2 * n) return false;
        for (size_t k = 0; k < n; ++k) {
          const char16_t u = unit(i - 2 * (n - k));
          if (u >= 0x80 || AsciiLower(static_cast<char>(u)) != AsciiLower(kEndOfCard[k])) return false;
        }
        return true;
      };
      uint64_t i = at;
      for (;; i += 2) {
        if (i + 3 > w.End() && !w.Reach(i + 3, Back(i, 2 * kEndOfCard.size(), at))) return stop(VCardError::Unreadable);
        if (i + 1 >= w.End()) {
          i = w.End();
          break;
        }
        if (w.MarkHere(i) != Mark::None && (i == at || unit(i - 2) == u'\n' || afterEndOfCard(i))) break;
        binary = binary || unit(i) == 0;
      }
      part.end = i;
      part.form = mark;
      part.charset = Charset::Utf8;
    } else {
      uint64_t i = at, checked = at;
      bool strict = true;
      for (;; ++i) {
        if (i + 3 > w.End() && !w.AtEnd()) {
          if (strict) {
            strict = StrictSoFar(w, &checked, i, false);
          }
          if (!strict) checked = i;
          if (!w.Reach(i + 3, std::min(checked, Back(i, kEndOfCard.size(), at)))) return stop(VCardError::Unreadable);
        }
        if (i >= w.End()) break;
        const unsigned char c = w.At(i);
        if (c == 0) {
          binary = true;
          continue;
        }
        if ((c != 0xEF && c != 0xFF && c != 0xFE) || w.MarkHere(i) == Mark::None) continue;
        if (i == at || w.At(i - 1) == '\n' ||
            (i - at >= kEndOfCard.size() && EqualsNoCase(w.View(i - kEndOfCard.size(), i), kEndOfCard)))
          break;
      }
      part.end = i;
      if (strict) strict = StrictSoFar(w, &checked, i, true);
      part.form = Mark::None;
      // Without a known CHARSET a value is read in its part's own: UTF-8 by its mark or as a whole, else GBK.
      part.charset = mark == Mark::Utf8 || strict ? Charset::Utf8 : Charset::Gb18030;
    }
    parts_.push_back(part);
    at = part.end;
    if (at >= w.End() && w.AtEnd()) break;
    mark = w.MarkHere(at);
    at += MarkLength(mark);
  }
  if (binary) return stop(VCardError::Binary);
  return VCardError::None;
}

bool PieceReader::ReadMore() {
  const PartSpan& part = parts_[part_];
  const bool utf16 = part.form == Mark::Utf16LE || part.form == Mark::Utf16BE;
  // A line longer than what is held is read in ever larger pieces, so it is looked at a few times only.
  const size_t held = text_.size() - taken_ + raw_.size();
  const size_t want = static_cast<size_t>(std::min<uint64_t>(std::max(piece_, held), part.end - at_));
  text_.erase(0, taken_);
  taken_ = 0;
  std::string& into = utf16 ? raw_ : text_;
  const size_t had = into.size();
  into.resize(had + want);
  size_t got = 0;
  while (got < want) {
    size_t n = 0;
    if (!source_.Read(at_ + got, into.data() + had + got, want - got, &n)) return false;
    if (n == 0) break;
    got += n;
  }
  into.resize(had + got);
  at_ += got;
  if (got < want) at_ = part.end;  // the file got shorter: the part ends with what came
  if (utf16) {
    // Converted up to a line feed, which no surrogate pair straddles, so pieces convert as the whole part does.
    const bool big = part.form == Mark::Utf16BE;
    size_t cut = 0;
    if (at_ >= part.end) {
      cut = raw_.size();
    } else {
      for (size_t i = raw_.size() & ~size_t{1}; i >= 2; i -= 2) {
        const char a = raw_[i - 2], b = raw_[i - 1];
        if (big ? (a == '\0' && b == '\n') : (a == '\n' && b == '\0')) {
          cut = i;
          break;
        }
      }
    }
    text_ += ToUtf8(std::string_view(raw_).substr(0, cut), part.form == Mark::Utf16BE ? Charset::Utf16BE : Charset::Utf16LE);
    raw_.erase(0, cut);
  }
  return true;
}

// The loop of ReadCards (VCardLines.cpp), over the parts as they are read.
bool PieceReader::NextCard(CardSink& sink) {
  if (!scanned_ && Scan() != VCardError::None) return false;
  if (finished_) return false;
  while (part_ < parts_.size()) {
    const PartSpan& part = parts_[part_];
    if (!started_) {
      at_ = part.begin;
      started_ = true;
      text_.clear();
      raw_.clear();
      taken_ = 0;
    }
    const bool whole = at_ >= part.end;
    LogicalLines lines(std::string_view(text_).substr(taken_), !whole);
    bool cut = false;
    bool ended = false;
    while (!ended && lines.Next(&line_, &cut)) {
      if (!sink.KeepGoing()) return Finish(VCardError::Cancelled);
      if (line_.empty()) continue;
      if (StartsWithNoCase(line_, "BEGIN:VCARD")) {
        sawBegin_ = true;
        if (++depth_ == 1) sink.Begin();
        continue;
      }
      if (StartsWithNoCase(line_, "END:VCARD")) {
        if (depth_ == 0) continue;
        if (--depth_ == 0) {
          sink.End();
          ++cards_;
          ended = true;
        }
        continue;
      }
      if (depth_ != 1) continue;
      VCardProperty p;
      if (ParseProperty(line_, cut, part.charset, &p)) sink.Property(std::move(p));
    }
    taken_ += lines.Consumed();
    if (ended) return true;
    if (whole) {
      ++part_;
      started_ = false;
      text_.clear();
      text_.shrink_to_fit();
      continue;
    }
    if (!ReadMore()) return Finish(VCardError::Unreadable);
  }
  if (depth_ > 0) return Finish(VCardError::Truncated);
  if (!sawBegin_ || cards_ == 0) return Finish(VCardError::NoCard);
  return Finish(VCardError::None);
}

VCardError ReadCards(ByteSource& source, CardSink& sink, size_t piece) {
  PieceReader reader(source, piece);
  if (reader.Scan() != VCardError::None) return reader.Result();
  while (reader.NextCard(sink)) {
  }
  return reader.Result();
}

}  // namespace interop::vcard
