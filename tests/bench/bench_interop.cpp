// Benchmark: importing and exporting 100 and 10,000 contacts, each with a 20 KB photo, through the commands'
// own work (transfer/ContactTransfer.h and the store): a vCard file read, decoded and stored contact by contact
// with WriteContact, then every stored contact written to a vCard file and to a Google CSV file. Each size
// runs in a store of its own; the cost per contact should be about the same at both sizes.
// "bench_interop memory" measures instead the peak memory of an import of 100 and of 10,000 such cards, each
// in a process of its own, read whole as before and read in pieces with each photo taken as it is stored.
// "bench_interop reading" times the reading of 10,000 such cards alone, both ways.
// "bench_interop growth" shows why a long import slows down: what storing one more small contact costs in a
// store of 1,000, 10,000 and 30,000 records, beside one look-up of a name that is not stored, and beside the
// import's own work for a contact (its set of the names it has stored).
#include <windows.h>
#include <psapi.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "interop/Contact.h"
#include "interop/Csv.h"
#include "interop/VCard.h"
#include "os/Files.h"
#include "base/Text.h"
#include "os/RunDirectory.h"
#include "transfer/ContactTransfer.h"
#include "store/ContactListing.h"
#include "store/ContactStore.h"
#include "tests/bench/BenchClock.h"
#include "tests/bench/BenchStore.h"

namespace {

constexpr size_t kPhotoBytes = 20000;

std::string Base64(const base::Bytes& b) {
  static const char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < b.size(); i += 3) {
    const unsigned v = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2];
    out += {k[v >> 18], k[(v >> 12) & 63], k[(v >> 6) & 63], k[v & 63]};
  }
  if (i < b.size()) {
    const unsigned v = (b[i] << 16) | (i + 1 < b.size() ? b[i + 1] << 8 : 0);
    out += {k[v >> 18], k[(v >> 12) & 63], i + 1 < b.size() ? k[(v >> 6) & 63] : '=', '='};
  }
  return out;
}

// A vCard 3.0 file (UTF-8, as a phone writes it) of n contacts, each with all fields and a 20 KB photo.
bool WriteCardFile(const std::string& path, int n) {
  base::Bytes photo(kPhotoBytes);
  for (size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<unsigned char>(i * 131 + 7);
  photo[0] = 0xFF, photo[1] = 0xD8, photo[2] = 0xFF, photo[3] = 0xE0;
  std::string photoLine = "PHOTO;ENCODING=b;TYPE=JPEG:";
  const std::string data = Base64(photo);
  for (size_t i = 0; i < data.size(); i += 74) photoLine += (i ? "\r\n " : "") + data.substr(i, 74);
  std::string file;
  for (int i = 0; i < n; ++i) {
    char name[64];
    wsprintfA(name, "\xE8\x81\x94\xE7\xB3\xBB\xE4\xBA\xBA%05d", i);  // 联系人 in UTF-8
    file += std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:") + name + "\r\nN:" + name +
            ";;;;\r\nTEL;TYPE=CELL:138-0000-0000\r\nADR;TYPE=HOME:;;Example Road 1;;;100000;\r\n"
            "X-QQ:10001\r\nCATEGORIES:friends\r\nNICKNAME:nick\r\nNOTE:line one\\nline two\r\n" +
            photoLine + "\r\nEND:VCARD\r\n";
  }
  return os::WriteFileBytes(path, file.data(), file.size());
}

bool MakeStore(const std::string& root) {
  CreateDirectoryA(root.c_str(), nullptr);
  CreateDirectoryA((root + "\\data").c_str(), nullptr);
  CreateDirectoryA((root + "\\data\\联系人资料").c_str(), nullptr);
  CreateDirectoryA((root + "\\data\\联系人相片").c_str(), nullptr);
  store::SetRootForTesting(root);
  return true;
}

struct Times {
  double read = 0, store = 0, exportVcf = 0, exportCsv = 0;
  bool ok = false;
};

// One round: import the file into an empty store, then export it both ways.
Times Round(const std::string& root, const std::string& cards, int n) {
  Times t;
  MakeStore(root);
  double t0 = bench::NowMs();
  std::vector<interop::Contact> contacts;
  size_t nameless = 0;
  std::string reason;
  if (!transfer::ReadContactFile(cards, {2026, 6, 15}, &contacts, &nameless, &reason)) return t;
  t.read = bench::NowMs() - t0;
  t0 = bench::NowMs();
  int stored = 0;
  for (interop::Contact& c : contacts) {
    transfer::StoredTexts s = transfer::ToStoredTexts(c);
    if (!store::IsUsableName(s.values[0]) || store::ContactExists(s.values[0])) continue;
    stored += store::WriteContact(s.values[0], s.values, s.photo).record;
  }
  t.store = bench::NowMs() - t0;
  contacts.clear();
  contacts.shrink_to_fit();
  const std::vector<std::string> names = store::ListContactNames();
  t0 = bench::NowMs();
  const transfer::ExportResult v = transfer::WriteContactsFile(root + "\\out.vcf", transfer::ExportFormat::VCard, names);
  t.exportVcf = bench::NowMs() - t0;
  t0 = bench::NowMs();
  const transfer::ExportResult c = transfer::WriteContactsFile(root + "\\out.csv", transfer::ExportFormat::GoogleCsv, names);
  t.exportCsv = bench::NowMs() - t0;
  t.ok = stored == n && static_cast<int>(names.size()) == n && v.written && c.written;
  DeleteFileA((root + "\\out.vcf").c_str());
  DeleteFileA((root + "\\out.csv").c_str());
  bench::RemoveStore(root);
  return t;
}

// A 2.1 card whose quoted-printable NOTE is one logical line of `bytes` octets, soft-broken every 76, with no
// ':' after its parameters: the form that made the unfolding re-scan the growing line.
std::string QuotedPrintableCard(size_t bytes) {
  std::string file = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:qp\r\nNOTE;ENCODING=QUOTED-PRINTABLE;X-A=";
  while (file.size() < bytes) file += "=41=42=43=44=45=46=47=48=49=4A=4B=4C=4D=4E=4F=50=51=52=53=54=55=56=57=58=\r\n";
  return file + "=41\r\nEND:VCARD\r\n";
}

// A Google CSV of about `bytes` octets whose rows repeat one custom field's label and value columns 200 times.
std::string RepeatedCustomFieldsCsv(size_t bytes) {
  std::string header = "Name";
  for (int i = 0; i < 200; ++i) header += ",Custom Field 1 - Label";
  for (int i = 0; i < 200; ++i) header += ",Custom Field 1 - Value";
  std::string file = header + "\r\n";
  for (int r = 0; file.size() < bytes; ++r) {
    std::string row = "row" + std::to_string(r);
    for (int i = 0; i < 200; ++i) row += ",L";
    for (int i = 0; i < 200; ++i) row += ",value text";
    file += row + "\r\n";
  }
  return file;
}

// The readers on hostile inputs: median ms of three reads, and the size of the 其他 they give.
void TimeHostileInputs() {
  std::printf("\nreaders, hostile inputs: median ms of 3 reads (in memory), and the bytes of 其他 given\n");
  const std::string qp = QuotedPrintableCard(336 * 1024);
  const std::string csv = RepeatedCustomFieldsCsv(200 * 1024);
  std::vector<double> a, b;
  size_t qpOther = 0, csvOther = 0;
  for (int i = 0; i < 3; ++i) {
    double t0 = bench::NowMs();
    const interop::VCardContacts v = interop::ReadVCardContacts(qp, {2026, 6, 15});
    a.push_back(bench::NowMs() - t0);
    qpOther = v.contacts.empty() ? 0 : v.contacts[0].fields[interop::kOther].size();
    t0 = bench::NowMs();
    const interop::CsvContacts c = interop::ReadCsvContacts(csv, {2026, 6, 15});
    b.push_back(bench::NowMs() - t0);
    csvOther = 0;
    for (const interop::Contact& k : c.contacts) csvOther += k.fields[interop::kOther].size();
  }
  std::printf("%-44s %10.1f ms %12zu bytes\n", "vCard: 336 KB quoted-printable line", bench::Median(a), qpOther);
  std::printf("%-44s %10.1f ms %12zu bytes\n", "CSV: 200 KB of repeated custom fields", bench::Median(b), csvOther);
}

// One import in this process (the child of MemoryTable): the file read, then each contact stored with its
// photo; the process's peak memory and the time go to `out`.
int ImportAndMeasure(const std::string& way, const std::string& cards, const std::string& root, const std::string& out) {
  MakeStore(root);
  const double t0 = bench::NowMs();
  std::vector<interop::Contact> contacts;
  size_t nameless = 0;
  std::string reason;
  transfer::ImportFile file;
  const bool pieces = way == "pieces";
  const bool read = pieces ? file.Read(cards, {2026, 6, 15}, &contacts, &nameless, &reason)
                           : transfer::ReadContactFile(cards, {2026, 6, 15}, &contacts, &nameless, &reason);
  int stored = 0;
  for (size_t i = 0; read && i < contacts.size(); ++i) {
    transfer::StoredTexts s = transfer::ToStoredTexts(contacts[i]);
    if (pieces && !file.TakePhoto(i, &s.photo)) continue;
    if (!store::IsUsableName(s.values[0]) || store::ContactExists(s.values[0])) continue;
    stored += store::WriteContact(s.values[0], s.values, s.photo).record;
  }
  const double ms = bench::NowMs() - t0;
  PROCESS_MEMORY_COUNTERS m{};
  m.cb = sizeof m;
  GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof m);
  char line[160];
  const int n = wsprintfA(line, "%d %lu %lu %lu\n", stored, static_cast<unsigned long>(m.PeakWorkingSetSize >> 10),
                          static_cast<unsigned long>(m.PeakPagefileUsage >> 10), static_cast<unsigned long>(ms));
  os::WriteFileBytes(out, line, static_cast<size_t>(n));
  bench::RemoveStore(root);
  return stored == static_cast<int>(contacts.size()) && read ? 0 : 1;
}

// The reading alone, without the storing: read whole, and in pieces with every photo taken, 3 rounds each
// alternating; median seconds.
int ReadingTable(const std::string& base) {
  const std::string cards = base + "\\cards-reading.vcf";
  if (!WriteCardFile(cards, 10000)) return 1;
  std::vector<double> whole, pieces;
  size_t photos = 0;
  for (int round = 0; round < 3; ++round) {
    std::vector<interop::Contact> contacts;
    size_t nameless = 0;
    std::string reason;
    double t0 = bench::NowMs();
    transfer::ReadContactFile(cards, {2026, 6, 15}, &contacts, &nameless, &reason);
    whole.push_back(bench::NowMs() - t0);
    contacts.clear();
    contacts.shrink_to_fit();
    t0 = bench::NowMs();
    transfer::ImportFile file;
    file.Read(cards, {2026, 6, 15}, &contacts, &nameless, &reason);
    photos = 0;
    for (size_t i = 0; i < contacts.size(); ++i) {
      base::Bytes photo;
      photos += file.TakePhoto(i, &photo) && photo.size() == kPhotoBytes;
    }
    pieces.push_back(bench::NowMs() - t0);
  }
  DeleteFileA(cards.c_str());
  std::printf("reading 10,000 cards, without storing: median s of 3\n%-40s %8.2f\n%-40s %8.2f\n",
              "whole file (before)", bench::Median(whole) / 1000, "in pieces, every photo taken (after)",
              bench::Median(pieces) / 1000);
  return photos == 10000 ? 0 : 1;
}

// The import's peak memory, before (read whole) and after (in pieces), each import a process of its own.
int MemoryTable(const std::string& base) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::printf("import of contacts with a %zu-byte photo, each in a process of its own: peak working set and\n"
              "peak pagefile usage (MB), and the time of the import (read and store)\n", kPhotoBytes);
  std::printf("%-8s %-22s %10s %10s %10s %8s\n", "cards", "reading", "file MB", "peak WS", "peak PF", "s");
  bool ok = true;
  for (const int count : {100, 10000}) {
    const std::string cards = base + "\\cards-" + std::to_string(count) + ".vcf";
    if (!WriteCardFile(cards, count)) return 1;
    const uint64_t fileBytes = transfer::ContactFileSize(cards);
    for (const char* way : {"whole", "pieces"}) {
      const std::string out = base + "\\memory.txt";
      std::string command = std::string("\"") + self + "\" import " + way + " \"" + cards + "\" \"" + base +
                            "\\store-memory\" \"" + out + "\"";
      STARTUPINFOA si{};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi{};
      if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1;
      WaitForSingleObject(pi.hProcess, INFINITE);
      DWORD code = 1;
      GetExitCodeProcess(pi.hProcess, &code);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
      const base::Bytes bytes = os::ReadFileBytes(out);
      const std::string result(bytes.begin(), bytes.end());
      DeleteFileA(out.c_str());
      unsigned long stored = 0, ws = 0, pf = 0, ms = 0;
      std::sscanf(result.c_str(), "%lu %lu %lu %lu", &stored, &ws, &pf, &ms);
      ok = ok && code == 0 && stored == static_cast<unsigned long>(count);
      std::printf("%-8d %-22s %10.1f %10.1f %10.1f %8.1f\n", count,
                  std::string(way) == "whole" ? "whole file (before)" : "in pieces (after)", fileBytes / 1048576.0,
                  ws / 1024.0, pf / 1024.0, ms / 1000.0);
      std::fflush(stdout);
    }
    DeleteFileA(cards.c_str());
  }
  if (!ok) std::printf("an import did not store every contact\n");
  return ok ? 0 : 1;
}

// The import's set of names (query/ImportContacts.cpp): folded as the file system folds them.
struct FoldedLess {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_LESS_THAN;
  }
};

int GrowthTable(const std::string& base) {
  const std::string root = base + "\\store-growth";
  MakeStore(root);
  const std::string folder = root + "\\data\\联系人资料\\";
  std::printf("storing one small contact (no photo) as the store grows: median ms of %d, beside a look-up that\n"
              "misses and the import's own set work for a contact\n", 30);
  std::printf("%-10s %14s %14s %8s %16s\n", "stored", "WriteContact", "miss (look-up)", "ratio", "import's own");
  std::set<std::wstring, FoldedLess> taken;
  int filled = 0, probe = 0;
  for (const int n : {1000, 10000, 30000}) {
    for (; filled < n; ++filled) {  // records of their own, written plainly, as a long import leaves them
      char name[32];
      wsprintfA(name, "r%06d", filled);
      const std::string path = folder + name + ".ini";
      HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
      taken.insert(base::TextToWide(name));
    }
    std::vector<double> write, miss, own;
    const std::array<std::string, 10> values = {"x", "30", "男", "朋友", "", "10001", "100000", "138", "路", ""};
    for (int i = 0; i < 30; ++i, ++probe) {
      char name[32];
      wsprintfA(name, "p%06d", probe);
      double t0 = bench::NowMs();
      store::ContactExists(std::string("absent") + name);
      miss.push_back(bench::NowMs() - t0);
      std::array<std::string, 10> v = values;
      v[0] = name;
      t0 = bench::NowMs();
      store::WriteContact(name, v, {});
      write.push_back(bench::NowMs() - t0);
      t0 = bench::NowMs();
      taken.insert(base::TextToWide(name));
      own.push_back(bench::NowMs() - t0);
    }
    filled += 30;
    const double w = bench::Median(write), m = bench::Median(miss);
    std::printf("%-10d %14.2f %14.2f %8.1f %16.4f\n", n, w, m, w / m, bench::Median(own));
    std::fflush(stdout);
  }
  bench::RemoveStore(root);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  os::InitRunDirectory();
  if (argc == 6 && std::string(argv[1]) == "import") return ImportAndMeasure(argv[2], argv[3], argv[4], argv[5]);
  const std::string base = os::RunDirectory() + "\\bench-interop";
  CreateDirectoryA(base.c_str(), nullptr);
  if (argc == 2 && std::string(argv[1]) == "growth") {
    const int r = GrowthTable(base);
    RemoveDirectoryA(base.c_str());
    return r;
  }
  if (argc == 2 && std::string(argv[1]) == "reading") {
    const int r = ReadingTable(base);
    RemoveDirectoryA(base.c_str());
    return r;
  }
  if (argc == 2 && std::string(argv[1]) == "memory") {
    const int r = MemoryTable(base);
    RemoveDirectoryA(base.c_str());
    return r;
  }
  struct Size {
    int contacts;
    int rounds;
    std::vector<Times> times;
  };
  Size sizes[] = {{100, 5, {}}, {10000, 3, {}}};
  bool ok = true;
  // Rounds of both sizes alternate, so a slow spell of the machine falls on both.
  for (int round = 0; round < 5; ++round) {
    for (Size& s : sizes) {
      if (round >= s.rounds) continue;
      const std::string cards = base + "\\cards-" + std::to_string(s.contacts) + ".vcf";
      if (round == 0 && !WriteCardFile(cards, s.contacts)) {
        std::printf("could not write %s\n", cards.c_str());
        return 1;
      }
      s.times.push_back(Round(base + "\\store-" + std::to_string(s.contacts), cards, s.contacts));
      ok = ok && s.times.back().ok;
    }
  }
  std::printf("import and export, contacts with a 20000-byte photo: median ms (rounds: 5 and 3), and per contact\n");
  std::printf("%-26s %10s %10s %12s %12s %8s\n", "", "100", "10000", "100 /contact", "10000 /contact", "ratio");
  struct Row {
    const char* what;
    double Times::*field;
  };
  const Row rows[] = {{"import: read and decode", &Times::read},
                      {"import: store (WriteContact)", &Times::store},
                      {"export: vCard 3.0", &Times::exportVcf},
                      {"export: Google CSV", &Times::exportCsv}};
  auto median = [](const Size& s, double Times::*f) {
    std::vector<double> v;
    for (const Times& t : s.times) v.push_back(t.*f);
    return bench::Median(v);
  };
  for (const Row& r : rows) {
    const double a = median(sizes[0], r.field), b = median(sizes[1], r.field);
    const double pa = a / sizes[0].contacts, pb = b / sizes[1].contacts;
    std::printf("%-26s %10.1f %10.1f %12.3f %12.3f %8.2f\n", r.what, a, b, pa, pb, pb / pa);
  }
  for (const Size& s : sizes) DeleteFileA((base + "\\cards-" + std::to_string(s.contacts) + ".vcf").c_str());
  RemoveDirectoryA(base.c_str());
  TimeHostileInputs();
  if (!ok) std::printf("a round did not store or export every contact\n");
  return ok ? 0 : 1;
}
