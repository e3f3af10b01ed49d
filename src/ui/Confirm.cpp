#include "ui/Confirm.h"

#include "platform/Error.h"

namespace wrenfold {

bool AskDontShowAgain(IConfirmDialog& dialog, std::u16string_view question, bool& flag) {
  if (flag) return true;
  std::unique_ptr<IConfirmDialog> own;
  IConfirmDialog* asking = &dialog;
  if (dialog.IsOpen()) {
    own = dialog.Another();
    if (!own) throw Error("Unable to show the question");
    asking = own.get();
  }
  asking->SetQuestion(std::u16string(question));
  asking->SetDontShowAgain(false);
  if (asking->ShowModal() == DialogResult::No) return false;
  flag = asking->DontShowAgain();
  return true;
}

}  // namespace wrenfold
