#include "storage/HoldJournal.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>

#include "platform/Trace.h"

namespace wrenfold {
namespace {

constexpr std::string_view kHeader =
    "; Wrenfold: windows put away right now. Should Wrenfold end without bringing them back, its next start "
    "shows them again.\r\n";
// The journal is a handful of lines; anything this large is not ours.
constexpr std::size_t kReadLimit = 4u << 20;

std::string HexOf(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%" PRIX64, value);
  return text;
}

// Takes the next blank-separated field off the front of `line`.
std::string_view NextField(std::string_view& line) {
  const auto start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  const auto end = std::min(line.find(' '), line.size());
  const auto field = line.substr(0, end);
  line.remove_prefix(end);
  return field;
}

template <typename T>
bool ParseNumber(std::string_view field, T& value, int base) {
  if (field.empty()) return false;
  const auto* end = field.data() + field.size();
  const auto result = std::from_chars(field.data(), end, value, base);
  return result.ec == std::errc() && result.ptr == end;
}

bool ParseLine(std::string_view line, HeldRecord& record) {
  std::uint64_t window = 0, owner = 0, created = 0;
  std::uint32_t processId = 0;
  unsigned destination = 0;
  if (!ParseNumber(NextField(line), window, 16) || window == 0) return false;
  if (!ParseNumber(NextField(line), owner, 16)) return false;
  if (!ParseNumber(NextField(line), processId, 10) || processId == 0) return false;
  if (!ParseNumber(NextField(line), created, 10)) return false;
  if (!ParseNumber(NextField(line), destination, 10) || destination > 1) return false;
  // The class name is the rest of the line after one blank; it may hold blanks itself.
  if (line.size() < 2 || line.front() != ' ') return false;
  record.Window = WindowId{static_cast<std::uintptr_t>(window)};
  record.Owner = WindowId{static_cast<std::uintptr_t>(owner)};
  record.ProcessId = processId;
  record.ProcessCreated = created;
  record.Destination = static_cast<TrayingDestination>(destination);
  record.ClassName = std::string(line.substr(1));
  return true;
}

}  // namespace

std::string FormatJournal(const std::vector<HeldRecord>& records) {
  if (records.empty()) return {};
  std::string text(kHeader);
  for (const auto& record : records) {
    // A class name with a line break cannot be written back as it is; such a window is recorded
    // without it and simply not recognised later, which leaves it alone.
    std::string className = record.ClassName;
    std::replace_if(className.begin(), className.end(), [](char c) { return c == '\r' || c == '\n'; }, '?');
    text += HexOf(record.Window.value) + " " + HexOf(record.Owner.value) + " " + std::to_string(record.ProcessId) +
            " " + std::to_string(record.ProcessCreated) + " " +
            std::to_string(static_cast<unsigned>(record.Destination)) + " " + className + "\r\n";
  }
  return text;
}

std::vector<HeldRecord> ParseJournal(std::string_view text) {
  std::vector<HeldRecord> records;
  while (!text.empty()) {
    const auto end = std::min(text.find('\n'), text.size());
    auto line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;
    HeldRecord record;
    if (ParseLine(line, record)) records.push_back(std::move(record));
  }
  return records;
}

void HoldJournal::Holding(const TWndContainer& container) {
  HeldRecord record;
  record.Window = container.Window;
  record.Owner = container.Owner;
  record.ProcessId = desktop_.ProcessIdOf(container.Window);
  record.ProcessCreated = desktop_.ProcessCreationTime(record.ProcessId).value_or(0);
  record.ClassName = desktop_.ClassName(container.Window);
  record.Destination = container.Destination;
  std::erase_if(records_, [&](const HeldRecord& held) { return held.Window == container.Window; });
  records_.push_back(std::move(record));
  Write();
}

void HoldJournal::Released(WindowId window) {
  const auto removed = std::erase_if(records_, [&](const HeldRecord& held) { return held.Window == window; });
  if (removed > 0) Write();
}

void HoldJournal::Write() {
  // While we run, the containers are the truth; a journal we cannot write only costs the
  // recovery after a crash, so the window is still put away.
  // It has to outlive our process, not the machine: a machine that stops takes every window with it.
  if (!files_.ReplaceContents(path_, FormatJournal(records_), IFileSystem::Durability::Process)) {
    Trace("journal write failed");
  }
}

int HoldJournal::Replay() {
  const auto read = files_.ReadFile(path_, kReadLimit);
  if (read.status != IFileSystem::ReadStatus::Ok || read.contents.empty()) return 0;
  int shown = 0;
  for (const auto& record : ParseJournal(read.contents)) {
    const WindowId window = record.Window;
    // Handles are reused: only the very window we hid is touched.
    const auto created = desktop_.ProcessCreationTime(record.ProcessId);
    const bool same = desktop_.IsWindow(window) && desktop_.ProcessIdOf(window) == record.ProcessId &&
                      created && *created == record.ProcessCreated && desktop_.ClassName(window) == record.ClassName;
    if (!same) {
      Trace([&] { return "journal passed over window=" + HexOf(window.value); });
      continue;
    }
    auto& desktop = desktop_;
    const WindowId owner = record.Owner;
    if (owner && owner != window && desktop.IsWindow(owner) && desktop.ProcessIdOf(owner) == record.ProcessId) {
      // As with the window below: a visible owner may still have our hide in its queue.
      desktop.Show(owner, desktop.IsVisible(owner) ? ShowCommand::ShowNoActivate : ShowCommand::ShowNormal);
    }
    if (!desktop.IsVisible(window)) {
      desktop.Show(window, ShowCommand::Show);
      if (desktop.IsIconic(window)) desktop.PostSysCommand(window, syscommand::Restore);
      ++shown;
      Trace([&] { return "journal shown window=" + HexOf(window.value); });
    } else {
      // It looks visible, but our hide may still wait in its queue (its program was busy when we
      // died): a show sent now lands after it. To a window that is really showing it does nothing.
      desktop.Show(window, ShowCommand::ShowNoActivate);
    }
  }
  records_.clear();
  Write();
  return shown;
}

}  // namespace wrenfold
