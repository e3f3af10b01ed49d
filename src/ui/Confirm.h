#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace wrenfold {

enum class DialogResult { Yes, No };

// A yes/no question with a "Don't Show this message again" box, shown modally.
class IConfirmDialog {
 public:
  virtual ~IConfirmDialog() = default;
  virtual void SetQuestion(const std::u16string& question) = 0;
  virtual void SetDontShowAgain(bool checked) = 0;
  [[nodiscard]] virtual bool DontShowAgain() const = 0;
  [[nodiscard]] virtual DialogResult ShowModal() = 0;
  // Shown and waiting for its answer.
  [[nodiscard]] virtual bool IsOpen() const = 0;
  // A new dialog of the same kind, gone with the pointer; null when it cannot be made.
  [[nodiscard]] virtual std::unique_ptr<IConfirmDialog> Another() = 0;
};

inline constexpr std::u16string_view kCloseAllQuestion = u"Are you sure that you want to close all windows?";
inline constexpr std::u16string_view kCancelQuestion = u"Changes were made. Are you sure you want to cancel them?";
inline constexpr std::u16string_view kPopupsQuestion =
    u"Deselecting this option will stop all pop-up windows opening associated with programs that are minimized to "
    u"the tray or hidden. This may have unexpected consequences as your programs may usually present pop-up "
    u"windows as they are running. For example, a Skype notification window would not show when the Skype window "
    u"is minimized or hidden. Are you sure that you want to deselect it?";

// Asks unless `flag` already says not to. False when the user answered No (nothing changes);
// otherwise the box's state becomes the flag and the caller goes on. A dialog is shared by its
// questions, so its box is cleared before every showing. Its modal loop goes on handling events,
// which may ask another question meanwhile (the settings window's cancel question is open when
// "Close all windows" is chosen from the tray menu): that one gets a dialog of its own, in front,
// and the open question keeps its text, its box and its answer.
[[nodiscard]] bool AskDontShowAgain(IConfirmDialog& dialog, std::u16string_view question, bool& flag);

}  // namespace wrenfold
