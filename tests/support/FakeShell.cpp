#include "support/FakeShell.h"

namespace wrenfold::fake {

void FakeShell::Open(const std::string& file, const std::string& parameters) {
  log_.push_back("shell open " + file + (parameters.empty() ? "" : " " + parameters));
  opened.push_back({file, parameters});
}

void FakeShell::ShowHelpTopic(const std::string& helpFile, int context) {
  log_.push_back("help topic " + std::to_string(context));
  topics.push_back({helpFile, context});
}

bool FakeShell::AskError(const std::u16string& text) {
  log_.push_back("ask error");
  questions.push_back(text);
  return answerYes;
}

void FakeAboutView::ShowModal() {
  log_.push_back("about modal");
  ++showings;
  modalResult = ModalResult::None;
  if (onShow) onShow();
  if (whileShown) whileShown();
  if (modalResult == ModalResult::None) ++unended;
  log_.push_back("about modal end");
}

}  // namespace wrenfold::fake
