#pragma once

#include <string>
#include <string_view>

#include "platform/Shell.h"
#include "platform/Text.h"

namespace wrenfold {

inline constexpr std::string_view kMakerWebSite = "https://www.pellbrook.com/";
inline constexpr std::u16string_view kMakerLogoHint = u"Visit our website";

// The client area of the about and splash windows at 96 DPI, and where the maker's logo lies.
inline constexpr int kArtworkWidth = 400;
inline constexpr int kArtworkHeight = 250;
inline constexpr int kMakerLogoLeft = 280;
inline constexpr int kMakerLogoTop = 204;
inline constexpr int kMakerLogoWidth = 115;
inline constexpr int kMakerLogoHeight = 41;

enum class ModalResult { None, Cancel };

// What the about window's logic asks of its window.
class IAboutView {
 public:
  virtual ~IAboutView() = default;

  virtual void SetCaption(const std::u16string& caption) = 0;
  // Shows the window modally and returns once it has a modal result; BecameVisible runs as it shows,
  // CloseRequested when it is closed from its frame.
  virtual void ShowModal() = 0;
  // Any result but None ends the modal showing.
  virtual void SetModalResult(ModalResult result) = 0;
};

// The about window: the product's artwork and the version in the title bar. A click on the
// artwork closes it; a click on the maker's logo opens the maker's site and closes it.
class AboutBox {
 public:
  AboutBox(ITextServices& text, IShell& shell, IAboutView& view);

  // The program's version, handed over once at start-up.
  void SetVersionString(std::string versionString) { VersionString = std::move(versionString); }
  [[nodiscard]] std::u16string Caption() const;
  // Shows the window modally until it is closed.
  void ShowModal() { view_.ShowModal(); }

  void BecameVisible();
  void CloseRequested();
  void ArtworkClick();  // the artwork
  void LogoClick();     // the maker's logo

 private:
  ITextServices& text_;
  IShell& shell_;
  IAboutView& view_;
  std::string VersionString;
};

}  // namespace wrenfold
