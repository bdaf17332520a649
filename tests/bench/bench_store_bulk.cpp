// Benchmark: reading many stored contacts, as an export does, in stores of 1,000 and 10,000. Per record: ten
// profile reads (ReadContactField, what the export used to make), the one-read record reader
// (ReadContactFields), and the yardstick, one CreateFile+ReadFile of the record; then whole exports of 1,000
// (vCard with photos, CSV) against the yardstick of reading each record and photo whole. Then storing new
// contacts with a 20 KB photo (WriteContact) in stores of 0, 1,000 and 10,000, against the yardstick of one
// CreateFile+WriteFile of the record's bytes and one of the photo into their folders.
#include <windows.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "os/Files.h"
#include "os/RunDirectory.h"
#include "store/ContactListing.h"
#include "store/ContactStore.h"
#include "store/RecordText.h"
#include "tests/bench/BenchClock.h"
#include "tests/bench/BenchStore.h"
#include "transfer/ContactTransfer.h"

namespace {

constexpr int kRounds = 7;
constexpr int kRead = 1000;  // records read in each round

std::string Name(int i) { return "联系人" + std::to_string(i); }

// A record in the store's own form, as WriteContact leaves it.
std::string RecordBytes(const std::string& name) {
  const char* values[10] = {nullptr, "30", "男", "同学", "老朋友", "123456789", "100000", "010-12345678",
                            "北京市海淀区中关村大街1号", "第一行%r%n第二行"};
  std::string text;
  for (int i = 0; i < 10; ++i) {
    const store::ContactField& f = store::kContactFields[i];
    text += std::string("[") + f.section + "]\r\n" + f.key + "=" + (i == 0 ? name : values[i]) + "\r\n";
  }
  return text;
}

bool MakeStore(const std::string& root, int contacts) {
  CreateDirectoryA(root.c_str(), nullptr);
  CreateDirectoryA((root + "\\data").c_str(), nullptr);
  CreateDirectoryA((root + "\\data\\联系人资料").c_str(), nullptr);
  CreateDirectoryA((root + "\\data\\联系人相片").c_str(), nullptr);
  store::SetRootForTesting(root);
  // A small JPEG-looking photo: the export keeps it as it is.
  base::Bytes photo(4096, 0x5A);
  photo[0] = 0xFF, photo[1] = 0xD8, photo[2] = 0xFF, photo[4094] = 0xFF, photo[4095] = 0xD9;
  for (int i = 0; i < contacts; ++i) {
    const std::string text = RecordBytes(Name(i));
    if (!os::WriteFileBytes(store::ContactRecordPath(Name(i)), text.data(), text.size())) return false;
    if (!os::WriteFileBytes(store::ContactPhotoPath(Name(i)), photo)) return false;
  }
  return true;
}

size_t ReadWhole(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  static char buffer[1 << 16];
  DWORD got = 0;
  ReadFile(h, buffer, sizeof buffer, &got, nullptr);
  CloseHandle(h);
  return got;
}

// A file created with one CreateFile+WriteFile, as the storing yardstick writes the record and the photo.
bool CreateWhole(const std::string& path, const void* data, size_t size) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(h, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
  return CloseHandle(h) && ok;
}

constexpr int kStored = 40;  // new contacts stored in each round, each way

// One round of storing kStored new contacts in the store at root, WriteContact and the yardstick taking
// turns contact by contact; per-contact milliseconds. The new files are deleted again, untimed, so that every
// round meets a store of the same size.
bool StoreRound(const std::string& root, int round, std::vector<double>* written, std::vector<double>* yardstick) {
  store::SetRootForTesting(root);
  base::Bytes photo(20 * 1024, 0x5A);
  photo[0] = 0xFF, photo[1] = 0xD8, photo[2] = 0xFF;
  bool ok = true;
  double byStore = 0, byYardstick = 0;
  for (int i = 0; i < kStored; ++i) {
    const std::string name = "新" + std::to_string(round) + "-" + std::to_string(i);
    const std::string other = "量" + std::to_string(round) + "-" + std::to_string(i);
    std::array<std::string, 10> values = {name, "30", "男", "同学", "老朋友", "123456789", "100000",
                                          "010-12345678", "北京市海淀区中关村大街1号", "第一行\r\n第二行"};
    const double t0 = bench::NowMs();
    const store::ContactWrite done = store::WriteContact(name, values, photo);
    const double t1 = bench::NowMs();
    const std::string text = RecordBytes(other);
    ok = CreateWhole(store::ContactRecordPath(other), text.data(), text.size()) && ok;
    ok = CreateWhole(store::ContactPhotoPath(other), photo.data(), photo.size()) && ok;
    const double t2 = bench::NowMs();
    ok = done.record && done.photo && ok;
    byStore += t1 - t0, byYardstick += t2 - t1;
  }
  for (int i = 0; i < kStored; ++i) {
    store::DeleteContactRecord("新" + std::to_string(round) + "-" + std::to_string(i));
    store::DeleteContactRecord("量" + std::to_string(round) + "-" + std::to_string(i));
  }
  written->push_back(byStore / kStored);
  yardstick->push_back(byYardstick / kStored);
  return ok;
}

struct Series {
  std::vector<double> profile, reader, yardstick, vcard, csv, wholeYardstick, missLookups, listing;
};

// One round over the first kRead contacts of the store at root; per-record milliseconds.
bool Round(const std::string& root, const std::vector<std::string>& names, Series* s) {
  store::SetRootForTesting(root);
  bool ok = true;
  std::vector<std::array<std::string, 10>> byProfile(names.size()), byReader(names.size());
  double t0 = bench::NowMs();
  for (size_t n = 0; n < names.size(); ++n)
    for (int i = 0; i < 10; ++i) byProfile[n][i] = store::ReadContactField(names[n], store::kContactFields[i]);
  double t1 = bench::NowMs();
  for (size_t n = 0; n < names.size(); ++n) byReader[n] = store::ReadContactFields(names[n]);
  double t2 = bench::NowMs();
  for (const std::string& name : names) ok = ReadWhole(store::ContactRecordPath(name)) > 0 && ok;
  double t3 = bench::NowMs();
  const std::string out = root + "\\export";
  ok = transfer::WriteContactsFile(out + ".vcf", transfer::ExportFormat::VCard, names).written && ok;
  double t4 = bench::NowMs();
  ok = transfer::WriteContactsFile(out + ".csv", transfer::ExportFormat::GoogleCsv, names).written && ok;
  double t5 = bench::NowMs();
  for (const std::string& name : names) {
    ok = ReadWhole(store::ContactRecordPath(name)) > 0 && ok;
    ok = ReadWhole(store::ContactPhotoPath(name)) > 0 && ok;
  }
  double t6 = bench::NowMs();
  // Whether the names of an import are stored already: a look-up each (names not there, as in an import of
  // new contacts), against one listing of the folder shared by them all.
  for (const std::string& name : names) ok = !store::ContactExists("新" + name) && ok;
  double t7 = bench::NowMs();
  ok = store::ListContactNames().size() >= names.size() && ok;
  double t8 = bench::NowMs();
  DeleteFileA((out + ".vcf").c_str());
  DeleteFileA((out + ".csv").c_str());
  const double n = static_cast<double>(names.size());
  s->missLookups.push_back((t7 - t6) / n);
  s->listing.push_back((t8 - t7) / n);
  s->profile.push_back((t1 - t0) / n);
  s->reader.push_back((t2 - t1) / n);
  s->yardstick.push_back((t3 - t2) / n);
  s->vcard.push_back((t4 - t3) / n);
  s->csv.push_back((t5 - t4) / n);
  s->wholeYardstick.push_back((t6 - t5) / n);
  for (size_t i = 0; i < names.size(); ++i) ok = byProfile[i] == byReader[i] && ok;
  return ok;
}

}  // namespace

// Stores five new contacts, then the yardstick's five, between look-ups of "mark-<phase>" under root, for a
// trace of the system calls (strace -f) to count the folder reads of each phase.
int TraceStoring(const std::string& root) {
  if (!MakeStore(root, 100)) return 1;
  base::Bytes photo(20 * 1024, 0x5A);
  auto mark = [&](const char* phase) { GetFileAttributesA((root + "\\mark-" + phase).c_str()); };
  mark("store");
  bool ok = true;
  for (int i = 0; i < 5; ++i) {
    const std::string name = "新" + std::to_string(i);
    std::array<std::string, 10> values = {name, "30"};
    ok = store::WriteContact(name, values, photo).photo && ok;
  }
  mark("yardstick");
  for (int i = 0; i < 5; ++i) {
    const std::string other = "量" + std::to_string(i), text = RecordBytes(other);
    ok = CreateWhole(store::ContactRecordPath(other), text.data(), text.size()) && ok;
    ok = CreateWhole(store::ContactPhotoPath(other), photo.data(), photo.size()) && ok;
  }
  mark("end");
  store::SetRootForTesting("");
  bench::RemoveStore(root);
  return ok ? 0 : 1;
}

// With "storing" as its argument, only the storing rows are measured; with "trace", TraceStoring runs alone.
int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string pid = std::to_string(GetCurrentProcessId());
  if (mode == "trace") return TraceStoring(os::RunDirectory() + "\\bench-trace-" + pid);
  const bool readRows = mode != "storing";
  const std::string base = os::RunDirectory() + "\\bench-bulk-" + pid;
  const int sizes[2] = {1000, 10000};
  std::string roots[2];
  double t0 = bench::NowMs();
  for (int k = 0; k < 2; ++k) {
    roots[k] = base + "-" + std::to_string(sizes[k]);
    if (!MakeStore(roots[k], sizes[k])) {
      std::printf("could not create the stores\n");
      return 1;
    }
  }
  std::printf("created %d + %d contacts in %.0f ms\n", sizes[0], sizes[1], bench::NowMs() - t0);
  std::vector<std::string> names;
  for (int i = 0; i < kRead; ++i) names.push_back(Name(i));
  Series series[2];
  bool ok = true;
  for (int r = 0; r < kRounds && readRows; ++r)  // alternate, so that drift hits both stores alike
    for (int k = 0; k < 2; ++k) ok = Round(roots[k], names, &series[k]) && ok;
  if (readRows) {
    std::printf("ms per contact, median of %d rounds of %d contacts\n", kRounds, kRead);
    std::printf("%-34s %10s %10s %12s\n", "", "store 1000", "10000", "10000/1000");
  }
  const std::pair<const char*, std::vector<double> Series::*> rows[] = {
      {"ten fields, profile functions", &Series::profile},
      {"ten fields, one-read reader", &Series::reader},
      {"yardstick: read the record", &Series::yardstick},
      {"export vCard (with photo)", &Series::vcard},
      {"export Google CSV", &Series::csv},
      {"yardstick: read record + photo", &Series::wholeYardstick},
      {"stored already? a look-up each", &Series::missLookups},
      {"stored already? one listing", &Series::listing},
  };
  double median[8][2];
  int row = 0;
  for (const auto& [what, s] : rows) {
    if (!readRows) break;
    const double a = bench::Median(series[0].*s), b = bench::Median(series[1].*s);
    median[row][0] = a, median[row][1] = b, ++row;
    std::printf("%-34s %10.3f %10.3f %12.2f\n", what, a, b, b / a);
  }
  if (readRows) {
    std::printf("%-34s %10.2f %10.2f\n", "profile / yardstick", median[0][0] / median[2][0],
                median[0][1] / median[2][1]);
    std::printf("%-34s %10.2f %10.2f\n", "reader / yardstick", median[1][0] / median[2][0],
                median[1][1] / median[2][1]);
    std::printf("%-34s %10.2f %10.2f\n", "vCard export / yardstick", median[3][0] / median[5][0],
                median[3][1] / median[5][1]);
    std::printf("%-34s %10.2f %10.2f\n", "CSV export / record yardstick", median[4][0] / median[2][0],
                median[4][1] / median[2][1]);
  }

  // Storing new contacts, in an empty store too.
  const std::string empty = base + "-0";
  if (!MakeStore(empty, 0)) {
    std::printf("could not create the empty store\n");
    return 1;
  }
  const std::string storeRoots[3] = {empty, roots[0], roots[1]};
  std::vector<double> written[3], yardstick[3];
  for (int r = 0; r < kRounds; ++r)
    for (int k = 0; k < 3; ++k) ok = StoreRound(storeRoots[k], r, &written[k], &yardstick[k]) && ok;
  std::printf("\nms per new contact (20 KB photo), median of %d rounds of %d\n", kRounds, kStored);
  std::printf("%-34s %10s %10s %10s\n", "", "store 0", "1000", "10000");
  double w[3], y[3];
  for (int k = 0; k < 3; ++k) w[k] = bench::Median(written[k]), y[k] = bench::Median(yardstick[k]);
  std::printf("%-34s %10.3f %10.3f %10.3f\n", "WriteContact, new contact", w[0], w[1], w[2]);
  std::printf("%-34s %10.3f %10.3f %10.3f\n", "yardstick: create record + photo", y[0], y[1], y[2]);
  std::printf("%-34s %10.2f %10.2f %10.2f\n", "WriteContact / yardstick", w[0] / y[0], w[1] / y[1], w[2] / y[2]);
  store::SetRootForTesting("");
  for (const std::string& root : storeRoots) bench::RemoveStore(root);
  if (!ok) std::printf("a read or a write failed, or the reader and the profile functions disagreed\n");
  return ok ? 0 : 1;
}
