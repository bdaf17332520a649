// What the corpus tests check whole sets of peer files with: the hash of the shown pixels that the reference
// tables hold, and a sweep of every file through the sniffing decoder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "picture/Picture.h"
#include "tests/unit/picture/PeerFiles.h"

namespace picture_test {

// FNV-1a-64 of the shown pixels as RGBA bytes, a transparent pixel counting as 0,0,0,0.
inline uint64_t ShownHash(const picture::Image& image) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (picture::Pixel p : image.pixels) {
    if (p.a == 0) p = picture::Pixel{};
    for (uint8_t c : {p.r, p.g, p.b, p.a}) h = (h ^ c) * 0x100000001B3ull;
  }
  return h;
}

// Every file of the named corpus sets, references and all, through the sniffing decoder: none may harm
// (the sanitizers of the native build watch), and the image keeps to the box.
inline void DecodeEveryFileUnharmed(std::initializer_list<const char*> kinds) {
  int files = 0;
  for (const char* kind : kinds) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(CorpusDir() + "/" + kind)) {
      if (!entry.is_regular_file()) continue;
      std::vector<unsigned char> file;
      ASSERT_TRUE(ReadFile(entry.path().string(), file));
      picture::Image im;
      picture::DecodePicture(file.data(), file.size(), picture::Limits{}, im);
      const std::string name = entry.path().string();
      ASSERT_LE(im.shownWidth, 352) << name;
      ASSERT_LE(im.shownHeight, 400) << name;
      ASSERT_EQ(im.pixels.size(), static_cast<size_t>(im.shownWidth) * im.shownHeight) << name;
      ++files;
    }
  }
  EXPECT_GT(files, 300);
}

}  // namespace picture_test
