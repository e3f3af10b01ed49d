#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Shell.h"
#include "ui/About.h"

namespace wrenfold::fake {

// The same log as the other fakes'.
using CallLog = std::vector<std::string>;

// The shell: remembers what it was asked to open and which questions it put, answering as told.
class FakeShell final : public IShell {
 public:
  explicit FakeShell(CallLog& log) : log_(log) {}

  void Open(const std::string& file, const std::string& parameters) override;
  void ShowHelpTopic(const std::string& helpFile, int context) override;
  [[nodiscard]] bool AskError(const std::u16string& text) override;

  struct Opened {
    std::string file, parameters;
    bool operator==(const Opened&) const = default;
  };
  std::vector<Opened> opened;
  struct Topic {
    std::string file;
    int context;
    bool operator==(const Topic&) const = default;
  };
  std::vector<Topic> topics;
  std::vector<std::u16string> questions;
  bool answerYes = false;

 private:
  CallLog& log_;
};

// The about window in memory. Its modal showing runs `whileShown` (the user's doing) and ends
// when a modal result is set; one that is never set ends it too, reported in `unended`.
class FakeAboutView final : public IAboutView {
 public:
  explicit FakeAboutView(CallLog& log) : log_(log) {}

  void SetCaption(const std::u16string& text) override { caption = text; }
  void ShowModal() override;
  void SetModalResult(ModalResult result) override { modalResult = result; }

  std::u16string caption;
  std::function<void()> onShow;      // BecameVisible, as the real window runs it
  std::function<void()> whileShown;  // the user, while the window is up
  ModalResult modalResult = ModalResult::None;
  int showings = 0;
  int unended = 0;

 private:
  CallLog& log_;
};

}  // namespace wrenfold::fake
