#include "platform/Trace.h"

#include <charconv>

namespace wrenfold {
namespace {
std::function<void(std::string_view)>& Sink() {
  static std::function<void(std::string_view)> sink;
  return sink;
}
bool g_timing = false;
std::chrono::steady_clock::time_point g_phaseOrigin{};
}  // namespace

void SetTimingEnabled(bool enabled) { g_timing = enabled; }

bool TimingEnabled() { return g_timing; }

void SetTraceSink(std::function<void(std::string_view)> sink) { Sink() = std::move(sink); }

bool TraceEnabled() { return static_cast<bool>(Sink()); }

void Trace(std::string_view line) {
  if (Sink()) Sink()(line);
}

TraceLineHead::TraceLineHead(unsigned long processId, unsigned long long tickCount) {
  char* end = text_ + sizeof text_;
  char* at = std::to_chars(text_, end, processId).ptr;
  *at++ = ' ';
  at = std::to_chars(at, end, tickCount).ptr;
  *at++ = ' ';
  size_ = static_cast<std::size_t>(at - text_);
}

void SetPhaseOrigin(std::chrono::steady_clock::time_point processMade) { g_phaseOrigin = processMade; }

void TracePhase(std::string_view name, std::chrono::steady_clock::time_point at) {
  if (!TraceEnabled()) return;
  using std::chrono::duration_cast;
  using std::chrono::microseconds;
  const auto sinceMade = duration_cast<microseconds>(at - g_phaseOrigin).count();
  Trace("phase " + std::string(name) + " us=" + std::to_string(sinceMade) +
        " at=" + std::to_string(duration_cast<microseconds>(at.time_since_epoch()).count()));
}

}  // namespace wrenfold
