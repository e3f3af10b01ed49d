#include "trayer/NotificationIcon.h"

#include <string>

#include "platform/Text.h"
#include "platform/Trace.h"

namespace wrenfold {
namespace {

// Adds the icon at `address`. An add is refused also for an icon the shell has already (a second
// "TaskbarCreated", say), which a modify tells. Refused both ways, or the icon gone meanwhile, it
// may have been added all the same (a busy shell stops keeping us waiting and goes on with the
// add): it is deleted, which finds nothing when it was not. The address is never another icon's.
bool AddAt(INotificationArea& shell, const IconAddress& address, const IconLook& look, const bool& alive) {
  bool taken = shell.Add(address, look);
  if (!taken && alive) taken = shell.Modify(address, look);
  if (taken && alive) return true;
  (void)shell.Delete(address);
  return false;
}

}  // namespace

std::optional<IconAddress> NotificationIcon::AddOrFind() const {
  // Copies: the icon may go during any of these calls.
  const auto alive = alive_;
  const auto area = area_;
  const IconAddress identity = identity_;
  const IconLook look = look_;
  auto& shell = area->Shell();
  const IconAddress byNumber{identity.number, std::nullopt};
  if (!identity.guid) return AddAt(shell, byNumber, look, *alive) ? std::optional(byNumber) : std::nullopt;

  const Guid guid = *identity.guid;
  const auto fallBack = [&](std::string_view why) -> std::optional<IconAddress> {
    if (!AddAt(shell, byNumber, look, *alive)) return std::nullopt;
    area->NoteBoundElsewhere(guid);
    Trace([&] {
      return "tray icon id=" + std::to_string(byNumber.number) + " guid=" + guid.Text() + " " + std::string(why) +
             "; added by number";
    });
    return byNumber;
  };
  if (area->BoundElsewhere(guid)) return fallBack("refused earlier");
  // A run of ours that ended without taking its icons out (killed, or crashed) may have left one
  // that holds the GUID, its window gone: it goes first, once a run.
  if (area->FirstAskInRun(guid)) (void)shell.Delete(identity);
  if (!*alive) return std::nullopt;
  if (AddAt(shell, identity, look, *alive)) return identity;
  if (!*alive) return std::nullopt;
  // Refused: the GUID is bound to another path of our executable (it was moved, or an update
  // went to a new folder), or the shell was too busy to answer. If it takes the number at once,
  // it was the path.
  return fallBack("refused");
}

bool NotificationIcon::Show(IconLook look) {
  look_ = std::move(look);
  wanted_ = true;
  const auto alive = alive_;
  const auto area = area_;
  const unsigned number = identity_.number;
  const IconAddress address = address_;
  const IconLook shown = look_;
  // A shown icon is updated; one the shell lost meanwhile (it restarts, and its "TaskbarCreated"
  // is still on its way) is added again.
  if (shown_ && area->Shell().Modify(address, shown)) return true;
  if (!*alive) return false;
  const auto added = AddOrFind();
  Trace([&] {
    return "tray add id=" + std::to_string(number) + (added ? " ok tip=" : " refused tip=") +
           Utf16ToUtf8(shown.tooltip);
  });
  if (!*alive) return false;
  shown_ = added.has_value();
  if (added) address_ = *added;
  return shown_;
}

bool NotificationIcon::ShowBalloon(std::u16string_view title, std::u16string_view text) {
  if (!shown_) return false;
  const auto area = area_;
  const unsigned number = identity_.number;
  const IconAddress address = address_;
  const std::u16string ownTitle(title);
  const bool taken = area->Shell().ShowBalloon(address, ownTitle, std::u16string(text));
  Trace([&] {
    return "tray balloon id=" + std::to_string(number) + (taken ? " ok title=" : " refused title=") +
           Utf16ToUtf8(ownTitle);
  });
  return taken;
}

void NotificationIcon::Remove() {
  wanted_ = false;
  if (!shown_) return;
  shown_ = false;
  const auto area = area_;
  const unsigned number = identity_.number;
  const IconAddress address = address_;
  (void)area->Shell().Delete(address);
  Trace([&] { return "tray delete id=" + std::to_string(number); });
}

void NotificationIcon::Restore() {
  if (!wanted_) return;
  const auto alive = alive_;
  const unsigned number = identity_.number;
  const auto added = AddOrFind();
  Trace([&] { return "tray restore id=" + std::to_string(number) + (added ? " ok" : " refused"); });
  if (!*alive) return;
  shown_ = added.has_value();
  if (added) address_ = *added;
}

void NotificationIcon::RetryIfRefused() {
  if (!wanted_ || shown_) return;
  const auto alive = alive_;
  const unsigned number = identity_.number;
  const auto added = AddOrFind();
  if (added) Trace([&] { return "tray add id=" + std::to_string(number) + " ok on retry"; });
  if (!*alive) return;
  shown_ = added.has_value();
  if (added) address_ = *added;
}

}  // namespace wrenfold
