#include "support/FakePlatform.h"

#include "trayer/Trayer.h"

#include <utility>

namespace wrenfold::fake {

DriveKind FakeSystem::DriveKindOf(const std::string& folder) const {
  const auto found = drives.find(folder);
  return found == drives.end() ? DriveKind::Fixed : found->second;
}

std::string FakeSystem::EnvironmentVariable(const std::string& name) const {
  const auto found = environment.find(name);
  return found == environment.end() ? std::string() : found->second;
}

bool FakeSystem::ForceDirectories(const std::string& folder) {
  log_.push_back("create folder " + folder);
  if (folderCreationFails) return false;
  folders.insert(folder);
  return true;
}

std::optional<std::string> FakeSystem::ReadMachineText(const std::string& key, const std::string& name) const {
  ++registryReads;
  const auto found = machineTexts.find({key, name});
  if (found == machineTexts.end()) return std::nullopt;
  return found->second;
}

bool FakeSystem::FileExists(const std::string& path) const {
  return files_.files.count(path) > 0 || links.count(path) > 0;
}

bool FakeSystem::RemoveFile(const std::string& path) {
  log_.push_back("delete " + path);
  return files_.files.erase(path) + links.erase(path) > 0;
}

std::optional<std::string> FakeSystem::SpecialFolder(int csidl) const {
  const auto found = specialFolders.find(csidl);
  if (found == specialFolders.end()) return std::nullopt;
  return found->second;
}

bool FakeSystem::SaveShellLink(const std::string& linkPath, const std::string& target,
                               const std::string& workingFolder, const std::string& iconPath, int iconIndex) {
  log_.push_back("save link " + linkPath);
  links[linkPath] = {target, workingFolder, iconPath, iconIndex};
  return true;
}

std::optional<std::array<std::uint16_t, 4>> FakeSystem::FileVersion(const std::string& path) const {
  const auto found = versions.find(path);
  if (found == versions.end()) return std::nullopt;
  return found->second;
}

bool FakeHooksLibrary::Load(const std::string& path) {
  log_.push_back("load " + path);
  loaded = !loadFails;
  return loaded;
}

bool FakeHooksLibrary::RegisterHooks() {
  log_.push_back("RegisterHooks");
  ++registerCalls;
  return registerAnswer;
}

void FakeHooksLibrary::UnregisterHooks() {
  log_.push_back("UnregisterHooks");
  ++unregisterCalls;
}

void FakeHooksLibrary::Unload() {
  log_.push_back("unload");
  ++unloadCalls;
  loaded = false;
}

unsigned FakeUserInterface::RegisterMessage(std::string_view name) {
  const auto found = registered.find(name);
  if (found != registered.end()) return found->second;
  const unsigned number = 0xC000u + static_cast<unsigned>(registered.size());
  registered.emplace(std::string(name), number);
  return number;
}

void FakeUserInterface::BroadcastMessage(unsigned message) {
  log_.push_back("broadcast " + std::to_string(message));
  broadcasts.push_back(message);
}

void FakeUserInterface::ShowMessage(const std::string& text) {
  log_.push_back("message " + text);
  messages.push_back(text);
}

void FakeOptionsView::Hide() {
  log_.push_back("hide settings window");
  const bool was = std::exchange(visible, false);
  if (was && onHide) onHide();
}
void FakeOptionsView::ShowNormal() {
  log_.push_back("show settings window");
  if (visible) return;
  visible = true;
  ++showings;
  if (onShow) onShow();
}
bool FakeTrayHost::MenuItemEnabled(MenuItemId id) const {
  const auto found = enabled.find(id);
  return found == enabled.end() || found->second;
}
void FakeTrayHost::EnableMenuItem(MenuItemId id, bool on) {
  enabled[id] = on;
  enabledHistory[id].push_back(on);
}
unsigned FakeTrayHost::TrackMenu() {
  log_.push_back("menu");
  busyWhileOpen.push_back(busy && busy());
  return std::exchange(chosen, 0);
}
bool FakeTrayHost::ChooseEntry(unsigned command) {
  const unsigned first = static_cast<unsigned>(MenuItemId::SeparatorAboveUpdates);
  const unsigned last = static_cast<unsigned>(MenuItemId::Exit);
  if (command >= first && command <= last) return false;
  // Fake entries are chosen by their place from the top, counted from 1.
  if (command == 0 || command > waysBack_.entries.size()) return false;
  waysBack_.ChooseEntry(command - 1);
  return true;
}

DialogResult FakeConfirmDialog::ShowModal() {
  log_.push_back("confirm");
  ++showings;
  boxWhenShown.push_back(box);
  if (tickBox) box = true;
  open = true;
  if (const auto meanwhile = std::exchange(whileOpen, nullptr)) meanwhile();  // once
  open = false;
  return answer;
}

namespace {

// Lends a dialog that stays to be looked at; marks it gone when the borrower lets go.
class LentConfirmDialog final : public IConfirmDialog {
 public:
  explicit LentConfirmDialog(FakeConfirmDialog& dialog) : dialog_(dialog) {}
  ~LentConfirmDialog() override { dialog_.gone = true; }
  LentConfirmDialog(const LentConfirmDialog&) = delete;
  LentConfirmDialog& operator=(const LentConfirmDialog&) = delete;
  void SetQuestion(const std::u16string& text) override { dialog_.SetQuestion(text); }
  void SetDontShowAgain(bool checked) override { dialog_.SetDontShowAgain(checked); }
  [[nodiscard]] bool DontShowAgain() const override { return dialog_.DontShowAgain(); }
  [[nodiscard]] DialogResult ShowModal() override { return dialog_.ShowModal(); }
  [[nodiscard]] bool IsOpen() const override { return dialog_.IsOpen(); }
  [[nodiscard]] std::unique_ptr<IConfirmDialog> Another() override { return dialog_.Another(); }

 private:
  FakeConfirmDialog& dialog_;
};

}  // namespace

std::unique_ptr<IConfirmDialog> FakeConfirmDialog::Another() {
  log_.push_back("another confirm");
  if (anotherFails) return nullptr;
  auto& made = others.emplace_back(log_);
  if (prepareAnother) prepareAnother(made);
  return std::make_unique<LentConfirmDialog>(made);
}
void FakeTrayHost::ShowIcon(const std::u16string& text) {
  log_.push_back("tray icon");
  tooltip = text;
  trayIcon = !shellRefusesIcon;
}
void FakeTrayHost::RemoveIcon() {
  log_.push_back("remove tray icon");
  trayIcon = false;
}
void FakeTrayHost::ShowSplash() {
  log_.push_back("splash");
  splashShown = true;
}
void FakeTrayHost::EndMessageLoop() {
  log_.push_back("close main window");
  ++closeRequests;
}

}  // namespace wrenfold::fake
