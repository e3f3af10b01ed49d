#include "ui/ShortcutsPage.h"

#include "ui/Shortcuts.h"

namespace wrenfold {

void ShortcutsEditor::Fill(const ShortcutSettings& shortcuts) {
  for (const ShortcutId id : kShortcutIds) view_.SetHotkey(id, shortcuts[id]);
}

std::vector<Hotkey> ShortcutsEditor::Fields() const {
  std::vector<Hotkey> fields;
  for (const ShortcutId id : kShortcutIds) fields.push_back(view_.GetHotkey(id));
  return fields;
}

ShortcutSettings ShortcutsEditor::Edited() const {
  ShortcutSettings edited;
  for (const ShortcutId id : kShortcutIds) {
    const Hotkey field = view_.GetHotkey(id);
    edited[id] = IsUsableHotkey(field) ? field : Hotkey{};
  }
  return edited;
}

void ShortcutsEditor::TellNotActive(const ShortcutSettings& saved, const std::vector<ShortcutRefusal>& refused) {
  if (!refused.empty()) view_.ShowMessage(SavedButNotActive(saved, refused));
}

}  // namespace wrenfold
