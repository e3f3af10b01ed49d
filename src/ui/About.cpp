#include "ui/About.h"

#include "platform/Trace.h"

namespace wrenfold {

AboutBox::AboutBox(ITextServices& text, IShell& shell, IAboutView& view) : text_(text), shell_(shell), view_(view) {}

std::u16string AboutBox::Caption() const { return text_.AnsiToWide("Wrenfold v." + VersionString + " (EN)"); }

void AboutBox::BecameVisible() { view_.SetCaption(Caption()); }

void AboutBox::CloseRequested() { view_.SetModalResult(ModalResult::Cancel); }

void AboutBox::ArtworkClick() { view_.SetModalResult(ModalResult::Cancel); }

void AboutBox::LogoClick() {
  Trace("about maker site");
  shell_.Open(std::string(kMakerWebSite), "");
  view_.SetModalResult(ModalResult::Cancel);
}

}  // namespace wrenfold
