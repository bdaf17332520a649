// Benchmark: writing a whole contact (ten fields and a photo, with WriteContact as the add window does) and
// reading it back, in a store that holds one contact and in one that holds 10,000. The store keeps no index,
// so only the file system's name look-up could make the larger store slower: the ratio should stay near 1.
// Under Wine on Linux a name that is not in a folder is looked for by reading the whole folder (names are
// matched without regard to case), so every write costs more in a large store there: creating a contact,
// and rewriting one too, since each file is written as a temporary file of a new name that then takes its
// place; reading does not. The benchmark therefore also rewrites a contact that exists and looks up one
// that does not. Each round is run twice, alternately: for a contact whose texts are all GBK (the GBK record)
// and for one whose name holds a character GBK lacks (the UTF-16 record, written with the W profile
// functions); the second ratio table says how much the UTF-16 record costs.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Text.h"
#include "os/Files.h"
#include "os/RunDirectory.h"
#include "store/ContactStore.h"
#include "tests/bench/BenchClock.h"
#include "tests/bench/BenchStore.h"

namespace {

constexpr int kRounds = 201;
constexpr int kLargeStore = 10000;

std::string RecordText(const std::string& name) {
  std::string text;
  const char* values[10] = {nullptr, "30", "男", "同学", "老朋友", "123456789", "100000", "010-12345678",
                            "北京市海淀区", "第一行%r%n第二行"};
  for (int i = 0; i < 10; ++i) {
    const store::ContactField& f = store::kContactFields[i];
    text += std::string("[") + f.section + "]\r\n" + f.key + "=" + (i == 0 ? name : values[i]) + "\r\n";
  }
  return text;
}

struct Series {
  std::vector<double> write_ms, read_ms, rewrite_ms, missing_ms;
};

struct Store {
  std::string root;
  Series gbk, unicode;
};

// 䶮 (U+4DAE), which GBK lacks: a name holding it has a UTF-16 record.
const std::string& BeyondGbk() {
  static const std::string text = base::Utf8ToText("\xE4\xB6\xAE");
  return text;
}

bool MakeStore(Store& s, const std::string& root, int contacts) {
  s.root = root;
  CreateDirectoryA(root.c_str(), nullptr);
  CreateDirectoryA((root + "\\data").c_str(), nullptr);
  CreateDirectoryA((root + "\\data\\联系人资料").c_str(), nullptr);
  CreateDirectoryA((root + "\\data\\联系人相片").c_str(), nullptr);
  store::SetRootForTesting(root);
  const base::Bytes photo(4096, 0x5A);
  for (int i = 0; i < contacts; ++i) {
    const std::string name = "联系人" + std::to_string(i);
    const std::string text = RecordText(name);
    if (!os::WriteFileBytes(store::ContactRecordPath(name), text.data(), text.size())) return false;
    if (!os::WriteFileBytes(store::ContactPhotoPath(name), photo)) return false;
  }
  return true;
}

bool Stored(const store::ContactWrite& done) { return done.record && done.photo; }

// One round: create a new contact the way the add window does (WriteContact: the record on a copy that takes
// its place, then the photo likewise), then look it up the way the query window does.
bool Round(Store& s, int round, const base::Bytes& photo, bool unicode) {
  store::SetRootForTesting(s.root);
  const std::string mark = unicode ? BeyondGbk() : std::string();
  Series& series = unicode ? s.unicode : s.gbk;
  const std::string name = "测试" + mark + std::to_string(round);
  const std::array<std::string, 10> values = {name, "30", "男", "同学", "老朋友", "123456789", "100000",
                                              "010-12345678", "北京市海淀区", "第一行\r\n第二行"};
  double t0 = bench::NowMs();
  bool ok = Stored(store::WriteContact(name, values, photo));
  double t1 = bench::NowMs();
  for (int i = 0; i < 10; ++i) ok = store::ReadContactField(name, store::kContactFields[i]) == values[i] && ok;
  ok = store::ReadContactPhoto(name) == photo && ok;
  double t2 = bench::NowMs();
  // The same contact written again: every file now exists.
  ok = Stored(store::WriteContact(name, values, photo)) && ok;
  double t3 = bench::NowMs();
  // A name without a record: every look-up misses.
  const std::string nobody = "无此人" + mark + std::to_string(round);
  for (int i = 0; i < 10; ++i) ok = store::ReadContactField(nobody, store::kContactFields[i]).empty() && ok;
  ok = store::ReadContactPhoto(nobody).empty() && ok;
  double t4 = bench::NowMs();
  series.write_ms.push_back(t1 - t0);
  series.read_ms.push_back(t2 - t1);
  series.rewrite_ms.push_back(t3 - t2);
  series.missing_ms.push_back(t4 - t3);
  return ok;
}

}  // namespace

int main() {
  const std::string base = os::RunDirectory() + "\\bench-store-" + std::to_string(GetCurrentProcessId());
  Store small, large;
  double t0 = bench::NowMs();
  if (!MakeStore(small, base + "-1", 1) || !MakeStore(large, base + "-10000", kLargeStore)) {
    std::printf("could not create the stores\n");
    return 1;
  }
  std::printf("created %d + 1 contacts in %.0f ms\n", kLargeStore, bench::NowMs() - t0);
  const base::Bytes photo(20000, 0xA5);
  bool ok = true;
  for (int r = 0; r < kRounds; ++r) {  // alternate, so that drift hits both stores and both records alike
    for (const bool unicode : {false, true}) {
      ok = Round(small, r, photo, unicode) && ok;
      ok = Round(large, r, photo, unicode) && ok;
    }
  }
  std::printf("median ms of %d rounds, whole contact (10 fields + 20000-byte photo)\n", kRounds);
  const std::pair<const char*, std::vector<double> Series::*> rows[] = {
      {"new contact", &Series::write_ms},
      {"read back", &Series::read_ms},
      {"rewrite", &Series::rewrite_ms},
      {"read missing", &Series::missing_ms},
  };
  for (const bool unicode : {false, true}) {
    std::printf("%-14s %10s %10s %10s   %s record\n", "", "1 contact", "10000", "ratio", unicode ? "UTF-16" : "GBK");
    for (const auto& [what, series] : rows) {
      const Series &a = unicode ? small.unicode : small.gbk, &b = unicode ? large.unicode : large.gbk;
      const double ma = bench::Median(a.*series), mb = bench::Median(b.*series);
      std::printf("%-14s %10.3f %10.3f %10.2f\n", what, ma, mb, mb / ma);
    }
  }
  std::printf("%-14s %10s %10s   UTF-16 record / GBK record\n", "", "1 contact", "10000");
  for (const auto& [what, series] : rows) {
    std::printf("%-14s %10.2f %10.2f\n", what, bench::Median(small.unicode.*series) / bench::Median(small.gbk.*series),
                bench::Median(large.unicode.*series) / bench::Median(large.gbk.*series));
  }
  store::SetRootForTesting("");
  bench::RemoveStore(small.root);
  bench::RemoveStore(large.root);
  if (!ok) std::printf("a contact did not read back as written\n");
  return ok ? 0 : 1;
}
