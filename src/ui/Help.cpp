#include "ui/Help.h"

#include <algorithm>

#include "platform/Trace.h"

namespace wrenfold {

int FirstHelpContext(std::span<const int> contexts) {
  const auto found = std::find_if(contexts.begin(), contexts.end(), [](int context) { return context != 0; });
  return found == contexts.end() ? 0 : *found;
}

HelpViewer::HelpViewer(ISystem& system, IShell& shell, const std::string& helpFile)
    : system_(system), shell_(shell), helpFile_(helpFile) {}

bool HelpViewer::HelpFileInstalled() const { return !helpFile_.empty() && system_.FileExists(helpFile_); }

void HelpViewer::ShowHelp(int context) {
  Trace([&] { return "help " + std::to_string(context); });
  if (HelpFileInstalled()) {
    RequestTopic(context);
  } else {
    OfferOnlineHelp();
  }
}

void HelpViewer::ContextHelp(std::span<const int> contexts) {
  const int context = FirstHelpContext(contexts);
  Trace([&] { return "context help " + std::to_string(context); });
  if (context != 0) RequestTopic(context);
}

void HelpViewer::RequestTopic(int context) {
  if (HelpFileInstalled()) {
    shell_.ShowHelpTopic(helpFile_, context);
  } else {
    OfferOnlineHelp();
  }
}

void HelpViewer::OfferOnlineHelp() {
  Trace("help question");
  const bool yes = shell_.AskError(std::u16string(kHelpNotInstalledQuestion));
  Trace(yes ? "help question yes" : "help question no");
  if (yes) shell_.Open(std::string(kOnlineHelpPage), "");
}

}  // namespace wrenfold
