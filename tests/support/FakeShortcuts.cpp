#include "support/FakeShortcuts.h"

#include <utility>

#include "trayer/Trayer.h"

namespace wrenfold::fake {

bool FakeShortcutHost::Register(ShortcutId id, Hotkey hotkey) {
  const auto text = FormatHotkey(hotkey);
  calls.push_back("register " + std::string(ShortcutTraceName(id)) + " " + text);
  if (log) log->push_back(calls.back());
  if (registered.count(id) || heldElsewhere.count(text)) return false;
  for (const auto& [other, held] : registered) {
    if (held == text) return false;
  }
  registered[id] = text;
  return true;
}

void FakeShortcutHost::Unregister(ShortcutId id) {
  calls.push_back("unregister " + std::string(ShortcutTraceName(id)));
  if (log) log->push_back(calls.back());
  registered.erase(id);
}

HeldListChoice FakeShortcutHost::TrackHeldList(const std::vector<HeldListEntry>& entries) {
  listsShown.push_back(entries);
  busyWhileOpen.push_back(busy && busy());
  if (const auto meanwhile = std::exchange(whileOpen, nullptr)) meanwhile();
  return std::exchange(choose, HeldListChoice{});
}

bool FakeShortcutHost::ShowBalloon(const std::u16string& title, const std::u16string& text) {
  balloons.push_back({title, text});
  return true;
}

Hotkey FakeShortcutsPageView::GetHotkey(ShortcutId id) const {
  const auto found = fields.find(id);
  return found == fields.end() ? Hotkey{} : found->second;
}

}  // namespace wrenfold::fake
