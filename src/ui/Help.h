#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/Shell.h"
#include "platform/System.h"

namespace wrenfold {

// Help topic of the tray menu's "Wrenfold Help"; the windows' topics go with their pages.
inline constexpr int kMenuHelpContext = 520;

inline constexpr std::u16string_view kHelpNotInstalledQuestion =
    u"The Quillmoor Utilities Help file was not installed on your system. Would you like to visit the "
    u"Quillmoor Utilities Help web page?";
// Where the family's help lives on the web, for machines without the help file.
inline constexpr std::string_view kOnlineHelpPage = "https://www.pellbrook.com/quillmoor-utilities/help/";

// The first non-zero help context of a control and its enclosing controls, the control's own
// first and the window's last; 0 when none has one.
[[nodiscard]] int FirstHelpContext(std::span<const int> contexts);

// The product family's help: one help file for all its programs, opened at a topic by number, or
// the family's online help when the file is not installed. The file is looked for at every
// request, so one installed or removed while we run counts at once. Each request asks the
// fallback question at most once, however it came.
class HelpViewer {
 public:
  // helpFile: the program's help-file path, set at start-up; it must outlive the object.
  HelpViewer(ISystem& system, IShell& shell, const std::string& helpFile);

  // OpenHelp and the Help buttons (OpenHelp): the topic, or the question without the file.
  void ShowHelp(int context);
  // F1: the help contexts from the focused control out to its window. The first non-zero one
  // is requested through the help-request handler; without one nothing happens.
  void ContextHelp(std::span<const int> contexts);

 private:
  [[nodiscard]] bool HelpFileInstalled() const;
  // The topic in the viewer, or the question when there is no file to open.
  void RequestTopic(int context);
  void OfferOnlineHelp();

  ISystem& system_;
  IShell& shell_;
  const std::string& helpFile_;
};

}  // namespace wrenfold
