#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Desktop.h"
#include "settings/Hotkey.h"

namespace wrenfold {

// What each shortcut is for, as the Shortcuts page and the messages about it say.
[[nodiscard]] constexpr std::u16string_view ShortcutPurpose(ShortcutId id) { return ShortcutOf(id).purpose; }
// Its name in the trace.
[[nodiscard]] constexpr std::string_view ShortcutTraceName(ShortcutId id) { return ShortcutOf(id).traceName; }

// The held windows' list: the one line it shows with nothing held, and the item at its foot.
inline constexpr std::u16string_view kNothingHeld = u"No windows are put away";
inline constexpr std::u16string_view kHeldListRestoreAll = u"Restore all windows";

// One entry of the held windows' list.
struct HeldListEntry {
  WindowId window;
  std::string exePath;  // its program's icon comes from here
  std::u16string title;
};

// What the user did with the held windows' list.
struct HeldListChoice {
  enum class Kind { Nothing, Entry, RestoreAll } kind = Kind::Nothing;
  std::size_t entry = 0;  // for Entry: its position in the list
};

// What the shortcuts ask of the system.
class IShortcutHost {
 public:
  virtual ~IShortcutHost() = default;

  // Takes the combination for the whole desktop under the shortcut's id until Unregister; false
  // when the system refuses it (another program holds it).
  [[nodiscard]] virtual bool Register(ShortcutId id, Hotkey hotkey) = 0;
  virtual void Unregister(ShortcutId id) = 0;
  // The held windows' list as a menu at the pointer, until it closes: each entry with its program's
  // icon and its title, the first one selected, "Restore all windows" at the foot; with no entries,
  // the one disabled line saying that nothing is put away.
  [[nodiscard]] virtual HeldListChoice TrackHeldList(const std::vector<HeldListEntry>& entries) = 0;
  // A balloon of the main icon, which must be there; false when the shell did not take it.
  virtual bool ShowBalloon(const std::u16string& title, const std::u16string& text) = 0;
};

// A shortcut that is on but not active, and why.
struct ShortcutRefusal {
  ShortcutId id;
  // The shortcut of ours that has the same keys, which it keeps; none when the system refused the
  // keys (another program holds them).
  std::optional<ShortcutId> sameKeysAs;
  friend bool operator==(const ShortcutRefusal&, const ShortcutRefusal&) = default;
};

// The program's shortcuts as the system has them: each one that is on is registered while the
// system lets us have it.
class ShortcutKeys {
 public:
  explicit ShortcutKeys(IShortcutHost& host) : host_(host) {}
  ShortcutKeys(const ShortcutKeys&) = delete;
  ShortcutKeys& operator=(const ShortcutKeys&) = delete;

  // Makes `settings` the shortcuts in effect, as a set: every shortcut whose combination changed
  // gives its keys back before any is asked for, so that two can swap keys; then the new ones
  // are asked for, and those refused before again (their holder may have gone); one that is
  // registered and unchanged stays as it is. Keys set for two shortcuts go to one of them: the
  // one that has them already, else the first. Gives the shortcuts that are on but not active,
  // in their order, each with its reason.
  std::vector<ShortcutRefusal> Apply(const ShortcutSettings& settings);
  // Every registered shortcut given back (the program ends); the settings stay.
  void Release();

  [[nodiscard]] const ShortcutSettings& Settings() const { return settings_; }
  [[nodiscard]] bool Registered(ShortcutId id) const { return registered_[ShortcutIndex(id)]; }

 private:

  IShortcutHost& host_;
  ShortcutSettings settings_;
  std::array<bool, kShortcutCount> registered_{};
};

// The balloon of the main icon when shortcuts are not active at start-up: its title and its text,
// one line a shortcut, "Ctrl+Alt+F10 (Bring back the window put away last)", and why.
[[nodiscard]] std::u16string NotActiveTitle(std::size_t refused);
[[nodiscard]] std::u16string NotActiveNotice(const ShortcutSettings& settings,
                                             const std::vector<ShortcutRefusal>& refused);
// The message after a Save that left shortcuts not active.
[[nodiscard]] std::u16string SavedButNotActive(const ShortcutSettings& settings,
                                               const std::vector<ShortcutRefusal>& refused);

}  // namespace wrenfold
