// What the system's private-profile reader does with lines it did not write: the reasons for the store's
// escaped value form (see store/ValueCodec.h). Pinned as Wine 8 behaves.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "os/Files.h"
#include "os/RunDirectory.h"

namespace {

std::string ReadKey(const std::string& path, DWORD n = 256) {
  std::string buffer(n, '\0');
  const DWORD got = GetPrivateProfileStringA("s", "k", "", buffer.data(), n, path.c_str());
  buffer.resize(got);
  return buffer;
}

class ProfileReader : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = os::RunDirectory() + "\\profile-" + info->name() + "-" + std::to_string(GetCurrentProcessId()) +
            ".ini";
  }
  void TearDown() override { DeleteFileA(path_.c_str()); }
  void Put(const std::string& text) { ASSERT_TRUE(os::WriteFileBytes(path_, text.data(), text.size())); }
  std::string path_;
};

TEST_F(ProfileReader, CutsBlanksAndEnclosingQuotes) {
  const struct {
    const char* line;
    const char* read;
  } lines[] = {
      {"k=  x  ", "x"},
      {"k=\"  x  \"", "  x  "},
      {"k=\" x\"  ", " x"},
      {"k=  \" x\"", " x"},
      {"k='a'", "a"},
      {"k=\"a'", "\"a'"},
      {"k=\"a", "\"a"},
      {"k=a\"", "a\""},
      {"k=\"", "\""},
      {"k=\"\"", ""},
      {"k=\"\"a\"\"", "\"a\""},
      {"k=\tx\t", "x"},
      {"k=x\x1A", "x"},
      {"k=a=b;c", "a=b;c"},
      {"k=%x20x%r%n", "%x20x%r%n"},
      {"k=a\xD5\x5C", "a\xD5\x5C"},
  };
  for (const auto& l : lines) {
    Put(std::string("[s]\r\n") + l.line + "\r\n");
    EXPECT_EQ(ReadKey(path_), l.read) << l.line;
  }
}

TEST_F(ProfileReader, LineBreaksInAWrittenValueMakeLinesOfTheirOwn) {
  ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "a\r\n[t]\r\nj=1", path_.c_str()));
  EXPECT_EQ(ReadKey(path_), "a");
  char buffer[16] = {};
  GetPrivateProfileStringA("t", "j", "", buffer, sizeof buffer, path_.c_str());
  EXPECT_STREQ(buffer, "1");
}

TEST_F(ProfileReader, SignalsACutValueOnlyByItsLength) {
  Put("[s]\r\nk=" + std::string(300, 'x') + "\r\n");
  EXPECT_EQ(ReadKey(path_, 100), std::string(99, 'x'));
  Put("[s]\r\nk=" + std::string(99, 'x') + "\r\n");
  EXPECT_EQ(ReadKey(path_, 100), std::string(99, 'x'));
}

// The A reader converts from UTF-16; when the cut falls inside a double-byte character it still returns n-1,
// but the last byte before the NUL is either left unwritten or a lone lead byte (Wine does both, depending on
// the value's length), so a caller must not trust that byte.
TEST_F(ProfileReader, CutInsideADoubleByteCharacterLeavesALastByteUnwritten) {
  std::string value;
  for (int i = 0; i < 6000; ++i) value += "\xD6\xD0";  // 中
  for (const size_t length : {20u, 12000u}) {
    Put("[s]\r\nk=" + value.substr(0, length) + "\r\n");
    for (const DWORD n : {6u, 10240u}) {
      if (n > length) continue;
      std::string buffer(n, '~');
      const DWORD got = GetPrivateProfileStringA("s", "k", "", buffer.data(), n, path_.c_str());
      ASSERT_EQ(got, n - 1) << length << " " << n;
      EXPECT_EQ(buffer.substr(0, n - 2), value.substr(0, n - 2)) << length << " " << n;
      EXPECT_TRUE(buffer[n - 2] == '~' || buffer[n - 2] == '\xD6') << length << " " << n;
      EXPECT_EQ(buffer[n - 1], '\0') << length << " " << n;
    }
  }
}

}  // namespace
