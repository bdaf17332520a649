// The contact list's reading thread: every record wanted is read and handed over, told by one posted message
// until it is taken; a new want replaces the old one; the reader can go while it reads.
#include "query/ContactFieldReader.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "os/Files.h"
#include "os/RunDirectory.h"
#include "store/ContactStore.h"
#include "tests/unit/store/StoreTestTree.h"

namespace {

constexpr UINT kRead = WM_APP + 7;

struct ContactFieldReader : ::testing::Test {
  std::string root = os::RunDirectory() + "\\field-reader-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
  HWND window = nullptr;

  void SetUp() override {
    ASSERT_TRUE(store_test::MakeStoreRoot(root));
    window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    DestroyWindow(window);
    store_test::RemoveTree(root);
    store::SetRootForTesting("");
  }
  std::vector<query::FieldsWanted> Write(int count, const std::string& prefix = "人") {
    std::vector<query::FieldsWanted> wanted;
    for (int i = 0; i < count; ++i) {
      const std::string name = prefix + std::to_string(i);
      const std::string text = "[个人信息1]\r\n姓名=" + name + "\r\n[个人信息8]\r\n联系电话=" + std::to_string(1000 + i) + "\r\n";
      EXPECT_TRUE(os::WriteFileBytes(store::ContactRecordPath(name), text.data(), text.size()));
      wanted.push_back({name, static_cast<uint64_t>(i), 0});
    }
    return wanted;
  }
  // Messages taken until the reader has handed over this many records, or two minutes; the messages counted.
  std::map<std::string, query::FieldsRead> TakeAll(query::ContactFieldReader& reader, size_t count, int* messages) {
    std::map<std::string, query::FieldsRead> got;
    const DWORD start = GetTickCount();
    while (got.size() < count && GetTickCount() - start < 120000) {
      MSG msg;
      if (!PeekMessageW(&msg, window, kRead, kRead, PM_REMOVE)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_POSTMESSAGE);
        continue;
      }
      ++*messages;
      // Nothing more is posted until this message's records are taken.
      MSG another;
      EXPECT_FALSE(PeekMessageW(&another, window, kRead, kRead, PM_NOREMOVE));
      for (query::FieldsRead& r : reader.Take()) got[r.of.name] = std::move(r);
    }
    return got;
  }
};

TEST_F(ContactFieldReader, EveryWantedRecordIsReadAndHandedOverWithWhatItsListingSaid) {
  const std::vector<query::FieldsWanted> wanted = Write(300);
  query::ContactFieldReader reader(window, kRead);
  ASSERT_TRUE(reader.Want(wanted));
  int messages = 0;
  const std::map<std::string, query::FieldsRead> got = TakeAll(reader, wanted.size(), &messages);
  ASSERT_EQ(got.size(), wanted.size());
  for (size_t i = 0; i < wanted.size(); ++i) {
    const query::FieldsRead& r = got.at(wanted[i].name);
    EXPECT_EQ(r.of.lastWrite, i);
    EXPECT_EQ(r.values[0], wanted[i].name);
    EXPECT_EQ(r.values[7], std::to_string(1000 + i));
  }
  EXPECT_GE(messages, 1);
  // A record gone since its listing is read as empty, and handed over all the same.
  ASSERT_TRUE(reader.Want({{"没有这个人", 0, 0}}));
  const std::map<std::string, query::FieldsRead> gone = TakeAll(reader, 1, &messages);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone.at("没有这个人").values, (std::array<std::string, 10>{}));
}

TEST_F(ContactFieldReader, ANewWantReplacesTheOldOneAndTheReaderCanGoWhileItReads) {
  const std::vector<query::FieldsWanted> first = Write(2000, "甲");
  const std::vector<query::FieldsWanted> second = Write(5, "乙");
  {
    query::ContactFieldReader reader(window, kRead);
    ASSERT_TRUE(reader.Want(first));
    ASSERT_TRUE(reader.Want(second));
    int messages = 0;
    const std::map<std::string, query::FieldsRead> got = TakeAll(reader, second.size(), &messages);
    size_t ofSecond = 0;
    for (const auto& [name, r] : got) ofSecond += name.rfind("乙", 0) == 0;
    EXPECT_EQ(ofSecond, second.size());
    ASSERT_TRUE(reader.Want(first));
  }  // gone while reading: the thread ends after the record it is reading
}

}  // namespace
