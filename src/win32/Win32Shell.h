#pragma once

#include <windows.h>

#include <string>

#include "platform/Shell.h"

namespace wrenfold::win32 {

// The shell's "open", the HTML Help viewer and the help question, for the program's windows.
class Win32Shell final : public IShell {
 public:
  // The application window: parent of what the shell opens and of the question.
  void SetOwner(HWND owner) { owner_ = owner; }

  void Open(const std::string& file, const std::string& parameters) override;
  void ShowHelpTopic(const std::string& helpFile, int context) override;
  [[nodiscard]] bool AskError(const std::u16string& text) override;

 private:
  HWND owner_ = nullptr;
};

// Where the HTML Help viewer's library is loaded from: the system folder, by full path.
[[nodiscard]] std::wstring HelpViewerLibraryPath();

}  // namespace wrenfold::win32
