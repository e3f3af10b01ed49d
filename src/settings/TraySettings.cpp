#include "settings/TraySettings.h"

#include <algorithm>

namespace wrenfold {

std::unique_ptr<AppSettings> AppSettings::Clone() const { return std::make_unique<AppSettings>(*this); }

bool AppSettings::SameAs(const AppSettings& other) const {
  return AppName == other.AppName && AppDescription == other.AppDescription && UseWrenfold == other.UseWrenfold &&
         RClickMinDest == other.RClickMinDest && ShowInAltTab == other.ShowInAltTab &&
         ReplMinWithTray == other.ReplMinWithTray && HideByRC == other.HideByRC &&
         ShowOnFocusSteal == other.ShowOnFocusSteal && CloseToTray == other.CloseToTray &&
         PutAwayOnOpen == other.PutAwayOnOpen &&
         WindowTitle == other.WindowTitle && WindowClass == other.WindowClass;
}

AppSettings& AppSettingsList::Add(std::string_view appName) {
  auto record = std::make_unique<AppSettings>();
  record->AppName = appName;
  items_.push_back(std::move(record));
  return *items_.back();
}

void AppSettingsList::Delete(std::size_t index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index)); }

void AppSettingsList::Clear() { items_.clear(); }

bool operator==(const AppSettingsList& first, const AppSettingsList& second) {
  return std::equal(first.items_.begin(), first.items_.end(), second.items_.begin(), second.items_.end(),
                    [](const auto& a, const auto& b) { return *a == *b; });
}

AppSettingsList AppSettingsList::Clone() const {
  AppSettingsList copy;
  copy.items_.reserve(items_.size());
  for (const auto& item : items_) copy.items_.push_back(item->Clone());
  return copy;
}

}  // namespace wrenfold
