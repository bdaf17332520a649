// Benchmark: showing a 6000 x 4000 baseline JPEG in the photo box (DecodeJpeg: crop to the shown
// columns, read the shown rows, stop) against a full decode of the same file with the same library;
// the same photo with EXIF orientation 6 in the box (its bottom-left stored corner is decoded); a
// 6000 x 4000 PNG in the box against its full decode; and the photo window opening on the JPEG (decoded at
// the DCT scale that covers a 1000 x 700 window, then scaled to fit) against the full decode; and a 4000 x 3000
// phone photo in both boxes with large photos fitted (decoded at the DCT scale that covers the fitted size,
// then area-averaged down) against its full decode.
// Prints the median time of each and the peak working set of each, measured in a child process of
// its own so that one does not hide the other.
//   bench_jpeg_crop [runs]                 the whole benchmark (default 11 runs each)
//   bench_jpeg_crop --child MODE F         one decode of file F, then the process's peak working set
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "picture/Picture.h"
#include "picture/Scale.h"
#include "tests/bench/BenchClock.h"
#include "tests/unit/picture/PngTestUtil.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

using Bytes = std::vector<unsigned char>;

// A synthetic photo with detail everywhere: gradients, rings and a hashed texture, so that the
// entropy coder has real work in every block (a flat picture would flatter the full decode).
void SyntheticRow(int y, std::vector<unsigned char>& row, int width = kWidth, int height = kHeight) {
  for (int x = 0; x < width; ++x) {
    uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
    h ^= h >> 13;
    const int noise = static_cast<int>(h & 31) - 16;
    const int dx = x - width / 2, dy = y - height / 2;
    const int ring = ((dx * dx + dy * dy) >> 10) & 0xFF;
    unsigned char* p = &row[static_cast<size_t>(x) * 3];
    p[0] = static_cast<unsigned char>(std::clamp(x * 255 / width + noise, 0, 255));
    p[1] = static_cast<unsigned char>(std::clamp(y * 255 / height + noise, 0, 255));
    p[2] = static_cast<unsigned char>(std::clamp(ring + noise, 0, 255));
  }
}

Bytes MakeJpeg(int orientation = 1, int width = kWidth, int height = kHeight) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);  // baseline, 4:2:0, Huffman tables of the standard
  jpeg_set_quality(&c, 85, TRUE);
  jpeg_start_compress(&c, TRUE);
  if (orientation != 1) {
    // "Exif\0\0", a big-endian TIFF header and IFD0 of one entry: Orientation, SHORT, 1, the value.
    const unsigned char exif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3,
                                  0, 0, 0, 1, 0, static_cast<unsigned char>(orientation), 0, 0, 0, 0, 0, 0};
    jpeg_write_marker(&c, JPEG_APP0 + 1, exif, sizeof exif);
  }
  std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
  while (c.next_scanline < c.image_height) {
    SyntheticRow(static_cast<int>(c.next_scanline), row, width, height);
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

// Every row skipped (jpeg_skip_scanlines): the Huffman decoding alone, which no decode of the stored rows
// at the bottom of a baseline file without restart markers, nor of the whole picture at any scale, avoids.
void EntropyOnly(const Bytes& file) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  jpeg_skip_scanlines(&d, d.output_height - 1);
  jpeg_destroy_decompress(&d);
}

// The same picture as an 8-bit RGB PNG (zlib level 1).
Bytes MakePng() {
  png_test::Png p;
  p.width = kWidth;
  p.height = kHeight;
  p.colourType = 2;
  p.level = 1;
  std::vector<unsigned char> row(static_cast<size_t>(kWidth) * 3);
  p.scanlines.reserve((row.size() + 1) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    SyntheticRow(y, row);
    p.scanlines.push_back(0);
    p.scanlines.insert(p.scanlines.end(), row.begin(), row.end());
  }
  return p.Build();
}

size_t BoxDecode(const Bytes& file) {
  picture::Image im;
  if (picture::DecodePicture(file.data(), file.size(), picture::Limits{}, im) != picture::Error::Ok ||
      im.shownWidth != 352 || im.shownHeight != 400) {
    std::fprintf(stderr, "the box decode failed\n");
    std::exit(1);
  }
  return im.pixels.size();
}

// What a viewer of the whole picture decodes: every row of every form.
size_t WholeDecode(const Bytes& file) {
  picture::Image im;
  if (picture::DecodeWholePicture(file.data(), file.size(), kWidth, kHeight, im) != picture::Error::Ok) {
    std::fprintf(stderr, "the whole decode failed\n");
    std::exit(1);
  }
  return im.pixels.size();
}

// The photo window opening on a 1000 x 700 client area: the decode at the covering DCT scale, then the
// picture fitted (area-averaged) as the first paint draws it.
constexpr int kWindowWidth = 1000, kWindowHeight = 700;
size_t WindowOpen(const Bytes& file) {
  picture::Image im;
  if (picture::DecodeWholePicture(file.data(), file.size(), kWindowWidth, kWindowHeight, im) != picture::Error::Ok) {
    std::fprintf(stderr, "the window decode failed\n");
    std::exit(1);
  }
  const double k = std::min(static_cast<double>(kWindowWidth) / im.width, static_cast<double>(kWindowHeight) / im.height);
  const int w = static_cast<int>(im.width * k + 0.5), h = static_cast<int>(im.height * k + 0.5);
  std::vector<picture::Pixel> shown;
  picture::ScaleRegion(im.pixels.data(), im.shownWidth, im.shownHeight, w, h, 0, 0, w, h, shown);
  return shown.size();
}

// The photo box with large photos fitted: the query window's 264 x 416 box, or the add window's 352 x 400.
size_t BoxFitted(const Bytes& file, int boxWidth, int boxHeight) {
  picture::Image im;
  const picture::Limits box{boxWidth, boxHeight};
  if (picture::DecodeFittedPicture(file.data(), file.size(), box, picture::Pixel{240, 240, 240, 255}, im) !=
          picture::Error::Ok ||
      im.width <= boxWidth || (im.shownWidth != boxWidth && im.shownHeight != boxHeight)) {
    std::fprintf(stderr, "the fitted box decode failed\n");
    std::exit(1);
  }
  return im.pixels.size();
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
  const std::string m = mode;
  const size_t pixels = m == "full"                        ? FullDecode(file)
                        : m == "png-full"                  ? WholeDecode(file)
                        : m == "window"                    ? WindowOpen(file)
                        : m == "fit-query"                 ? BoxFitted(file, 264, 416)
                        : m == "fit-add"                   ? BoxFitted(file, 352, 400)
                                                           : BoxDecode(file);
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
  const Bytes turned = MakeJpeg(6);
  const Bytes phone = MakeJpeg(1, 4000, 3000);
  std::printf("picture: %d x %d baseline 4:2:0, quality 85, %zu bytes (made in %.0f ms)\n", kWidth, kHeight,
              file.size(), bench::NowMs() - made);
  const double madePng = bench::NowMs();
  const Bytes png = MakePng();
  std::printf("the same as PNG: 8-bit RGB, zlib level 1, %zu bytes (made in %.0f ms)\n", png.size(),
              bench::NowMs() - madePng);

  // Side by side in one run, interleaved, so that the machine's noise falls on every figure alike.
  const struct {
    void (*run)(const Bytes&);
    const Bytes* bytes;
  } timed[] = {
      {[](const Bytes& b) { BoxDecode(b); }, &file},   {[](const Bytes& b) { BoxDecode(b); }, &turned},
      {[](const Bytes& b) { FullDecode(b); }, &file},  {[](const Bytes& b) { WindowOpen(b); }, &file},
      {[](const Bytes& b) { BoxDecode(b); }, &png},    {[](const Bytes& b) { WholeDecode(b); }, &png},
      {[](const Bytes& b) { EntropyOnly(b); }, &file},
      {[](const Bytes& b) { BoxFitted(b, 264, 416); }, &phone}, {[](const Bytes& b) { BoxFitted(b, 352, 400); }, &phone},
      {[](const Bytes& b) { FullDecode(b); }, &phone}, {[](const Bytes& b) { BoxDecode(b); }, &phone},
      {[](const Bytes& b) { EntropyOnly(b); }, &phone},
  };
  std::vector<double> t[std::size(timed)];
  for (int i = 0; i < runs; ++i) {
    for (size_t k = 0; k < std::size(timed); ++k) {
      const double start = bench::NowMs();
      timed[k].run(*timed[k].bytes);
      t[k].push_back(bench::NowMs() - start);
    }
  }
  const double box = bench::Median(t[0]), box6 = bench::Median(t[1]), full = bench::Median(t[2]),
               window = bench::Median(t[3]), pngBox = bench::Median(t[4]), pngFull = bench::Median(t[5]);
  std::printf("medians of %d runs:\n", runs);
  std::printf("JPEG box (352 x 400 corner), orientation 1: %8.2f ms\n", box);
  std::printf("JPEG box, orientation 6:                    %8.2f ms   ratio 6 / 1:        %.2f\n", box6, box6 / box);
  std::printf("JPEG full decode:                           %8.2f ms   ratio full / box:   %.1f\n", full, full / box);
  std::printf("photo window opening (%d x %d):           %8.2f ms   ratio full / window: %.1f\n", kWindowWidth,
              kWindowHeight, window, full / window);
  std::printf("JPEG Huffman decoding alone (the floor):    %8.2f ms   ratio full / floor: %.1f\n",
              bench::Median(t[6]), full / bench::Median(t[6]));
  std::printf("PNG box:                                    %8.2f ms\n", pngBox);
  std::printf("PNG full decode:                            %8.2f ms   ratio full / box:   %.1f\n", pngFull,
              pngFull / pngBox);

  const double fitQuery = bench::Median(t[7]), fitAdd = bench::Median(t[8]), phoneFull = bench::Median(t[9]);
  std::printf("4000 x 3000 photo (%zu bytes), large photos fitted:\n", phone.size());
  std::printf("  query window's box (264 x 198 shown):     %8.2f ms   ratio full / fitted: %.1f\n", fitQuery,
              phoneFull / fitQuery);
  std::printf("  add window's box (352 x 264 shown):       %8.2f ms   ratio full / fitted: %.1f\n", fitAdd,
              phoneFull / fitAdd);
  std::printf("  full decode:                              %8.2f ms\n", phoneFull);
  std::printf("  cut at the box (352 x 400 corner):        %8.2f ms\n", bench::Median(t[10]));
  std::printf("  Huffman decoding alone (the floor):       %8.2f ms   ratio fitted / floor: %.2f\n",
              bench::Median(t[11]), fitQuery / bench::Median(t[11]));

  int status = 0;
  const struct {
    const char* mode;
    const Bytes* bytes;
    const char* label;
  } children[] = {{"box", &file, "box"},           {"box6", &turned, "box6"},
                  {"full", &file, "full"},         {"window", &file, "window"},
                  {"png-box", &png, "png-box"},    {"png-full", &png, "png-full"},
                  {"fit-query", &phone, "4000x3000 fitted, query box"},
                  {"fit-add", &phone, "4000x3000 fitted, add box"},
                  {"full", &phone, "4000x3000 full"}};
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  for (const auto& c : children) {
    char path[MAX_PATH];
    GetTempFileNameA(dir, "ysl", 0, path);
    FILE* f = std::fopen(path, "wb");
    const bool written = f && std::fwrite(c.bytes->data(), 1, c.bytes->size(), f) == c.bytes->size();
    if (f) std::fclose(f);
    size_t before = 0, after = 0;
    if (written && MeasureInChild(c.mode, path, before, after)) {
      std::printf("peak working set, %-8s: %7.1f MB (%.1f MB with the file loaded, so %.1f MB for the decode)\n",
                  c.label, after / 1048576.0, before / 1048576.0, (after - before) / 1048576.0);
    } else {
      std::printf("peak working set, %s: not measured\n", c.label);
      status = 1;
    }
    DeleteFileA(path);
  }
  return status;
}
