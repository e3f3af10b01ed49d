#pragma once

#include "platform/UserInterface.h"

namespace wrenfold::win32 {

class Win32UserInterface final : public IUserInterface {
 public:
  [[nodiscard]] unsigned RegisterMessage(std::string_view name) override;
  void BroadcastMessage(unsigned message) override;
  void ShowMessage(const std::string& text) override;
};

}  // namespace wrenfold::win32
