#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/HooksLibrary.h"
#include "platform/LogonTask.h"
#include "platform/System.h"
#include "platform/UserInterface.h"
#include "support/FakeFileSystem.h"
#include "support/FakeShell.h"
#include "support/FakeShortcuts.h"
#include "support/FakeSpecialSettings.h"
#include "support/FakeDesktop.h"
#include "ui/MainTray.h"
#include "ui/RulesWatch.h"
#include "ui/Splash.h"
#include "ui/Timers.h"
#include "ui/Options.h"

namespace wrenfold::fake {

// One log of calls shared by the fakes, to check the order of what the program does.
using CallLog = std::vector<std::string>;

class FakeSystem final : public ISystem {
 public:
  FakeSystem(FakeFileSystem& files, CallLog& log) : files_(files), log_(log) {}

  [[nodiscard]] std::string ExecutablePath() const override { return exePath; }
  [[nodiscard]] DriveKind DriveKindOf(const std::string& folder) const override;
  [[nodiscard]] std::string EnvironmentVariable(const std::string& name) const override;
  [[nodiscard]] bool ForceDirectories(const std::string& folder) override;
  [[nodiscard]] std::optional<std::string> ReadMachineText(const std::string& key, const std::string& name) const override;
  [[nodiscard]] bool FileExists(const std::string& path) const override;
  [[nodiscard]] bool RemoveFile(const std::string& path) override;
  [[nodiscard]] std::optional<std::string> SpecialFolder(int csidl) const override;
  [[nodiscard]] bool SaveShellLink(const std::string& linkPath, const std::string& target,
                                   const std::string& workingFolder, const std::string& iconPath,
                                   int iconIndex) override;
  [[nodiscard]] std::optional<std::array<std::uint16_t, 4>> FileVersion(const std::string& path) const override;

  std::string exePath = "C:\\Program Files\\Wrenfold\\wrenfold.exe";
  std::map<std::string, DriveKind> drives;             // by folder; Fixed when not listed
  std::map<std::string, std::string> environment;
  std::set<std::string> folders;                       // folders that exist
  bool folderCreationFails = false;
  std::map<std::pair<std::string, std::string>, std::string> machineTexts;
  std::map<int, std::string> specialFolders;
  std::map<std::string, std::array<std::uint16_t, 4>> versions;
  struct Link {
    std::string target, workingFolder, iconPath;
    int iconIndex;
  };
  std::map<std::string, Link> links;                   // saved shortcuts by path
  mutable int registryReads = 0;

 private:
  FakeFileSystem& files_;
  CallLog& log_;
};

// The task scheduler's logon task, and the consent prompt in front of it: `answer` is what the
// next step comes to (a refused prompt or a failure changes nothing).
class FakeLogonTask final : public ILogonTask {
 public:
  explicit FakeLogonTask(CallLog& log) : log_(log) {}

  [[nodiscard]] bool Exists() const override { return exists; }
  [[nodiscard]] ElevatedStep Register(const std::string& exePath) override {
    log_.push_back("task register " + exePath);
    if (whileAsking) whileAsking();
    if (answer == ElevatedStep::Done) {
      exists = true;
      target = exePath;
    }
    return answer;
  }
  [[nodiscard]] ElevatedStep Remove() override {
    log_.push_back("task remove");
    if (answer == ElevatedStep::Done) exists = false;
    return answer;
  }

  bool exists = false;
  std::string target;
  ElevatedStep answer = ElevatedStep::Done;
  // What the program handles while the consent prompt is up (the window's own buttons, say).
  std::function<void()> whileAsking;

 private:
  CallLog& log_;
};

class FakeHooksLibrary final : public IHooksLibrary {
 public:
  explicit FakeHooksLibrary(CallLog& log) : log_(log) {}

  [[nodiscard]] bool Load(const std::string& path) override;
  [[nodiscard]] bool Loaded() const override { return loaded; }
  [[nodiscard]] bool HasRegisterHooks() const override { return loaded && hasRegister; }
  [[nodiscard]] bool HasUnregisterHooks() const override { return loaded && hasUnregister; }
  [[nodiscard]] bool RegisterHooks() override;
  void UnregisterHooks() override;
  void Unload() override;

  bool loadFails = false;
  bool hasRegister = true;
  bool hasUnregister = true;
  bool registerAnswer = true;
  bool loaded = false;
  int registerCalls = 0;
  int unregisterCalls = 0;
  int unloadCalls = 0;

 private:
  CallLog& log_;
};

class FakeUserInterface final : public IUserInterface {
 public:
  explicit FakeUserInterface(CallLog& log) : log_(log) {}

  [[nodiscard]] unsigned RegisterMessage(std::string_view name) override;
  void BroadcastMessage(unsigned message) override;
  void ShowMessage(const std::string& text) override;

  std::map<std::string, unsigned, std::less<>> registered;
  std::vector<unsigned> broadcasts;
  std::vector<std::string> messages;

 private:
  CallLog& log_;
};

// A confirmation that answers as told and remembers what it was shown.
class FakeConfirmDialog final : public IConfirmDialog {
 public:
  explicit FakeConfirmDialog(CallLog& log) : log_(log) {}
  void SetQuestion(const std::u16string& text) override { question = text; }
  void SetDontShowAgain(bool checked) override { box = checked; }
  [[nodiscard]] bool DontShowAgain() const override { return box; }
  [[nodiscard]] DialogResult ShowModal() override;
  [[nodiscard]] bool IsOpen() const override { return open; }
  // One of `others`, lent to the caller; it counts as gone once the caller lets go.
  [[nodiscard]] std::unique_ptr<IConfirmDialog> Another() override;

  std::u16string question;
  bool box = false;
  int showings = 0;
  DialogResult answer = DialogResult::Yes;
  bool tickBox = false;           // the user ticks the box before answering
  std::vector<bool> boxWhenShown;  // the box's state as each showing began
  bool open = false;
  // What the program handles while the question waits for its answer (after the box is ticked):
  // a tray menu command, say.
  std::function<void()> whileOpen;
  // The dialogs made by Another(), in order; each set up by `prepareAnother` as it is made.
  std::deque<FakeConfirmDialog> others;
  std::function<void(FakeConfirmDialog&)> prepareAnother;
  bool anotherFails = false;
  bool gone = false;

 private:
  CallLog& log_;
};

// The settings window in memory. Its controls start as a new window's; a test plays the user by
// setting them directly (and calling the handler the user's action would run).
class FakeOptionsView final : public IOptionsView {
 public:
  explicit FakeOptionsView(CallLog& log) : log_(log) {}

  void SetCaption(const std::u16string& text) override { caption = text; }
  void SetStatusText(const std::u16string& text) override { statusText = text; }
  void SelectPage(int index) override { page = index; }
  [[nodiscard]] int ActivePage() const override { return page; }
  void SetChecked(OptionsCheckBox box, bool checked) override { checks[box] = checked; }
  [[nodiscard]] bool Checked(OptionsCheckBox box) const override { return checks.at(box); }
  void SetEnabled(OptionsCheckBox box, bool on) override { enabled[box] = on; }
  void SetTrayingDestination(int itemIndex) override { trayingDestination = itemIndex; }
  [[nodiscard]] int TrayingDestination() const override { return trayingDestination; }
  [[nodiscard]] bool IsVisible() const override { return visible; }
  void Hide() override;
  void ShowNormal() override;
  [[nodiscard]] ISpecialSettingsList& SpecialSettingsList() override { return specialList; }
  [[nodiscard]] ISpecialSettingsView& SpecialSettingsDialog() override { return specialDialog; }
  [[nodiscard]] IShortcutsPageView& ShortcutsPage() override { return shortcutsPage; }

  std::u16string caption;
  std::u16string statusText;
  std::map<OptionsCheckBox, bool> checks = {
      {OptionsCheckBox::ReplMinWithTray, false}, {OptionsCheckBox::HideByRC, true},
      {OptionsCheckBox::ShowOnFocusSteal, true}, {OptionsCheckBox::SkipAnimation, false},
      {OptionsCheckBox::StartAtLogon, true},     {OptionsCheckBox::CloseToTray, false},
      {OptionsCheckBox::StartElevated, false}};
  std::map<OptionsCheckBox, bool> enabled;  // as set; a box never set is enabled
  int trayingDestination = -1;
  // Runs as the window becomes visible, as the real window's show does.
  std::function<void()> onShow;
  int showings = 0;
  bool visible = false;
  int page = -1;
  FakeSpecialSettingsList specialList;
  FakeSpecialSettingsDialog specialDialog;
  FakeShortcutsPageView shortcutsPage;
  // Runs as the window is hidden (BecameHidden).
  std::function<void()> onHide;

 private:
  CallLog& log_;
};

// The main icon, its menu, the timers and the splash in memory; the held windows' ways back are
// the given fake's.
class FakeTrayHost final : public ITrayHost, public ITimers, public ISplashView, public IOpeningsSource {
 public:
  FakeTrayHost(CallLog& log, FakeWaysBack& waysBack) : waysBack_(waysBack), log_(log) { shortcuts.log = &log; }

  void ShowIcon(const std::u16string& text) override;
  [[nodiscard]] bool IconShown() const override { return trayIcon; }
  void RemoveIcon() override;
  [[nodiscard]] IWaysBack& WaysBack() override { return waysBack_; }
  [[nodiscard]] IShortcutHost& Shortcuts() override { return shortcuts; }
  void RemoveMenuItem(MenuItemId id) override { removedItems.insert(id); }
  void EnableMenuItem(MenuItemId id, bool enabled) override;
  [[nodiscard]] bool MenuItemEnabled(MenuItemId id) const override;
  void PrepareMenu() override { log_.push_back("prepare menu"); }
  // The command the user picks, if any, as the menu is shown.
  [[nodiscard]] unsigned TrackMenu() override;
  bool ChooseEntry(unsigned command) override;
  void BringLastActivePopupForward() override { log_.push_back("popup forward"); }
  void SetTimerEnabled(TimerId timer, bool enabled) override { timers[timer] = enabled; }
  void WatchOpenings(bool on) override { watchingOpenings = on; }
  void ShowSplash() override;
  void DestroySplash() override { ++splashDestroyed; }
  void EndMessageLoop() override;

  std::u16string tooltip;
  bool trayIcon = false;
  bool shellRefusesIcon = false;
  std::set<MenuItemId> removedItems;
  std::map<MenuItemId, bool> enabled;           // items never touched are absent
  std::map<MenuItemId, std::vector<bool>> enabledHistory;
  std::map<TimerId, bool> timers;
  bool watchingOpenings = false;
  bool splashShown = false;
  int splashDestroyed = 0;
  int closeRequests = 0;
  // What TrackMenu gives, and whether the held windows' list was busy (as `busy` tells) while the
  // menu was open.
  unsigned chosen = 0;
  std::function<bool()> busy;
  std::vector<bool> busyWhileOpen;
  FakeShortcutHost shortcuts;

 private:
  FakeWaysBack& waysBack_;
  CallLog& log_;
};

}  // namespace wrenfold::fake
