// The ten values of many records, read on a thread of their own so that the window that wants them keeps
// answering: it says what to read, is told by a posted message when some are read, and takes them.
#pragma once

#include <windows.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace query {

// A record to read, with the last-write time and size its listing gave: the window keeps what is read only
// while its listing still says the same.
struct FieldsWanted {
  std::string name;
  uint64_t lastWrite = 0, size = 0;
};
struct FieldsRead {
  FieldsWanted of;
  std::array<std::string, 10> values;  // store::ReadContactFields
};

class ContactFieldReader {
 public:
  // Posts message to window (wParam and lParam 0) when records read are waiting, once until they are taken.
  ContactFieldReader(HWND window, UINT message) : window_(window), message_(message) {}
  ContactFieldReader(const ContactFieldReader&) = delete;
  ContactFieldReader& operator=(const ContactFieldReader&) = delete;
  // Waits for the record being read.
  ~ContactFieldReader();

  // What to read from now on, in place of what was wanted before; the thread starts at the first call. False
  // when the system gives no thread: the caller reads on its own.
  bool Want(std::vector<FieldsWanted> wanted);
  // What was read since the last call.
  std::vector<FieldsRead> Take();

 private:
  void Run() noexcept;

  HWND window_;
  UINT message_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool posted_ = false;  // a message is on its way and nothing was taken since
  std::vector<FieldsWanted> wanted_;
  size_t next_ = 0;
  std::vector<FieldsRead> read_;
  std::thread thread_;  // last: started once the rest is made
};

}  // namespace query
