#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "ui/Confirm.h"
#include "win32/UniqueHandle.h"
#include "views/Window.h"

namespace wrenfold::win32 {

// "Confirmation": a question, a question-mark picture, "Don't Show this message again", Yes and
// No. No title-bar buttons; Esc answers No. Shown modally through our own message loop, so hook
// events and timers go on meanwhile, and a second question may come: it gets another dialog like
// this one (Another), which takes over as the modal one until it is answered.
class ConfirmDialog final : public Window, public IConfirmDialog {
 public:
  enum class Size { Small, Large };
  explicit ConfirmDialog(Size size) : size_(size) {}
  ~ConfirmDialog() override { Destroy(); }  // while the object is whole: its window procedure runs
  [[nodiscard]] bool Create(const wchar_t* className, HWND owner);

  void SetQuestion(const std::u16string& question) override;
  void SetDontShowAgain(bool checked) override;
  [[nodiscard]] bool DontShowAgain() const override;
  [[nodiscard]] DialogResult ShowModal() override;
  [[nodiscard]] bool IsOpen() const override { return open_; }
  [[nodiscard]] std::unique_ptr<IConfirmDialog> Another() override;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void MakeContents();
  void Layout();
  void FitBoxCaption(int boxLeft, int yesLeft);
  [[nodiscard]] int Scale(int pixels) const;

  Size size_;
  std::wstring className_;
  HWND owner_ = nullptr;
  HWND question_ = nullptr;
  HWND picture_ = nullptr;
  HWND box_ = nullptr;
  HWND yes_ = nullptr;
  HWND no_ = nullptr;
  HWND lastFocus_ = nullptr;  // where the keyboard was when the dialog was last left
  UniqueFont font_;
  UINT dpi_ = 96;
  bool open_ = false;
  bool answered_ = false;
  DialogResult result_ = DialogResult::No;
};

}  // namespace wrenfold::win32
