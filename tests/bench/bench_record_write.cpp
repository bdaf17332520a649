// Benchmark: making 1,000 new record files, each in a folder of its own kind that fills as it goes: with the
// ten profile writes WriteContact makes for a new record (and with their read-backs), with WriteNewRecordFile,
// with the same writer followed by FlushFileBuffers, and, as the yardstick, the same bytes written by a plain
// CreateFile(CREATE_ALWAYS)+WriteFile. The kinds take turns record by record, so a slow spell of the machine
// falls on all of them; each row is the median of one record's time.
#include <windows.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "os/Handle.h"
#include "os/RunDirectory.h"
#include "store/ContactStore.h"
#include "store/RecordBytes.h"
#include "store/ValueCodec.h"
#include "tests/bench/BenchStore.h"
#include "tests/bench/BenchClock.h"

namespace {

constexpr int kRecords = 1000;

using Values = std::array<std::string, 10>;

Values ContactValues(int i) {
  return {"联系人" + std::to_string(i), "30", "男", "同学", "老朋友", "123456789", "100000", "010-12345678",
          "北京市海淀区", "第一行\r\n第二行"};
}

bool ProfileWrites(const std::string& path, const Values& values, bool readBack) {
  for (size_t i = 0; i < 10; ++i) {
    const store::ContactField& f = store::kContactFields[i];
    const std::string stored = store::EncodeProfileValue(values[i]);
    if (!WritePrivateProfileStringA(f.section, f.key, stored.c_str(), path.c_str())) return false;
    if (readBack) {
      char back[10240];
      GetPrivateProfileStringA(f.section, f.key, "", back, sizeof back, path.c_str());
      if (stored != back) return false;
    }
  }
  return true;
}

bool WriteAll(const std::string& path, const std::string& bytes, DWORD disposition, bool flush) {
  const os::UniqueFile file(
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return false;
  return written == bytes.size() && (!flush || FlushFileBuffers(file.Get()));
}

struct Kind {
  const char* name;
  std::string folder;
  std::vector<double> ms;
  int failures = 0;
};

using bench::RemoveFolder;

}  // namespace

int main() {
  const std::string root = os::RunDirectory() + "\\bench-record-write-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(root.c_str(), nullptr);
  std::array<Kind, 5> kinds = {{{"ten profile writes"},
                                {"ten profile writes and read-backs"},
                                {"WriteNewRecordFile"},
                                {"WriteNewRecordFile + FlushFileBuffers"},
                                {"yardstick: CreateFile+WriteFile"}}};
  for (size_t k = 0; k < kinds.size(); ++k) {
    kinds[k].folder = root + "\\" + std::to_string(k);
    CreateDirectoryA(kinds[k].folder.c_str(), nullptr);
  }
  for (int i = 0; i < kRecords; ++i) {
    const Values values = ContactValues(i);
    const std::string file = "\\" + values[0] + ".ini";
    const std::string bytes = store::NewRecordBytes(store::kContactFields, values).bytes;  // the yardstick's
    for (size_t k = 0; k < kinds.size(); ++k) {
      const std::string path = kinds[k].folder + file;
      unsigned long error = 0;
      const double t0 = bench::NowMs();
      bool ok = false;
      switch (k) {
        case 0: ok = ProfileWrites(path, values, false); break;
        case 1: ok = ProfileWrites(path, values, true); break;
        case 2: ok = store::WriteNewRecordFile(path, values, &error); break;
        case 3: ok = WriteAll(path, store::NewRecordBytes(store::kContactFields, values).bytes, CREATE_NEW, true);
          break;
        default: ok = WriteAll(path, bytes, CREATE_ALWAYS, false); break;
      }
      kinds[k].ms.push_back(bench::NowMs() - t0);
      if (!ok) ++kinds[k].failures;
    }
  }
  const double yardstick = bench::Median(kinds.back().ms);
  std::printf("%d new records, one folder each kind, median ms a record:\n", kRecords);
  for (const Kind& k : kinds) {
    const double m = bench::Median(k.ms);
    std::printf("  %-40s %8.3f ms  x%.2f of the yardstick%s\n", k.name, m, yardstick > 0 ? m / yardstick : 0.0,
                k.failures ? " (FAILURES)" : "");
  }
  for (const Kind& k : kinds) RemoveFolder(k.folder);
  RemoveDirectoryA(root.c_str());
  int failures = 0;
  for (const Kind& k : kinds) failures += k.failures;
  return failures ? 1 : 0;
}
