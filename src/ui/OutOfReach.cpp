#include "ui/OutOfReach.h"

#include "platform/Error.h"
#include "platform/Trace.h"
#include "settings/SettingsIndex.h"
#include "trayer/WindowHelpers.h"
#include "verinfo/VerInfo.h"

namespace wrenfold {

void OutOfReachNotice::Met(WindowId window) {
  const std::string exePath = ExePathOfWindow(desktop_, window);
  Trace([&] { return "out of reach window=" + std::to_string(window.value) + " runs above us exe=" + exePath; });
  if (!told_.insert(text_.AnsiLowerCase(exePath)).second) return;
  std::u16string text(kOutOfReachText);
  text.replace(text.find(u"%s"), 2, ClipUtf16(NameOf(exePath), kOutOfReachNameRoom));
  tray_.TellOnce(std::u16string(kOutOfReachTitle), std::move(text));
}

std::u16string OutOfReachNotice::NameOf(const std::string& exePath) const {
  if (exePath.empty()) return u"A program";
  if (versions_) {
    try {
      auto description = GetFileDescription(*versions_, text_, text_.AnsiToWide(exePath));
      if (!IsBlankTitle(description)) return description;
    } catch (const Error&) {
      // No readable version information: the file name says it.
    }
  }
  return text_.AnsiToWide(FileNamePart(exePath));
}

}  // namespace wrenfold
