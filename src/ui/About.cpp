#include "ui/About.h"

#include "platform/Trace.h"

namespace wrenfold {

TfAbout::TfAbout(ITextServices& text, IShell& shell, IAboutView& view) : text_(text), shell_(shell), view_(view) {}

std::u16string TfAbout::Caption() const { return text_.AnsiToWide("Wrenfold v." + VersionString + " (EN)"); }

void TfAbout::FormShow() { view_.SetCaption(Caption()); }

void TfAbout::FormClose() { view_.SetModalResult(ModalResult::Cancel); }

void TfAbout::ArtworkClick() { view_.SetModalResult(ModalResult::Cancel); }

void TfAbout::LogoClick() {
  Trace("about maker site");
  shell_.Open(std::string(kMakerWebSite), "");
  view_.SetModalResult(ModalResult::Cancel);
}

}  // namespace wrenfold
