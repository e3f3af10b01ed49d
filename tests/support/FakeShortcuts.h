#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/Shortcuts.h"
#include "ui/ShortcutsPage.h"

namespace wrenfold::fake {

// The system's shortcuts, the held windows' list and the main icon's balloons, in memory.
class FakeShortcutHost final : public IShortcutHost {
 public:
  [[nodiscard]] bool Register(ShortcutId id, Hotkey hotkey) override;
  void Unregister(ShortcutId id) override;
  [[nodiscard]] HeldListChoice TrackHeldList(const std::vector<HeldListEntry>& entries) override;
  bool ShowBalloon(const std::u16string& title, const std::u16string& text) override;

  // Combinations other programs hold: registering one of them is refused.
  std::set<std::string> heldElsewhere;
  // What is registered now, as the settings file writes it, by shortcut.
  std::map<ShortcutId, std::string> registered;
  // "register put-away Ctrl+Alt+F9", "unregister put-away", in order; also into `log` when set.
  std::vector<std::string> calls;
  std::vector<std::string>* log = nullptr;
  // Each showing of the list: its entries. `choose` answers it (once), and `whileOpen` runs while
  // it is open (once), as whatever the program handles meanwhile.
  std::vector<std::vector<HeldListEntry>> listsShown;
  HeldListChoice choose;
  std::function<void()> whileOpen;
  std::function<bool()> busy;  // whether the held windows' list is busy, for busyWhileOpen
  std::vector<bool> busyWhileOpen;
  struct Balloon {
    std::u16string title, text;
  };
  std::vector<Balloon> balloons;
};

// The Shortcuts page's fields in memory; a test plays the user by setting `fields`.
class FakeShortcutsPageView final : public IShortcutsPageView {
 public:
  void SetHotkey(ShortcutId id, Hotkey hotkey) override { fields[id] = hotkey; }
  [[nodiscard]] Hotkey GetHotkey(ShortcutId id) const override;
  void ShowMessage(const std::u16string& text) override { messages.push_back(text); }

  std::map<ShortcutId, Hotkey> fields;
  std::vector<std::u16string> messages;
};

}  // namespace wrenfold::fake
