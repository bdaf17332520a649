// std::bad_alloc from the pixel buffer, thrown after libjpeg has taken its own memory: the decoder is
// still released, and the image shows nothing. A program of its own, because its operator new fails
// when told to, which no other test may meet. Natively, LeakSanitizer finds what a decode leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "picture/Picture.h"
#include "tests/unit/picture/PeerFiles.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define YSL_LEAK_CHECK 1
#endif
#endif

namespace {
bool g_failNextNew = false;
}

void* operator new(std::size_t size) {
  if (g_failNextNew) {
    g_failNextNew = false;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using picture::Error;
using picture::Image;
using picture::Limits;
using picture_test::CorpusDir;
using picture_test::CorpusPresent;
using picture_test::ReadFile;

TEST(JpegAllocFailure, ThePixelBufferFailingReleasesTheDecoder) {
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  // Baseline; progressive, whose coefficients of the whole picture libjpeg holds by then.
  for (const char* name : {"libjpeg-turbo/testorig.jpg", "wuffs/peacock.progressive.jpeg"}) {
    SCOPED_TRACE(name);
    std::vector<unsigned char> file;
    ASSERT_TRUE(ReadFile(CorpusDir() + "/jpeg/" + name, file));
    Image im;
    bool threw = false;
    g_failNextNew = true;  // the pixel buffer is the decode's first allocation through operator new
    try {
      picture::DecodeJpeg(file.data(), file.size(), Limits{}, im);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool asked = !g_failNextNew;
    g_failNextNew = false;
    ASSERT_TRUE(asked && threw);
    EXPECT_FALSE(im.HasPixels());
    EXPECT_EQ(im.pixels.size(), static_cast<size_t>(im.shownWidth) * im.shownHeight);
#ifdef YSL_LEAK_CHECK
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "libjpeg's memory was left behind";
#endif
    Image again;
    EXPECT_EQ(picture::DecodeJpeg(file.data(), file.size(), Limits{}, again), Error::Ok);
    EXPECT_TRUE(again.HasPixels());
  }
}

}  // namespace
