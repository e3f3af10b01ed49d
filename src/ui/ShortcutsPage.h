#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/Hotkey.h"
#include "ui/Shortcuts.h"

namespace wrenfold {

// The short caption at the top of the Shortcuts page.
inline constexpr std::u16string_view kShortcutsCaption =
    u"These keys work in every program. Click a field and press the new keys; Backspace turns a "
    u"shortcut off, and Win adds the Windows key.";

// What the Shortcuts page's logic asks of its controls.
class IShortcutsPageView {
 public:
  virtual ~IShortcutsPageView() = default;
  // A shortcut's field with its "Win" box, set from here without running any handler.
  virtual void SetHotkey(ShortcutId id, Hotkey hotkey) = 0;
  // What the field and the box hold now; key 0 when the field is empty.
  [[nodiscard]] virtual Hotkey GetHotkey(ShortcutId id) const = 0;
  // A message the user dismisses, modal to the settings window.
  virtual void ShowMessage(const std::u16string& text) = 0;
};

// The settings window's Shortcuts page: one field per shortcut. Like the other pages it edits a
// copy, which reaches the program on Save only.
class ShortcutsEditor {
 public:
  explicit ShortcutsEditor(IShortcutsPageView& view) : view_(view) {}

  // The window opens on the shortcuts in effect.
  void Fill(const ShortcutSettings& shortcuts);
  // The window became visible: what the fields show now is what Cancel compares with.
  void BecameVisible() { shown_ = Fields(); }
  [[nodiscard]] bool Changed() const { return Fields() != shown_; }
  // The shortcuts as the fields have them. A combination that would take a key away from every
  // program (no Ctrl, Alt or Win, and a key with a use of its own) is no shortcut.
  [[nodiscard]] ShortcutSettings Edited() const;
  // After Save: which of the saved shortcuts are not active, and why.
  void TellNotActive(const ShortcutSettings& saved, const std::vector<ShortcutRefusal>& refused);

 private:
  [[nodiscard]] std::vector<Hotkey> Fields() const;

  IShortcutsPageView& view_;
  std::vector<Hotkey> shown_;
};

}  // namespace wrenfold
