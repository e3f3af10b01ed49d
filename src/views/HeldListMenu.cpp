#include "views/HeldListMenu.h"

#include <string>
#include <utility>

#include "platform/Trace.h"
#include "win32/MenuCaption.h"
#include "win32/MenuPicture.h"
#include "win32/MessageLoop.h"
#include "win32/Win32Text.h"

namespace wrenfold::win32 {
namespace {

void AppendEntry(HMENU menu, UINT id, const std::wstring& caption, bool picture, bool enabled) {
  auto text = caption;
  MENUITEMINFOW item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_STATE | (picture ? MIIM_BITMAP : 0);
  item.fType = MFT_STRING;
  item.fState = enabled ? MFS_ENABLED : MFS_DISABLED;
  item.wID = id;
  item.dwTypeData = text.data();
  item.hbmpItem = picture ? HBMMENU_CALLBACK : nullptr;
  ::InsertMenuItemW(menu, static_cast<UINT>(::GetMenuItemCount(menu)), TRUE, &item);
}

}  // namespace

HeldListChoice HeldListMenu::Track(HWND owner, const std::vector<HeldListEntry>& entries) {
  UniqueMenu menu(::CreatePopupMenu());
  if (!menu) return {};
  pictures_.clear();
  std::string traced;
  if (entries.empty()) {
    AppendEntry(menu.Get(), kRestoreAllId, WideOf(kNothingHeld), false, false);
    traced = Narrow(WideOf(kNothingHeld)) + "[off]";
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    pictures_.push_back(icons_ ? icons_(entries[i].exePath) : nullptr);
    AppendEntry(menu.Get(), kFirstEntryId + static_cast<UINT>(i), ToMenuCaption(entries[i].title), true, true);
    traced += (traced.empty() ? "" : "|") + Narrow(WideOf(entries[i].title));
  }
  if (!entries.empty()) {
    ::AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
    AppendEntry(menu.Get(), kRestoreAllId, WideOf(kHeldListRestoreAll), false, true);
    traced += "|-|" + Narrow(WideOf(kHeldListRestoreAll));
  }

  // The menu takes keys and closes on a click elsewhere only with its owner in front.
  const HWND before = ::GetForegroundWindow();
  ::SetForegroundWindow(owner);
  ProcessWaitingMessages();
  // A Down waiting as the menu opens selects its first entry: Enter alone then chooses it.
  ::PostMessageW(owner, WM_KEYDOWN, VK_DOWN, 0);
  POINT at{};
  ::GetCursorPos(&at);
  Trace([&] { return "held list " + traced; });
  const auto command = static_cast<UINT>(::TrackPopupMenuEx(
      menu.Get(), TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, owner, nullptr));
  menu.Reset();
  pictures_.clear();
  ::PostMessageW(owner, WM_NULL, 0, 0);
  Trace([&] { return "held list closed command=" + std::to_string(command); });

  if (command == kRestoreAllId && !entries.empty()) return {HeldListChoice::Kind::RestoreAll, 0};
  if (command >= kFirstEntryId && command - kFirstEntryId < entries.size()) {
    return {HeldListChoice::Kind::Entry, command - kFirstEntryId};
  }
  // Nothing chosen (Esc, a click elsewhere): the user goes on where they were.
  if (before && before != owner && ::IsWindow(before) && ::GetForegroundWindow() == owner) ::SetForegroundWindow(before);
  return {};
}

bool HeldListMenu::HandleMenuPictureMessage(UINT message, LPARAM lParam) const {
  const auto ours = [this](UINT id) { return id >= kFirstEntryId && id - kFirstEntryId < pictures_.size(); };
  if (message == WM_MEASUREITEM) {
    auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (item.CtlType != ODT_MENU || !ours(item.itemID)) return false;
    SizeMenuPicture(item);
    return true;
  }
  if (message == WM_DRAWITEM) {
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item.CtlType != ODT_MENU || !ours(item.itemID)) return false;
    // As the tray menu's entries are.
    const auto& icon = pictures_[item.itemID - kFirstEntryId];
    PaintMenuPicture(item, icon ? icon->Get() : nullptr);
    return true;
  }
  return false;
}

}  // namespace wrenfold::win32
