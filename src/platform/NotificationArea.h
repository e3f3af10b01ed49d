#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Guid.h"

namespace wrenfold {

// How the shell knows one of our icons: by a GUID where it has one, else by our window and a
// number. The number goes with a GUID too: a shell that knows no GUIDs (Wine's) goes by it, and
// it comes back with the icon's mouse messages. Every request about an icon addresses it the way
// it was added: a shell that took it by GUID does not find it by number, nor the other way round.
struct IconAddress {
  unsigned number = 0;
  std::optional<Guid> guid;
  friend bool operator==(const IconAddress&, const IconAddress&) = default;
};

// What an icon shows.
struct IconLook {
  std::uintptr_t picture = 0;  // the platform's icon handle
  std::u16string tooltip;
};

// The shell's notification area, for the icons of one window of ours. Each request waits on the
// shell, and what is sent to us meanwhile is handled before it returns. False when the shell
// refused it, or gave up waiting: a busy shell may still carry out a request it answered false.
class INotificationArea {
 public:
  virtual ~INotificationArea() = default;

  [[nodiscard]] virtual bool Add(const IconAddress& icon, const IconLook& look) = 0;
  [[nodiscard]] virtual bool Modify(const IconAddress& icon, const IconLook& look) = 0;
  [[nodiscard]] virtual bool Delete(const IconAddress& icon) = 0;
  // A balloon of the icon, with a warning sign. Texts longer than the shell takes are cut.
  [[nodiscard]] virtual bool ShowBalloon(const IconAddress& icon, std::u16string_view title,
                                         std::u16string_view text) = 0;
};

}  // namespace wrenfold
