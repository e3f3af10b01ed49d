#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "support/FakeDesktop.h"
#include "support/FakePlatform.h"
#include "support/FakeText.h"
#include "support/VersionBlockBuilder.h"
#include "app/Program.h"

namespace wrenfold::fake {

// The program and its settings window over fakes of everything they drive.
struct OptionsRig {
  OptionsRig() {
    system.environment = {{"HOMEDRIVE", "C:"}, {"HOMEPATH", "\\Users\\ann"}, {"ALLUSERSPROFILE", "C:\\All"}};
    system.specialFolders[7] = "C:\\Users\\ann\\Startup";
    files.files[kProgramFolder + "wfnhooks.dll"] = "library";
    // The fakes tell what the program was doing when they were asked.
    desktop.busy = [this] { return trayer.Busy(); };
    trayHost.busy = desktop.busy;
    trayHost.shortcuts.busy = desktop.busy;
    view.onShow = [this] { form.BecameVisible(); };
    aboutView.onShow = [this] { about.BecameVisible(); };
    view.onHide = [this] { form.BecameHidden(); };
    view.specialList.onSelectItem = [this](int entry) { form.EntrySelected(entry); };
    view.specialDialog.onShow = [this] { form.AppEditor().BecameVisible(); };
  }

  // Position of the first logged call that starts with `prefix`, or -1.
  int At(const std::string& prefix) const {
    const auto found =
        std::find_if(log.begin(), log.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    return found == log.end() ? -1 : static_cast<int>(found - log.begin());
  }
  // What the user does on the Special settings page, in the open settings window. The list shows
  // the records in their order while it is not sorted.
  // The record at `index` edited in its dialog, and Ok.
  void EditRecord(int index, const std::function<void(FakeSpecialSettingsDialog&)>& change) {
    view.specialList.Select(index);
    view.specialDialog.user = [change](FakeSpecialSettingsDialog& dialog) {
      change(dialog);
      return true;
    };
    form.EditSelected();
  }
  // The program at `path` added with New, and Ok in its dialog.
  void AddRecord(const std::u16string& path) {
    view.specialList.chosenFile = path;
    view.specialDialog.user = [](FakeSpecialSettingsDialog&) { return true; };
    form.AddEntry();
  }
  // The record at `index` deleted, the question answered yes.
  void DeleteRecord(int index) {
    view.specialList.Select(index);
    view.specialList.warningAnswer = true;
    form.DeleteSelected();
  }
  // The records as the window holds them now: what Save would hand over.
  [[nodiscard]] AppSettingsList EditedRecords() const { return form.EditedSettings().Special.Clone(); }

  int Count(const std::string& prefix) const {
    return static_cast<int>(
        std::count_if(log.begin(), log.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
  }

  const std::string kProgramFolder = "C:\\Program Files\\Wrenfold\\";
  const std::string kDataFolder = "C:\\Users\\ann\\Local Settings\\Application Data\\Pellbrook\\QuillmoorUtilities\\";
  const std::string kSettings = kDataFolder + "wrenfold.ini";
  const std::string kShortcut = "C:\\Users\\ann\\Startup\\Wrenfold.lnk";

  fake::CallLog log;
  fake::FakeFileSystem files;
  fake::FakeSystem system{files, log};
  fake::FakeTextServices text;
  fake::FakeHooksLibrary hooks{log};
  fake::FakeUserInterface ui{log};
  fake::FakeOptionsView view{log};
  fake::FakeDesktop desktop;
  fake::FakeWaysBack waysBack;
  fake::FakeTrayHost trayHost{log, waysBack};
  fake::FakeConfirmDialog dialog{log};
  fake::FakeConfirmDialog largeDialog{log};
  fake::FakeAboutView aboutView{log};
  fake::FakeShell shell{log};
  fake::FakeVersionResources versions;
  fake::FakeLogonTask logonTask{log};
  Program program{{system, files, text, hooks, ui, desktop, shell, &versions, &logonTask},
                  {trayHost, trayHost, trayHost, trayHost, view, dialog, largeDialog, aboutView}};
  SettingsEditor& form = program.Options();
  MainTray& tray = program.Tray();
  AboutBox& about = program.About();
  HeldWindows& trayer = program.Trayer();
};

}  // namespace wrenfold::fake
