#pragma once

#include <string>

namespace wrenfold {

// The shell and the help viewer, for help, the about window and the updater commands.
class IShell {
 public:
  virtual ~IShell() = default;

  // Opens a document, web page or program with the shell's "open" action, the application window
  // as parent, in a normal-sized window. The outcome is ignored: nothing here can report it.
  virtual void Open(const std::string& file, const std::string& parameters) = 0;
  // The system's HTML Help viewer at a topic of the help file; it runs in its own window.
  virtual void ShowHelpTopic(const std::string& helpFile, int context) = 0;
  // A modal question centred on the screen, captioned "Error" with the error icon: Yes (the
  // default) or No (also Esc). True for Yes.
  [[nodiscard]] virtual bool AskError(const std::u16string& text) = 0;
};

}  // namespace wrenfold
