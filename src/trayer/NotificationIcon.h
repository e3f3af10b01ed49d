#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "platform/NotificationArea.h"

namespace wrenfold {

// The notification area as the icons of one window of ours share it: the shell, and what this run
// has learnt of it. The icons may outlive whoever made it, so they share it.
class SharedNotificationArea {
 public:
  explicit SharedNotificationArea(std::unique_ptr<INotificationArea> shell) : shell_(std::move(shell)) {}

  [[nodiscard]] INotificationArea& Shell() { return *shell_; }
  // True the first time this run asks for an icon by `guid`: an earlier run may have left one
  // behind that holds it.
  [[nodiscard]] bool FirstAskInRun(const Guid& guid) { return asked_.insert(guid).second; }
  // The shell refused `guid` and took the same icon by number right after: not busy, so the GUID
  // is bound to another path of our executable. It is not asked for again in this run.
  void NoteBoundElsewhere(const Guid& guid) { boundElsewhere_.insert(guid); }
  [[nodiscard]] bool BoundElsewhere(const Guid& guid) const { return boundElsewhere_.contains(guid); }

 private:
  std::unique_ptr<INotificationArea> shell_;
  std::set<Guid> asked_;
  std::set<Guid> boundElsewhere_;
};

// One icon of ours in the notification area, known to the shell by its identity: a GUID where it
// has one (the shell remembers by it whether the user wants the icon shown), and a number.
//
// The shell binds a GUID to the path of the executable that first used it, and refuses it from
// any other: there the icon falls back to its number, and works as before. The user's choice is
// the shell's to keep: nothing here writes it.
class NotificationIcon {
 public:
  NotificationIcon(std::shared_ptr<SharedNotificationArea> area, IconAddress identity)
      : area_(std::move(area)), identity_(std::move(identity)), address_(identity_) {}
  NotificationIcon(const NotificationIcon&) = delete;
  NotificationIcon& operator=(const NotificationIcon&) = delete;
  ~NotificationIcon() {
    *alive_ = false;
    Remove();
  }

  // Adds the icon (or updates it when shown). False when the shell refuses it.
  [[nodiscard]] bool Show(IconLook look);
  void Remove();
  // The shell made a new notification area: the icon is added again if it is wanted, also when
  // the shell refused it before (a start at logon can come before the tray). Refused again, it
  // counts as not shown, so that RetryIfRefused asks for it.
  void Restore();
  // Asks again for an icon the shell refused.
  void RetryIfRefused();
  // A balloon of the shown icon; false when the icon is not shown or the shell did not take it.
  bool ShowBalloon(std::u16string_view title, std::u16string_view text);

  [[nodiscard]] bool Shown() const { return shown_; }
  [[nodiscard]] unsigned Number() const { return identity_.number; }
  [[nodiscard]] const IconAddress& Identity() const { return identity_; }
  // How the shell knows the icon while it is shown: by its identity, or by its number alone where
  // the shell refused the GUID.
  [[nodiscard]] const IconAddress& Address() const { return address_; }

 private:
  // Adds the icon, by GUID where it has one and the shell takes it, else by number; the address
  // it was taken at, or nothing.
  [[nodiscard]] std::optional<IconAddress> AddOrFind() const;

  std::shared_ptr<SharedNotificationArea> area_;
  IconAddress identity_;
  IconAddress address_;
  IconLook look_;
  bool shown_ = false;
  bool wanted_ = false;
  // Every call to the shell waits, and what is sent to us meanwhile is handled: the icon may be
  // gone when the call returns. Its members are touched again only while this holds.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wrenfold
