#pragma once

#include "platform/Desktop.h"
#include "settings/TraySettings.h"

namespace wrenfold {

// Told of every window before it is hidden and after it is given back, so that windows still
// held when the program dies can be shown again at the next start.
class IHoldJournal {
 public:
  virtual ~IHoldJournal() = default;
  virtual void Holding(WindowId window, WindowId owner, TrayingDestination destination) = 0;
  virtual void Released(WindowId window) = 0;
};

}  // namespace wrenfold
