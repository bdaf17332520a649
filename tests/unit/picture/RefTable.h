// The reference tables of tests/data/picture (<kind>-refs.tsv): file, natural size, hash of the shown RGBA.
#pragma once

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/picture/PeerFiles.h"

namespace picture_test {

struct RefRow {
  std::string file;
  int width = 0, height = 0;
  std::string value;  // hex FNV-1a-64, or a word naming the rule (policy:<reason>, refused)
  std::string source;
};

inline std::vector<RefRow> ReadRefs(const std::string& kind) {
  std::vector<unsigned char> text;
  std::vector<RefRow> rows;
  if (!ReadFile(DataDir() + "/" + kind + "-refs.tsv", text)) return rows;
  std::istringstream in(std::string(text.begin(), text.end()));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    RefRow r;
    std::string w, h;
    std::getline(fields, r.file, '\t');
    std::getline(fields, w, '\t');
    std::getline(fields, h, '\t');
    std::getline(fields, r.value, '\t');
    std::getline(fields, r.source, '\t');
    r.width = std::atoi(w.c_str());
    r.height = std::atoi(h.c_str());
    rows.push_back(r);
  }
  return rows;
}

inline std::string Hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

}  // namespace picture_test
