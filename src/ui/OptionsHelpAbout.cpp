// The settings window's help, about and update commands.
#include "platform/Trace.h"
#include "ui/Options.h"

namespace wrenfold {

void TfrmOptions::Help1Click() { help_.ShowHelp(kMenuHelpContext); }

void TfrmOptions::bHelpClick() { help_.ShowHelp(helpContext_); }

bool TfrmOptions::FormHelp(HelpCommand command, int data, bool& CallHelp) {
  return help_.FormHelp(command, data, CallHelp);
}

void TfrmOptions::ContextHelp(std::vector<int> contexts) {
  contexts.push_back(helpContext_);
  help_.ContextHelp(contexts);
}

void TfrmOptions::About1Click() {
  view_.EnableMenuItem(MenuItemId::About1, false);
  // Enabled again however the showing ends.
  struct Enable {
    IOptionsView& view;
    ~Enable() { view.EnableMenuItem(MenuItemId::About1, true); }
  } enable{view_};
  Trace("about shown");
  view_.AboutWindow().ShowModal();
  Trace("about closed");
}

void TfrmOptions::Configureautomaticupdates1Click() { services_.shell.Open(state_.UpdaterPath, "/updatesetup"); }

void TfrmOptions::UpdateQuillmoorUtilities1Click() {
  services_.shell.Open(state_.UpdaterPath, "/update /byshortcut");
}

}  // namespace wrenfold
