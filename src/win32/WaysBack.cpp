#include "win32/WaysBack.h"

#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/Trace.h"
#include "win32/MenuCaption.h"
#include "win32/MenuPicture.h"
#include "win32/UniqueHandle.h"
#include "win32/Win32Text.h"

namespace wrenfold::win32 {
namespace {


// The icon the shell shows for the file.
UniqueIcon AssociatedIcon(const std::string& exePath) {
  // The call may write back the path it took the icon from: give it room for a full path.
  std::vector<char> path(std::max<std::size_t>(exePath.size(), MAX_PATH) + 1, '\0');
  std::copy(exePath.begin(), exePath.end(), path.begin());
  WORD index = 0;
  return UniqueIcon(::ExtractAssociatedIconA(::GetModuleHandleW(nullptr), path.data(), &index));
}

// The lowest id from `first` on that no live icon or entry has; 0 when all up to `last` are taken.
template <typename Map>
UINT LowestFreeId(const Map& taken, UINT first, UINT last) {
  UINT id = first;
  for (auto it = taken.lower_bound(first); it != taken.end() && it->first == id; ++it) {
    if (id == last) return 0;
    ++id;
  }
  return id;
}


}  // namespace

class Win32WaysBack::Icon final : public ITrayIconPort {
 public:
  Icon(const std::shared_ptr<Registry>& registry, std::shared_ptr<SharedNotificationArea> area,
       const IconAddress& identity, std::shared_ptr<const UniqueIcon> icon, TrayIconEvents events)
      : registry_(registry), icon_(std::move(icon)), tray_(std::move(area), identity), events_(std::move(events)) {}
  Icon(const Icon&) = delete;
  Icon& operator=(const Icon&) = delete;
  ~Icon() override {
    if (const auto registry = registry_.lock()) registry->icons.erase(tray_.Number());
  }

  [[nodiscard]] bool Add(const std::u16string& tooltip) { return tray_.Show(Look(tooltip)); }
  void SetTooltip(const std::u16string& text) override {
    // A refused update leaves the old tooltip; the icon itself still brings the window back.
    (void)tray_.Show(Look(text));
  }
  void AddAgain() override { tray_.Restore(); }
  void RetryIfRefused() override { tray_.RetryIfRefused(); }
  [[nodiscard]] const TrayIconEvents& Events() const { return events_; }

 private:
  [[nodiscard]] IconLook Look(const std::u16string& tooltip) const {
    return {reinterpret_cast<std::uintptr_t>(icon_->Get()), tooltip};
  }

  std::weak_ptr<Registry> registry_;
  std::shared_ptr<const UniqueIcon> icon_;  // shared by the windows of one executable
  NotificationIcon tray_;  // after icon_: the shell lets go of the icon before it is destroyed
  TrayIconEvents events_;
};

class Win32WaysBack::Entry final : public IMenuEntryPort {
 public:
  Entry(const std::shared_ptr<Registry>& registry, HMENU menu, UINT id, std::shared_ptr<const UniqueIcon> icon,
        std::function<void()> click)
      : registry_(registry), menu_(menu), id_(id), icon_(std::move(icon)), click_(std::move(click)) {}
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  ~Entry() override {
    if (const auto registry = registry_.lock()) registry->entries.erase(id_);
    // Entries come and go at the top, so the item is looked for by its id each time.
    for (int position = ::GetMenuItemCount(menu_) - 1; position >= 0; --position) {
      if (::GetMenuItemID(menu_, position) == id_) {
        ::DeleteMenu(menu_, static_cast<UINT>(position), MF_BYPOSITION);
        break;
      }
    }
  }

  [[nodiscard]] bool Insert(const std::u16string& caption) {
    auto text = ToMenuCaption(caption);
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_BITMAP;
    item.fType = MFT_STRING;
    item.wID = id_;
    item.dwTypeData = text.data();
    // Drawn by us when the menu shows (DrawMenuPicture): a bitmap would be copied onto the menu
    // whole, with whatever it was filled with around the icon, and inverted when highlighted.
    item.hbmpItem = HBMMENU_CALLBACK;
    return ::InsertMenuItemW(menu_, 0, TRUE, &item) != FALSE;
  }
  void SetCaption(const std::u16string& text) override {
    auto caption = ToMenuCaption(text);
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING;
    item.dwTypeData = caption.data();
    ::SetMenuItemInfoW(menu_, id_, FALSE, &item);
  }
  [[nodiscard]] const std::function<void()>& Click() const { return click_; }
  [[nodiscard]] HICON Picture() const { return icon_->Get(); }

 private:
  std::weak_ptr<Registry> registry_;
  HMENU menu_;
  UINT id_;
  std::shared_ptr<const UniqueIcon> icon_;  // shared by the windows of one executable
  std::function<void()> click_;
};

Win32WaysBack::Win32WaysBack(HWND owner, UINT callbackMessage, HMENU menu,
                             Win32NotificationArea::NotifyFunction notify)
    : menu_(menu),
      area_(std::make_shared<SharedNotificationArea>(
          std::make_unique<Win32NotificationArea>(owner, callbackMessage, notify))),
      registry_(std::make_shared<Registry>()) {}

Win32WaysBack::~Win32WaysBack() = default;

std::unique_ptr<ITrayIconPort> Win32WaysBack::AddTrayIcon(const IconAddress& identity, const std::string& exePath,
                                                          const std::u16string& tooltip, TrayIconEvents events) {
  const UINT id = identity.number;
  if (registry_->icons.contains(id)) return nullptr;
  const auto start = std::chrono::steady_clock::now();
  auto picture = IconOf(exePath);
  const auto extracted = std::chrono::steady_clock::now();
  auto icon = std::make_unique<Icon>(registry_, area_, identity, std::move(picture), std::move(events));
  const bool added = icon->Add(tooltip);
  if (TimingEnabled()) {
    const auto us = [](auto from, auto to) {
      return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count());
    };
    Trace("timing tray-icon icon=" + us(start, extracted) + " us=" + us(extracted, std::chrono::steady_clock::now()));
  }
  if (!added) return nullptr;
  registry_->icons[id] = icon.get();
  return icon;
}

std::unique_ptr<IMenuEntryPort> Win32WaysBack::AddMenuEntry(const std::string& exePath, const std::u16string& caption,
                                                            std::function<void()> click) {
  const UINT id = LowestFreeId(registry_->entries, kFirstCommandId, kLastCommandId);
  if (id == 0) return nullptr;
  auto entry = std::make_unique<Entry>(registry_, menu_, id, IconOf(exePath), std::move(click));
  if (!entry->Insert(caption)) return nullptr;
  registry_->entries[id] = entry.get();
  return entry;
}

std::shared_ptr<const UniqueIcon> Win32WaysBack::IconOf(const std::string& exePath) {
  std::erase_if(icons_, [](const auto& cached) { return cached.second.expired(); });
  if (auto shared = icons_[exePath].lock()) return shared;
  auto made = std::make_shared<const UniqueIcon>(AssociatedIcon(exePath));
  icons_[exePath] = made;
  return made;
}

bool Win32WaysBack::HandleTrayCallback(WPARAM iconId, LPARAM mouseMessage) {
  const auto found = registry_->icons.find(static_cast<UINT>(iconId));
  if (found == registry_->icons.end()) return false;
  // The handler may destroy the icon, and its events with it: call copies.
  const TrayIconEvents& events = found->second->Events();
  const auto click = [&](MouseButton button) {
    if (auto handler = events.click) handler(button);
  };
  switch (static_cast<UINT>(mouseMessage)) {
    case WM_LBUTTONUP: click(MouseButton::Left); break;
    case WM_RBUTTONUP: click(MouseButton::Right); break;
    case WM_MBUTTONUP: click(MouseButton::Middle); break;
    case WM_MOUSEMOVE:
      if (auto handler = events.mouseMove) handler();
      break;
    default: break;
  }
  return true;
}

bool Win32WaysBack::HandleMenuPictureMessage(UINT message, LPARAM lParam) const {
  // Told apart by the structure, not by wParam: Wine puts the item's id there for WM_MEASUREITEM.
  if (message == WM_MEASUREITEM) return MeasureMenuPicture(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
  if (message == WM_DRAWITEM) return DrawMenuPicture(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
  return false;
}

bool Win32WaysBack::MeasureMenuPicture(MEASUREITEMSTRUCT& item) const {
  if (item.CtlType != ODT_MENU || !registry_->entries.contains(item.itemID)) return false;
  SizeMenuPicture(item);
  return true;
}

bool Win32WaysBack::DrawMenuPicture(const DRAWITEMSTRUCT& item) const {
  if (item.CtlType != ODT_MENU) return false;
  const auto found = registry_->entries.find(item.itemID);
  if (found == registry_->entries.end()) return false;
  PaintMenuPicture(item, found->second->Picture());
  return true;
}

bool Win32WaysBack::HandleMenuCommand(UINT id) {
  const auto found = registry_->entries.find(id);
  if (found == registry_->entries.end()) return false;
  if (auto handler = found->second->Click()) handler();  // a copy: the handler may destroy the entry
  return true;
}

}  // namespace wrenfold::win32
