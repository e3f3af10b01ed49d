#include "settings/SettingsIndex.h"

#include <algorithm>

#include "settings/Wildcard.h"

namespace wrenfold {

std::string_view FileNamePart(std::string_view path) {
  const auto cut = path.find_last_of("\\:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

void SettingsIndex::Rebuild(const AppSettingsList& list) {
  positions_.clear();
  for (std::size_t i = 0; i < list.Count(); ++i) Appended(i, list[i].AppName);
}

void SettingsIndex::Appended(std::size_t position, std::string_view appName) {
  positions_[text_->AnsiLowerCase(appName)].push_back(position);
}

void SettingsIndex::Renamed(std::size_t position, std::string_view oldName, std::string_view newName) {
  auto oldKey = text_->AnsiLowerCase(oldName);
  auto newKey = text_->AnsiLowerCase(newName);
  if (oldKey == newKey) return;
  if (auto found = positions_.find(oldKey); found != positions_.end()) {
    auto& list = found->second;
    list.erase(std::remove(list.begin(), list.end(), position), list.end());
    if (list.empty()) positions_.erase(found);
  }
  auto& list = positions_[std::move(newKey)];
  list.insert(std::lower_bound(list.begin(), list.end(), position), position);
}

void SettingsLookup::Take(AppSettings defaults, AppSettingsList special) {
  defaults_ = std::move(defaults);
  SetSpecial(std::move(special));
}

void SettingsLookup::SetSpecial(AppSettingsList special) {
  special_ = std::move(special);
  index_.Rebuild(special_);
  anyPutAwayOnOpen_ = false;
  for (std::size_t i = 0; i < special_.Count(); ++i) anyPutAwayOnOpen_ = anyPutAwayOnOpen_ || special_[i].PutAwayOnOpen;
}

bool SettingsLookup::Takes(const AppSettings& record, const WindowNames& names) const {
  const auto matches = [this](const std::u16string& pattern, const std::u16string& text) {
    return pattern.empty() || NameMatches(*text_, pattern, text);
  };
  return matches(record.WindowTitle, names.title) && matches(record.WindowClass, names.className);
}

const AppSettings* SettingsLookup::FindFor(std::string_view exePath,
                                             const std::function<WindowNames()>& names) const {
  const auto* record = Find(exePath);
  if (record == nullptr || !record->Narrowed()) return record;
  return Takes(*record, names()) ? record : nullptr;
}

const AppSettings& SettingsLookup::EffectiveFor(std::string_view exePath,
                                                  const std::function<WindowNames()>& names) const {
  const auto* found = FindFor(exePath, names);
  return found ? *found : defaults_;
}

const AppSettings* SettingsLookup::Find(std::string_view exePath) const {
  const auto position = index_.Find(exePath);
  return position ? &special_[*position] : nullptr;
}

std::optional<std::size_t> SettingsIndex::Find(std::string_view path) const {
  const auto found = positions_.find(text_->AnsiLowerCase(FileNamePart(path)));
  if (found == positions_.end()) return std::nullopt;
  return found->second.front();
}

}  // namespace wrenfold
