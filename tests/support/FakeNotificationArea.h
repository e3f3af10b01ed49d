#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/NotificationArea.h"

namespace wrenfold::fake {

// The shell's notification area as Windows keeps it: an icon added with a GUID is known by that
// GUID only, one added without by its number; each GUID is bound to the path of the executable
// that first added an icon with it, and an add with it from another path is refused. The bindings
// outlive a run of ours, as the system keeps them. A busy shell gives up waiting and still
// carries the request out; what other programs send us is handled while we wait.
class FakeNotificationArea final : public INotificationArea {
 public:
  struct Icon {
    IconAddress address;  // as it was added
    std::u16string tooltip;
    std::u16string balloon;  // the title of its last balloon
  };

  [[nodiscard]] bool Add(const IconAddress& icon, const IconLook& look) override;
  [[nodiscard]] bool Modify(const IconAddress& icon, const IconLook& look) override;
  [[nodiscard]] bool Delete(const IconAddress& icon) override;
  [[nodiscard]] bool ShowBalloon(const IconAddress& icon, std::u16string_view title,
                                 std::u16string_view text) override;

  // A port that hands every request to this area, for a run of ours: the area outlives the run.
  [[nodiscard]] std::unique_ptr<INotificationArea> Lend();
  // The icon the shell finds at `address`, or null.
  [[nodiscard]] const Icon* Find(const IconAddress& address) const;
  // "add id=100 guid=..." or "delete id=100": every request, in order, as it addressed the icon.
  [[nodiscard]] static std::string Describe(std::string_view request, const IconAddress& address);

  // The path of the executable that asks: ours, where this run was started from.
  std::string caller = "C:\\Program Files\\Wrenfold\\wrenfold.exe";
  // As Wine's: icons are known by window and number only, GUIDs are ignored.
  bool ignoresGuids = false;
  // Every request is refused (a shell that is not ready).
  bool refusesAll = false;
  // The next `timeOuts` requests are carried out and answered false, as by a shell too busy to
  // answer in time.
  int timeOuts = 0;
  // Runs once, inside the next request, after the shell has carried it out.
  std::function<void()> whileTheShellAnswers;

  std::vector<Icon> icons;
  std::map<Guid, std::string> bindings;
  std::vector<std::string> requests;

 private:
  [[nodiscard]] Icon* Found(const IconAddress& address);
  // The answer the caller gets for a request the shell did (or refused).
  [[nodiscard]] bool Answer(bool done);
};

}  // namespace wrenfold::fake
