#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Trace.h"

namespace wrenfold::fake {

// The program's trace lines written while it lives.
class TraceLines {
 public:
  TraceLines() {
    SetTraceSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~TraceLines() { SetTraceSink(nullptr); }
  TraceLines(const TraceLines&) = delete;
  TraceLines& operator=(const TraceLines&) = delete;

  // How many lines start with `prefix`.
  [[nodiscard]] int Count(std::string_view prefix) const {
    int n = 0;
    for (const auto& line : lines) n += line.starts_with(prefix);
    return n;
  }

  std::vector<std::string> lines;
};

}  // namespace wrenfold::fake
