#include "query/ContactFieldReader.h"

#include <utility>

#include "store/RecordText.h"

namespace query {
namespace {

// Records read are handed over once this long has passed since the last hand-over, so that the window shows
// its progress without redoing its sort and filter at every record; and all of them as the last is read.
constexpr ULONGLONG kHandOverMs = 150;

}  // namespace

ContactFieldReader::~ContactFieldReader() {
  {
    std::lock_guard<std::mutex> l(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool ContactFieldReader::Want(std::vector<FieldsWanted> wanted) {
  {
    std::lock_guard<std::mutex> l(lock_);
    wanted_ = std::move(wanted);
    next_ = 0;
  }
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (...) {
      return false;
    }
  }
  wake_.notify_all();
  return true;
}

std::vector<FieldsRead> ContactFieldReader::Take() {
  std::lock_guard<std::mutex> l(lock_);
  posted_ = false;
  return std::exchange(read_, {});
}

void ContactFieldReader::Run() noexcept {
  // The window's thread goes first.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  try {
    std::vector<FieldsRead> read;
    ULONGLONG handed = GetTickCount64();
    for (;;) {
      FieldsWanted w;
      {
        std::unique_lock<std::mutex> l(lock_);
        wake_.wait(l, [&] { return stopping_ || next_ < wanted_.size() || !read.empty(); });
        if (stopping_) return;
        const bool last = next_ == wanted_.size();
        if (!read.empty() && (last || GetTickCount64() - handed >= kHandOverMs)) {
          for (FieldsRead& r : read) read_.push_back(std::move(r));
          read.clear();
          handed = GetTickCount64();
          if (!posted_) posted_ = PostMessageW(window_, message_, 0, 0) != 0;
        }
        if (last) continue;
        w = std::move(wanted_[next_++]);
      }
      read.push_back({std::move(w), {}});
      read.back().values = store::ReadContactFields(read.back().of.name);
    }
  } catch (...) {
    // Out of memory, most likely: what was not read stays unread, and the window reads its shown rows itself.
  }
}

}  // namespace query
