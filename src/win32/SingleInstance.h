#pragma once

#include <windows.h>

#include <utility>

#include "win32/UniqueHandle.h"

namespace wrenfold::win32 {

// The named mutex that makes us the only instance in this logon session, held for the whole run.
class SingleInstance {
 public:
  SingleInstance();
  ~SingleInstance() { Release(); }
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  [[nodiscard]] bool First() const { return first_; }
  // Lets a new start in as soon as we are on our way out.
  void Release();

 private:
  UniqueKernelHandle mutex_;
  bool first_ = false;
};

// Whether a Wrenfold runs in this session, ready or still starting: its single-instance mutex is
// there. An elevated one's mutex may refuse us access; it is there all the same.
[[nodiscard]] bool InstanceRunning();

// Another instance runs: its program window comes forward.
void WakeRunningInstance();

}  // namespace wrenfold::win32
