#include "ui/ShortcutCommands.h"

#include "platform/Trace.h"

namespace wrenfold {

void ShortcutCommands::BringBackLast() {
  HeldWindow* last = trayer_.LastStillHeld();
  if (!last) {
    Trace("nothing held to bring back");
    return;
  }
  // As the user's own bring-back everywhere: a window its rule put away stays back.
  trayer_.BringBackForUser(*last);
}

void ShortcutCommands::ShowHeldList() {
  // As before the tray menu opens: windows that closed or came back by themselves go, titles are
  // brought up to date.
  trayer_.RefreshContainers();
  std::vector<HeldListEntry> entries;
  for (int i = trayer_.ContainerCount() - 1; i >= 0; --i) {
    const HeldWindow& container = *trayer_.ContainerAt(i);
    if (container.Held) entries.push_back({container.Window, container.ExePath, container.Title});
  }
  HeldListChoice choice;
  {
    // The watch keeps away while the list is open: it could drop a window the list still shows.
    BusyScope busy(trayer_);
    choice = host_.TrackHeldList(entries);
  }
  switch (choice.kind) {
    case HeldListChoice::Kind::Entry:
      // By its window: whatever ran while the list was open may have let it go already.
      if (choice.entry < entries.size()) trayer_.RestoreWindow(entries[choice.entry].window);
      break;
    case HeldListChoice::Kind::RestoreAll:
      (void)tray_.RestoreAll();
      break;
    case HeldListChoice::Kind::Nothing:
      break;
  }
}

void ShortcutCommands::TellNotActive(const ShortcutSettings& shortcuts, const std::vector<ShortcutRefusal>& refused) {
  if (refused.empty()) return;
  tray_.TellOnce(NotActiveTitle(refused.size()), NotActiveNotice(shortcuts, refused));
}

}  // namespace wrenfold
