#include "storage/HoldJournal.h"

#include <algorithm>
#include <charconv>

#include "platform/Text.h"
#include "platform/Trace.h"
#include "trayer/Placement.h"

namespace wrenfold {
namespace {

constexpr std::string_view kHeader =
    "; Wrenfold: windows put away right now. Should Wrenfold end without bringing them back, its next start "
    "shows them again.\r\n";
// The journal is a handful of lines; anything this large is not ours.
constexpr std::size_t kReadLimit = 4u << 20;
// A window back is noted by this and its handle.
constexpr std::string_view kReleasePrefix = "- ";
// Lines about windows already back that may stay before the file is written afresh, beyond one per held window.
constexpr std::size_t kSlackLines = 64;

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

std::string FormatRecord(const HeldRecord& record) {
  // A class name with a line break cannot be written back as it is; such a window is recorded
  // without it and simply not recognised later, which leaves it alone.
  std::string className = record.ClassName;
  std::replace_if(className.begin(), className.end(), [](char c) { return c == '\r' || c == '\n'; }, '?');
  return HexDigits(record.Window.value) + " " + HexDigits(record.Owner.value) + " " + std::to_string(record.ProcessId) + " " +
         std::to_string(record.ProcessCreated) + " " + std::to_string(static_cast<unsigned>(record.Destination)) + " " +
         className + "\r\n";
}

std::string FormatRelease(WindowId window) { return std::string(kReleasePrefix) + HexDigits(window.value) + "\r\n"; }

std::string FormatJournal(const std::vector<HeldRecord>& records) {
  if (records.empty()) return {};
  std::string text(kHeader);
  for (const auto& record : records) text += FormatRecord(record);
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
    // Lines count in their order: a later line about a window overrides what an earlier one said.
    if (line.starts_with(kReleasePrefix)) {
      std::uint64_t window = 0;
      if (ParseNumber(line.substr(kReleasePrefix.size()), window, 16)) {
        std::erase_if(records, [&](const HeldRecord& held) { return held.Window.value == window; });
      }
      continue;
    }
    HeldRecord record;
    if (ParseLine(line, record)) {
      std::erase_if(records, [&](const HeldRecord& held) { return held.Window == record.Window; });
      records.push_back(std::move(record));
    }
  }
  return records;
}

void HoldJournal::Holding(WindowId window, WindowId owner, TrayingDestination destination) {
  HeldRecord record;
  record.Window = window;
  record.Owner = owner;
  record.ProcessId = desktop_.ProcessIdOf(window);
  record.ProcessCreated = desktop_.ProcessCreationTime(record.ProcessId).value_or(0);
  record.ClassName = desktop_.ClassName(window);
  record.Destination = destination;
  std::erase_if(records_, [&](const HeldRecord& held) { return held.Window == window; });
  records_.push_back(record);
  Append(FormatRecord(record));
}

void HoldJournal::Released(WindowId window) {
  const auto removed = std::erase_if(records_, [&](const HeldRecord& held) { return held.Window == window; });
  if (removed == 0) return;
  // Once nothing is held, and whenever the lines of windows long back outnumber the rest, the
  // file is written afresh; otherwise a line says the window is back.
  if (records_.empty() || lines_ > 2 * records_.size() + kSlackLines) {
    Write();
  } else {
    Append(FormatRelease(window));
  }
}

void HoldJournal::Append(const std::string& line) {
  // One line added costs the same whatever the number of windows held. It comes after what the
  // file is known to hold, or the file is written whole.
  if (!known_) {
    Write();
    return;
  }
  if (files_.AppendContents(path_, lines_ == 0 ? std::string(kHeader) + line : line)) {
    ++lines_;
    return;
  }
  Trace("journal append failed");
  Write();  // part of the line may be there: the file is written whole, so no later line joins it
}

void HoldJournal::Write() {
  // While we run, the containers are the truth; a journal we cannot write only costs the
  // recovery after a crash, so the window is still put away.
  // It has to outlive our process, not the machine: a machine that stops takes every window with it.
  known_ = files_.ReplaceContents(path_, FormatJournal(records_), IFileSystem::Durability::Process);
  lines_ = records_.size();
  if (!known_) Trace("journal write failed");
}

int HoldJournal::Replay() {
  const auto read = files_.ReadFile(path_, kReadLimit);
  if (read.status == IFileSystem::ReadStatus::Failed) return 0;  // known_ stays false: the first change writes it whole
  if (read.contents.empty()) {  // none, or empty: lines can be added to it as it is
    known_ = true;
    lines_ = 0;
    return 0;
  }
  int shown = 0;
  for (const auto& record : ParseJournal(read.contents)) {
    const WindowId window = record.Window;
    // Handles are reused: only the very window we hid is touched.
    const auto created = desktop_.ProcessCreationTime(record.ProcessId);
    const bool same = desktop_.IsWindow(window) && desktop_.ProcessIdOf(window) == record.ProcessId &&
                      created && *created == record.ProcessCreated && desktop_.ClassName(window) == record.ClassName;
    if (!same) {
      Trace([&] { return "journal passed over window=" + HexDigits(window.value); });
      continue;
    }
    auto& desktop = desktop_;
    const WindowId owner = record.Owner;
    if (owner && owner != window && desktop.IsWindow(owner) && desktop.ProcessIdOf(owner) == record.ProcessId) {
      // Whether it shows or not: as with the window below, a visible owner may still have our
      // hide in its queue.
      ShowAsPutAway(desktop, owner, Activation::Leave);
    }
    if (!desktop.IsVisible(window)) {
      // As every way back brings a window back: as it went, where it can be seen.
      ShowAsPutAway(desktop, window, Activation::Activate);
      ++shown;
      Trace([&] { return "journal shown window=" + HexDigits(window.value); });
    } else {
      // It looks visible, but our hide may still wait in its queue (its program was busy when we
      // died): a show sent now lands after it. To a window that is really showing, where it can
      // be seen and not minimized, it does nothing.
      ShowAsPutAway(desktop, window, Activation::Leave);
    }
  }
  records_.clear();
  Write();
  return shown;
}

}  // namespace wrenfold
