// Benchmark: showing a 6000 x 4000 baseline JPEG in the photo box (DecodeJpeg: crop to the shown
// columns, read the shown rows, stop) against a full decode of the same file with the same library.
// Prints the median time of each and the peak working set of each, measured in a child process of
// its own so that one does not hide the other.
//   bench_jpeg_crop [runs]               the whole benchmark (default 11 runs each)
//   bench_jpeg_crop --child box|full F   one decode of file F, then the process's peak working set
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "picture/Picture.h"
#include "tests/bench/BenchClock.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

using Bytes = std::vector<unsigned char>;

// A synthetic photo with detail everywhere: gradients, rings and a hashed texture, so that the
// entropy coder has real work in every block (a flat picture would flatter the full decode).
void SyntheticRow(int y, std::vector<unsigned char>& row) {
  for (int x = 0; x < kWidth; ++x) {
    uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
    h ^= h >> 13;
    const int noise = static_cast<int>(h & 31) - 16;
    const int dx = x - kWidth / 2, dy = y - kHeight / 2;
    const int ring = ((dx * dx + dy * dy) >> 10) & 0xFF;
    unsigned char* p = &row[static_cast<size_t>(x) * 3];
    p[0] = static_cast<unsigned char>(std::clamp(x * 255 / kWidth + noise, 0, 255));
    p[1] = static_cast<unsigned char>(std::clamp(y * 255 / kHeight + noise, 0, 255));
    p[2] = static_cast<unsigned char>(std::clamp(ring + noise, 0, 255));
  }
}

Bytes MakeJpeg() {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = kWidth;
  c.image_height = kHeight;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);  // baseline, 4:2:0, Huffman tables of the standard
  jpeg_set_quality(&c, 85, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(kWidth) * 3);
  while (c.next_scanline < c.image_height) {
    SyntheticRow(static_cast<int>(c.next_scanline), row);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return out;
}

// The whole picture, every row, as a viewer that shows it all would decode it.
size_t FullDecode(const Bytes& file) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&d);
  const size_t stride = static_cast<size_t>(d.output_width) * 4;
  std::vector<unsigned char> image(stride * d.output_height);
  while (d.output_scanline < d.output_height) {
    JSAMPROW r = image.data() + stride * d.output_scanline;
    jpeg_read_scanlines(&d, &r, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return image.size();
}

size_t BoxDecode(const Bytes& file) {
  picture::Image im;
  if (picture::DecodeJpeg(file.data(), file.size(), picture::Limits{}, im) != picture::Error::Ok) {
    std::fprintf(stderr, "DecodeJpeg failed\n");
    std::exit(1);
  }
  return im.pixels.size();
}

template <typename F>
double MedianMs(int runs, F&& f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double start = bench::NowMs();
    f();
    times.push_back(bench::NowMs() - start);
  }
  return bench::Median(times);
}

size_t PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  return pmc.PeakWorkingSetSize;
}

bool ReadWhole(const char* path, Bytes& out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::fseek(f, 0, SEEK_END);
  out.resize(static_cast<size_t>(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  const bool ok = std::fread(out.data(), 1, out.size(), f) == out.size();
  std::fclose(f);
  return ok;
}

int Child(const char* mode, const char* path) {
  Bytes file;
  if (!ReadWhole(path, file)) return 2;
  const size_t before = PeakWorkingSet();
  const size_t pixels = std::strcmp(mode, "full") == 0 ? FullDecode(file) : BoxDecode(file);
  const size_t after = PeakWorkingSet();
  std::printf("%s %zu %zu %zu\n", mode, before, after, pixels);
  return 0;
}

// Runs this program again as a child for one decode and reads back its peak working set.
bool MeasureInChild(const std::string& mode, const std::string& path, size_t& before, size_t& after) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return false;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::string command = "\"";
  command.append(self).append("\" --child ").append(mode).append(" \"").append(path).append("\"");
  const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return false;
  }
  std::string text;
  char buf[256];
  DWORD n;
  while (ReadFile(readEnd, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(readEnd);
  char name[16];
  size_t pixels;
  return std::sscanf(text.c_str(), "%15s %zu %zu %zu", name, &before, &after, &pixels) == 4;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2], argv[3]);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;

  const double made = bench::NowMs();
  const Bytes file = MakeJpeg();
  std::printf("picture: %d x %d baseline 4:2:0, quality 85, %zu bytes (made in %.0f ms)\n", kWidth, kHeight,
              file.size(), bench::NowMs() - made);

  const double box = MedianMs(runs, [&] { BoxDecode(file); });
  const double full = MedianMs(runs, [&] { FullDecode(file); });
  std::printf("box (352 x 400 corner): median %.2f ms of %d runs\n", box, runs);
  std::printf("full decode:            median %.2f ms of %d runs\n", full, runs);
  std::printf("ratio full / box:       %.1f\n", full / box);

  char dir[MAX_PATH], path[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  GetTempFileNameA(dir, "ysl", 0, path);
  FILE* f = std::fopen(path, "wb");
  const bool written = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
  if (f) std::fclose(f);
  int status = 0;
  for (const char* mode : {"box", "full"}) {
    size_t before = 0, after = 0;
    if (written && MeasureInChild(mode, path, before, after)) {
      std::printf("peak working set, %-4s: %.1f MB (%.1f MB with the file loaded, so %.1f MB for the decode)\n", mode,
                  after / 1048576.0, before / 1048576.0, (after - before) / 1048576.0);
    } else {
      std::printf("peak working set, %s: not measured\n", mode);
      status = 1;
    }
  }
  DeleteFileA(path);
  return status;
}
