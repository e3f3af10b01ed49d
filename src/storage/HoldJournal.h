#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Desktop.h"
#include "platform/FileSystem.h"
#include "trayer/HoldJournalPort.h"

namespace wrenfold {

inline constexpr std::string_view kJournalFileName = "wrenfold.journal";

// One window hidden by us, told apart from whatever may later reuse its handle by its process
// (id and start time) and its class.
struct HeldRecord {
  WindowId Window;
  WindowId Owner;
  std::uint32_t ProcessId = 0;
  std::uint64_t ProcessCreated = 0;
  std::string ClassName;
  TrayingDestination Destination = TrayingDestination::Tray;
  friend bool operator==(const HeldRecord&, const HeldRecord&) = default;
};

// The journal's text: a comment line, then a line per window put away and a line ("- " and its
// handle) per window back, in their order; a later line about a window overrides an earlier one.
// Reading skips whatever is not a well-formed line, so a damaged file costs only its damaged lines.
[[nodiscard]] std::string FormatJournal(const std::vector<HeldRecord>& records);
[[nodiscard]] std::string FormatRecord(const HeldRecord& record);
[[nodiscard]] std::string FormatRelease(WindowId window);
[[nodiscard]] std::vector<HeldRecord> ParseJournal(std::string_view text);

// The windows held right now, on disk: a line is added before a window is hidden and after it is
// back, so that a change costs the same with one window held or a thousand. The file is written
// afresh, in one step, at start-up, when nothing is held any more, when the lines of windows back
// outnumber the held ones, and when an addition failed.
class HoldJournal final : public IHoldJournal {
 public:
  HoldJournal(IFileSystem& files, IDesktop& desktop, std::string path)
      : files_(files), desktop_(desktop), path_(std::move(path)) {}

  void Holding(WindowId window, WindowId owner, TrayingDestination destination) override;
  void Released(WindowId window) override;

  [[nodiscard]] const std::vector<HeldRecord>& Records() const { return records_; }
  [[nodiscard]] const std::string& Path() const { return path_; }

  // Start-up, before anything is put away: every window a previous run left hidden that is still
  // the same window (same process, same class) and still hidden is shown again, with its owner, as
  // every way back shows it (in the state it went in, where a monitor shows it); then the journal is
  // emptied. Gives the number of windows shown.
  [[nodiscard]] int Replay();

 private:
  void Append(const std::string& line);
  void Write();

  IFileSystem& files_;
  IDesktop& desktop_;
  std::string path_;
  std::vector<HeldRecord> records_;
  bool known_ = false;     // the file holds what we last wrote; until start-up's replay, whatever it held
  std::size_t lines_ = 0;  // window lines in the file
};

}  // namespace wrenfold
