// Benchmark: one keystroke's suggestions in stores of 1, 1,000 and 10,000 contacts, for a name prefix, for
// pinyin initials and for four digits (numbers all read), once the names are listed; and the first listing,
// cold (all that was listed and read forgotten). Medians; the keystroke should stay within a frame (16 ms)
// and grow no worse than linearly from 1,000 to 10,000.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "os/Files.h"
#include "os/RunDirectory.h"
#include "query/ContactSuggestions.h"
#include "store/ContactStore.h"
#include "tests/bench/BenchClock.h"
#include "tests/bench/BenchStore.h"

namespace {

constexpr int kRounds = 31;
constexpr int kColdRounds = 5;
const int kSizes[] = {1, 1000, 10000};

// A hundred surnames by a hundred given names: 张三 among them.
const char kSurnames[] =
    "张王李赵刘陈杨黄周吴徐孙胡朱高林何郭马罗梁宋郑谢韩唐冯于董萧程曹袁邓许傅沈曾彭吕苏卢蒋蔡贾丁魏薛叶阎"
    "余潘杜戴夏钟汪田任姜范方石姚谭廖邹熊金陆郝孔白崔康毛邱秦江史顾侯邵孟龙万段雷钱汤尹黎易常武乔贺赖龚文";
const char kGiven[] =
    "三伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰萍红鹏飞建国志文辉力斌宇浩凯健俊帆帅旭宁龙林"
    "欣佳琳雪梅晨阳光春秋冬夏海波清峰岩松柏竹菊荷莲玲珊瑞祥福禄寿喜庆安康乐和顺达成功亮晶星月云山水石金玄黄";

std::string Hanzi(const char* text, int i) { return std::string(text + 2 * i, 2); }

std::string RecordText(const std::string& name, int i) {
  char phone[16];
  std::snprintf(phone, sizeof phone, "139%08d", i * 7919 % 100000000);
  return "[个人信息1]\r\n姓名=" + name + "\r\n[个人信息6]\r\n腾讯QQ=" + std::to_string(100000 + i) +
         "\r\n[个人信息8]\r\n联系电话=" + phone + "\r\n";
}

bool MakeStore(const std::string& root, int contacts) {
  CreateDirectoryA(root.c_str(), nullptr);
  CreateDirectoryA((root + "\\data").c_str(), nullptr);
  CreateDirectoryA((root + "\\data\\联系人资料").c_str(), nullptr);
  store::SetRootForTesting(root);
  for (int i = 0; i < contacts; ++i) {
    const std::string name = Hanzi(kSurnames, i % 100) + Hanzi(kGiven, i / 100);
    const std::string text = RecordText(name, i);
    if (!os::WriteFileBytes(store::ContactRecordPath(name), text.data(), text.size())) return false;
  }
  return true;
}

double Time(const std::string& text, size_t* shown) {
  bool more = false;
  const double t0 = bench::NowMs();
  const std::vector<platform::Suggestion> s = query::SuggestContacts(text, &more);
  const double t = bench::NowMs() - t0;
  *shown = s.size();
  return t;
}

struct Result {
  double prefix, initials, digits, cold, numbers, reading;
  size_t shownPrefix, shownInitials, shownDigits;
};

}  // namespace

int main() {
  const std::string base = os::RunDirectory() + "\\bench-suggest";
  CreateDirectoryA(base.c_str(), nullptr);
  Result results[3];
  for (int k = 0; k < 3; ++k) {
    const std::string root = base + "\\" + std::to_string(kSizes[k]);
    bench::RemoveStore(root);
    if (!MakeStore(root, kSizes[k])) {
      std::printf("could not make the store of %d contacts\n", kSizes[k]);
      return 1;
    }
    Result& r = results[k];
    size_t shown = 0;
    std::vector<double> cold;
    for (int i = 0; i < kColdRounds; ++i) {
      query::ForgetContacts();
      cold.push_back(Time("z", &shown));
    }
    r.cold = bench::Median(cold);
    // All numbers read, in the pieces the window reads them in.
    bool more = true;
    r.reading = 0;
    const double t0 = bench::NowMs();
    while (more) {
      const double p0 = bench::NowMs();
      query::ReadContactNumbers();
      r.reading += bench::NowMs() - p0;
      query::SuggestContacts("1390", &more);
    }
    r.numbers = bench::NowMs() - t0;
    std::vector<double> prefix, initials, digits;
    for (int i = 0; i < kRounds; ++i) {
      prefix.push_back(Time("张", &r.shownPrefix));
      initials.push_back(Time("zs", &r.shownInitials));
      digits.push_back(Time("1390", &r.shownDigits));
    }
    r.prefix = bench::Median(prefix);
    r.initials = bench::Median(initials);
    r.digits = bench::Median(digits);
    query::ForgetContacts();
    bench::RemoveStore(root);
  }
  RemoveDirectoryA(base.c_str());

  std::printf("bench_suggest: one keystroke's suggestions, median of %d (ms); first listing, median of %d cold\n",
              kRounds, kColdRounds);
  std::printf("%-34s %10s %10s %10s %14s\n", "", "1", "1,000", "10,000", "10,000/1,000");
  const auto row = [&](const char* what, double Result::*field) {
    std::printf("%-34s %10.3f %10.3f %10.3f %14.2f\n", what, results[0].*field, results[1].*field,
                results[2].*field, results[2].*field / results[1].*field);
  };
  row("name prefix (its first Hanzi)", &Result::prefix);
  row("pinyin initials \"zs\"", &Result::initials);
  row("four digits \"1390\" (numbers read)", &Result::digits);
  row("first listing, cold (\"z\")", &Result::cold);
  row("all numbers, pieces and keystrokes", &Result::numbers);
  row("  of which reading the records", &Result::reading);
  std::printf("lines shown at 10,000: %zu, %zu, %zu\n", results[2].shownPrefix, results[2].shownInitials,
              results[2].shownDigits);
  return 0;
}
