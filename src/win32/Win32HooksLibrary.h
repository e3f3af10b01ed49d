#pragma once

#include <windows.h>

#include "platform/HooksLibrary.h"
#include "win32/UniqueHandle.h"

namespace wrenfold::win32 {

class Win32HooksLibrary final : public IHooksLibrary {
 public:
  [[nodiscard]] bool Load(const std::string& path) override;
  [[nodiscard]] bool Loaded() const override { return static_cast<bool>(module_); }
  [[nodiscard]] bool HasRegisterHooks() const override { return register_ != nullptr; }
  [[nodiscard]] bool HasUnregisterHooks() const override { return unregister_ != nullptr; }
  [[nodiscard]] bool RegisterHooks() override;
  void UnregisterHooks() override;
  void Unload() override;

 private:
  using RegisterFn = unsigned char(__stdcall*)(HMODULE);
  using UnregisterFn = void(__stdcall*)();
  UniqueModule module_;
  RegisterFn register_ = nullptr;
  UnregisterFn unregister_ = nullptr;
};

}  // namespace wrenfold::win32
