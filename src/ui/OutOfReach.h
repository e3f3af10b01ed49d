#pragma once

#include <set>
#include <string>
#include <string_view>

#include "platform/Desktop.h"
#include "platform/Text.h"
#include "platform/VersionResources.h"
#include "ui/MainTray.h"

namespace wrenfold {

// The balloon that says a program runs as administrator; "%s" is the program's name.
inline constexpr std::u16string_view kOutOfReachTitle = u"Wrenfold";
inline constexpr std::u16string_view kOutOfReachText =
    u"%s runs with administrator rights, out of Wrenfold's reach. To put its windows away, tick "
    u"\"Start with administrator rights\" on the Advanced page of Wrenfold Settings.";
// The name in the balloon is cut to this many characters, so that the whole text fits one.
inline constexpr std::size_t kOutOfReachNameRoom = 80;

// Tells the user that a window the put-away shortcut or a command met belongs to a program run as
// administrator, out of Wrenfold's reach, and how to reach it: in a balloon of the main icon, once
// per program and run. The trace says so every time.
class OutOfReachNotice {
 public:
  OutOfReachNotice(MainTray& tray, const IDesktop& desktop, const ITextServices& text,
                   const IVersionResources* versions)
      : tray_(tray), desktop_(desktop), text_(text), versions_(versions) {}

  // `window` was left alone for running above us.
  void Met(WindowId window);

 private:
  // The program as the user knows it: its executable's description, else its file name.
  [[nodiscard]] std::u16string NameOf(const std::string& exePath) const;

  MainTray& tray_;
  const IDesktop& desktop_;
  const ITextServices& text_;
  const IVersionResources* versions_;
  std::set<std::string> told_;  // the programs' paths, letter case folded
};

}  // namespace wrenfold
