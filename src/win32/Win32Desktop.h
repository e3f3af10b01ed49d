#pragma once

#include <windows.h>

#include "platform/Desktop.h"

namespace wrenfold::win32 {

[[nodiscard]] inline HWND ToHwnd(WindowId window) { return reinterpret_cast<HWND>(window.value); }
[[nodiscard]] inline WindowId ToWindowId(HWND window) { return WindowId{reinterpret_cast<std::uintptr_t>(window)}; }

// The desktop as the Windows API shows it. Nothing here waits on another program's window:
// titles come from the window manager's copy, placements and monitors are read, requests are
// posted, receipts come back as messages to our thread.
class Win32Desktop final : public IDesktop {
 public:
  [[nodiscard]] bool IsWindow(WindowId window) const override;
  [[nodiscard]] bool IsVisible(WindowId window) const override;
  [[nodiscard]] Presence PresenceOf(WindowId window) const override;
  [[nodiscard]] bool IsIconic(WindowId window) const override;
  [[nodiscard]] std::uint32_t Style(WindowId window) const override;
  [[nodiscard]] std::uint32_t ExStyle(WindowId window) const override;
  [[nodiscard]] WindowId OwnerOf(WindowId window) const override;
  [[nodiscard]] WindowId DesktopWindow() const override;
  [[nodiscard]] std::u16string Title(WindowId window) const override;
  [[nodiscard]] std::string ExePathOf(WindowId window) const override;
  [[nodiscard]] Rect WindowRect(WindowId window) const override;
  [[nodiscard]] std::optional<WindowPlacement> PlacementOf(WindowId window) const override;
  [[nodiscard]] std::optional<MonitorArea> MonitorOf(const Rect& rect, OffScreen offScreen) const override;
  [[nodiscard]] WindowId FindTopLevel(std::string_view className) const override;
  [[nodiscard]] WindowId FindChild(WindowId parent, std::string_view className) const override;
  [[nodiscard]] std::vector<WindowId> TopLevelWindows() const override;
  [[nodiscard]] std::string ClassName(WindowId window) const override;
  [[nodiscard]] std::uint32_t ProcessIdOf(WindowId window) const override;
  [[nodiscard]] std::optional<std::uint64_t> ProcessCreationTime(std::uint32_t processId) const override;
  [[nodiscard]] std::uint32_t CurrentProcessId() const override;
  [[nodiscard]] bool RunsAboveUs(WindowId window) const override;

  void Show(WindowId window, ShowCommand command) override;
  [[nodiscard]] std::unique_ptr<IReceipt> RequestReceipt(WindowId window) override;
  void MoveTo(WindowId window, const Rect& rect) override;
  void PostSysCommand(WindowId window, unsigned command) override;
  void SetForeground(WindowId window) override;
  [[nodiscard]] WindowId Foreground() const override;
  [[nodiscard]] bool IsCloaked(WindowId window) const override;
  void AnimateCaption(WindowId window, const Rect& from, const Rect& to) override;
};

}  // namespace wrenfold::win32
