#include <gtest/gtest.h>

#include <functional>

#include "platform/Error.h"
#include "support/OptionsRig.h"
#include "ui/Options.h"

namespace wrenfold {
namespace {

using enum OptionsCheckBox;
using fake::OptionsRig;

// The program started on a settings file of its own, and its settings window.
class SettingsWindowTest : public ::testing::Test, public OptionsRig {
 protected:
  SettingsWindowTest() {
    files.files[kSettings] = "[Default]\r\nRCMinDest=1\r\nReplMinWithTray=1\r\nHideByRC=0\r\nShowOnFocusSteal=1\r\n"
                             "SkipAnimation=1\r\n[SpecApp0]\r\nAppName=a.exe\r\nUseWrenfold=1\r\n"
                             "[SpecApp1]\r\nAppName=b.exe\r\nHideByRC=0\r\n";
    EXPECT_TRUE(program.StartUp());
  }
  // What the user sees as the window opens.
  void Open() { tray.OpenSettings(); }
  bool SettingsItemEnabled() const { return trayHost.MenuItemEnabled(MenuItemId::Settings); }
  // The user clicks the pop-up option's box, leaving it in this state.
  void ClickPopups(bool checked) {
    view.checks[ShowOnFocusSteal] = checked;
    form.PopupsBoxClicked();
  }
  // The user flips one of the per-application dialog's boxes.
  static std::function<void(fake::FakeSpecialSettingsDialog&)> Toggle(SpecialCheckBox box) {
    return [box](fake::FakeSpecialSettingsDialog& d) { d.checks[box] = !d.checks[box]; };
  }
  // The topic the Help button opens, with the help file there; 0 for none.
  int HelpButtonTopic() {
    files.files[program.State().HelpFile] = "chm";
    shell.topics.clear();
    form.OpenHelp();
    return shell.topics.empty() ? 0 : shell.topics.back().context;
  }
};

TEST_F(SettingsWindowTest, OpeningFillsTheControlsFromTheTrayerAndShowsTheWindow) {
  EXPECT_EQ(view.statusText, u"Copyright \u00A9 Pellbrook. All rights reserved.");
  EXPECT_EQ(view.page, 0);
  EXPECT_EQ(HelpButtonTopic(), 530);
  trayer.DefaultSettings().ShowOnFocusSteal = false;  // no question when set from code
  Open();
  EXPECT_TRUE(view.visible);
  EXPECT_FALSE(SettingsItemEnabled());
  EXPECT_EQ(view.trayingDestination, 1);
  EXPECT_TRUE(view.checks[ReplMinWithTray]);
  EXPECT_FALSE(view.checks[HideByRC]);
  EXPECT_FALSE(view.checks[ShowOnFocusSteal]);
  EXPECT_TRUE(view.checks[SkipAnimation]);
  EXPECT_FALSE(view.checks[StartAtLogon]);  // no shortcut: the file existed, none was made
  EXPECT_EQ(largeDialog.showings, 0);
  EXPECT_FALSE(form.HasUnsavedChanges());

  // The window edits a copy: the trayer's records are not touched by edits.
  ASSERT_EQ(EditedRecords().Count(), 2u);
  EXPECT_EQ(EditedRecords()[1].AppName, "b.exe");
  EditRecord(0, [](fake::FakeSpecialSettingsDialog& d) { d.checks[SpecialCheckBox::HideByRC] = false; });
  EXPECT_FALSE(EditedRecords()[0].HideByRC);
  EXPECT_TRUE(trayer.SpecialSettings()[0].HideByRC);
}

TEST_F(SettingsWindowTest, TheStartAtLogonBoxShowsTheShortcutAsItIsAtEachOpening) {
  system.links[kShortcut] = {};
  Open();
  EXPECT_TRUE(view.checks[StartAtLogon]);
  form.Cancel();
  system.links.clear();  // deleted by hand
  Open();
  EXPECT_FALSE(view.checks[StartAtLogon]);
}

TEST_F(SettingsWindowTest, HasUnsavedChangesForEachControlAndTheSpecialSettings) {
  struct Case {
    const char* what;
    std::function<void(OptionsRig&)> edit;
    bool changed;
  };
  const Case cases[] = {
      {"nothing", [](OptionsRig&) {}, false},
      {"radio group", [](OptionsRig& t) { t.view.trayingDestination = 0; }, true},
      {"cbReplMinWithTray", [](OptionsRig& t) { t.view.checks[ReplMinWithTray] = false; }, true},
      {"cbHideByRC", [](OptionsRig& t) { t.view.checks[HideByRC] = true; }, true},
      {"cbShowOnFocusSteal", [](OptionsRig& t) { t.view.checks[ShowOnFocusSteal] = false; }, true},
      {"cbSkipAnimation", [](OptionsRig& t) { t.view.checks[SkipAnimation] = false; }, true},
      {"start at logon alone", [](OptionsRig& t) { t.view.checks[StartAtLogon] = true; }, false},
      {"a record added", [](OptionsRig& t) { t.AddRecord(u"C:\\x\\c.exe"); }, true},
      {"a record deleted", [](OptionsRig& t) { t.DeleteRecord(0); }, true},
      {"a record edited", [](OptionsRig& t) { t.EditRecord(1, Toggle(SpecialCheckBox::ShowOnFocusSteal)); }, true},
      {"a description edited",
       [](OptionsRig& t) { t.EditRecord(0, [](fake::FakeSpecialSettingsDialog& d) { d.description = u"A"; }); }, true},
      {"a box unchecked and checked again",
       [](OptionsRig& t) {
         t.view.checks[HideByRC] = true;
         t.view.checks[HideByRC] = false;
       },
       false},
      {"a record edited back",
       [](OptionsRig& t) {
         t.EditRecord(0, Toggle(SpecialCheckBox::UseWrenfold));
         t.EditRecord(0, Toggle(SpecialCheckBox::UseWrenfold));
       },
       false},
  };
  for (const auto& c : cases) {
    OptionsRig t;
    t.files.files[t.kSettings] = files.files.at(kSettings);
    ASSERT_TRUE(t.program.StartUp());
    t.tray.OpenSettings();
    c.edit(t);
    EXPECT_EQ(t.form.HasUnsavedChanges(), c.changed) << c.what;
  }
}

TEST_F(SettingsWindowTest, SaveHandsEverythingToTheTrayerAndReplacesTheFile) {
  files.files[kSettings] += "[Mine]\r\nkept=no\r\n";
  system.links[kShortcut] = {};
  Open();
  view.trayingDestination = 0;
  view.checks[ReplMinWithTray] = false;
  view.checks[HideByRC] = true;
  view.checks[SkipAnimation] = false;
  view.checks[StartAtLogon] = false;
  DeleteRecord(0);
  EditRecord(0, [](fake::FakeSpecialSettingsDialog& d) { d.checks[SpecialCheckBox::ShowOnFocusSteal] = true; });
  form.Save();

  const auto& defaults = trayer.DefaultSettings();
  EXPECT_EQ(defaults.RClickMinDest, TrayingDestination::Tray);
  EXPECT_FALSE(defaults.ReplMinWithTray);
  EXPECT_TRUE(defaults.HideByRC);
  EXPECT_TRUE(defaults.ShowOnFocusSteal);
  EXPECT_FALSE(defaults.SkipAnimation);
  EXPECT_TRUE(defaults.UseWrenfold);
  ASSERT_EQ(trayer.SpecialSettings().Count(), 1u);
  EXPECT_EQ(trayer.FindSettings("C:\\x\\B.EXE"), &trayer.SpecialSettings()[0]);
  EXPECT_TRUE(trayer.SpecialSettings()[0].ShowOnFocusSteal);

  // The file as a whole: deleted records and sections that are not ours are gone.
  EXPECT_EQ(files.files.at(kSettings),
            "[Default]\r\nRCMinDest=0\r\nReplMinWithTray=0\r\nHideByRC=1\r\nShowOnFocusSteal=1\r\nSkipAnimation=0\r\n"
            "DontShowCancelConf=0\r\nDontShowPopupsConf=0\r\nDontShowCloseAllConf=0\r\n"
            "HotkeyPutAway=Ctrl+Alt+F9\r\nHotkeyBringBack=Ctrl+Alt+F10\r\nHotkeyHeldList=Ctrl+Alt+F11\r\n"
            "[SpecApp0]\r\nAppName=b.exe\r\nAppFullName=\r\nImageIndex=-1\r\nAppDescription=\r\nUseWrenfold=0\r\n"
            "RCMinDest=0\r\nShowInAltTab=0\r\nReplMinWithTray=0\r\nHideByRC=0\r\nShowOnFocusSteal=1\r\n");
  EXPECT_EQ(files.durability.at(kSettings), IFileSystem::Durability::Disk);  // the user's settings outlive the machine
  EXPECT_EQ(system.links.count(kShortcut), 0u);
  EXPECT_LT(At("delete " + kShortcut), At("hide settings window"));
  EXPECT_FALSE(view.visible);
  EXPECT_TRUE(SettingsItemEnabled());

  // The next opening shows what was saved; the trayer has its own copy, which edits leave alone.
  Open();
  EXPECT_EQ(view.trayingDestination, 0);
  EXPECT_TRUE(view.checks[HideByRC]);
  EXPECT_FALSE(view.checks[StartAtLogon]);
  EditRecord(0, [](fake::FakeSpecialSettingsDialog& d) { d.checks[SpecialCheckBox::ShowOnFocusSteal] = false; });
  EXPECT_FALSE(EditedRecords()[0].ShowOnFocusSteal);
  EXPECT_TRUE(trayer.SpecialSettings()[0].ShowOnFocusSteal);
}

TEST_F(SettingsWindowTest, SaveTouchesTheShortcutOnlyWhenItDiffersFromTheBox) {
  Open();
  form.Save();  // no change at all: the file is written all the same
  EXPECT_EQ(files.writes, 1);
  EXPECT_EQ(system.links.count(kShortcut), 0u);

  Open();
  view.checks[StartAtLogon] = true;
  form.Save();
  ASSERT_EQ(system.links.count(kShortcut), 1u);
  EXPECT_EQ(system.links.at(kShortcut).target, system.exePath);

  Open();
  EXPECT_TRUE(view.checks[StartAtLogon]);
  form.Save();
  EXPECT_EQ(Count("save link"), 1);
  EXPECT_EQ(Count("delete"), 0);
}

TEST_F(SettingsWindowTest, CloseToTheTrayIsSetForTheDefaultsAndEachApplication) {
  Open();
  EXPECT_FALSE(view.checks[CloseToTray]);
  view.checks[CloseToTray] = true;
  EXPECT_TRUE(form.HasUnsavedChanges());
  EditRecord(0, Toggle(SpecialCheckBox::CloseToTray));
  form.Save();
  EXPECT_TRUE(trayer.DefaultSettings().CloseToTray);
  EXPECT_TRUE(trayer.SpecialSettings()[0].CloseToTray);
  EXPECT_FALSE(trayer.SpecialSettings()[1].CloseToTray);
  const auto& text = files.files.at(kSettings);
  // Once in [Default], once for a.exe, not for b.exe.
  const auto first = text.find("CloseToTray=1"), last = text.rfind("CloseToTray=1");
  EXPECT_LT(first, text.find("[SpecApp0]")) << text;
  EXPECT_LT(text.find("[SpecApp0]"), last) << text;
  EXPECT_LT(last, text.find("[SpecApp1]")) << text;

  Open();
  EXPECT_TRUE(view.checks[CloseToTray]);
  view.specialDialog.checks[SpecialCheckBox::CloseToTray] = false;
  bool shown = false;
  EditRecord(0, [&](fake::FakeSpecialSettingsDialog& d) { shown = d.checks[SpecialCheckBox::CloseToTray]; });
  EXPECT_TRUE(shown);
}

TEST_F(SettingsWindowTest, AdministratorRightsAtLogonGoWithStartingAtLogon) {
  logonTask.exists = true;  // no shortcut: the task starts it
  Open();
  EXPECT_TRUE(view.checks[StartAtLogon]);
  EXPECT_TRUE(view.checks[StartElevated]);
  EXPECT_TRUE(view.enabled.at(StartElevated));
  view.checks[StartAtLogon] = false;
  form.StartAtLogonToggled();
  EXPECT_FALSE(view.enabled.at(StartElevated));
  form.Cancel();

  logonTask.exists = false;
  Open();
  EXPECT_FALSE(view.checks[StartAtLogon] || view.checks[StartElevated]);
  EXPECT_FALSE(view.enabled.at(StartElevated));
}

TEST_F(SettingsWindowTest, SaveSwapsTheShortcutAndTheTaskAndARefusedPromptChangesNeither) {
  struct Case {
    const char* what;
    bool shortcutBefore, taskBefore;
    ElevatedStep answer;
    bool atLogon, elevated;
    bool shortcutAfter, taskAfter;
    const char* message;  // told after Save; empty: nothing
  };
  const std::string refused(kElevationRefused), failed(kElevationFailed);
  const Case cases[] = {
      {"ticked, the task replaces the shortcut", true, false, ElevatedStep::Done, true, true, false, true, ""},
      {"ticked without a shortcut", false, false, ElevatedStep::Done, true, true, false, true, ""},
      {"ticked, prompt refused", true, false, ElevatedStep::Refused, true, true, true, false, refused.c_str()},
      {"ticked, the scheduler fails", true, false, ElevatedStep::Failed, true, true, true, false, failed.c_str()},
      {"unticked, the shortcut comes back", false, true, ElevatedStep::Done, true, false, true, false, ""},
      {"unticked, prompt refused", false, true, ElevatedStep::Refused, true, false, false, true, refused.c_str()},
      {"no start at logon at all", false, true, ElevatedStep::Done, false, true, false, false, ""},
      {"task already there: nothing asked", false, true, ElevatedStep::Refused, true, true, false, true, ""},
  };
  for (const auto& c : cases) {
    OptionsRig t;
    t.files.files[t.kSettings] = files.files.at(kSettings);
    if (c.shortcutBefore) t.system.links[t.kShortcut] = {};
    t.logonTask.exists = c.taskBefore;
    t.logonTask.answer = c.answer;
    ASSERT_TRUE(t.program.StartUp());
    t.tray.OpenSettings();
    t.view.checks[StartAtLogon] = c.atLogon;
    t.view.checks[StartElevated] = c.elevated;
    t.view.checks[SkipAnimation] = false;
    t.form.Save();
    EXPECT_EQ(t.system.links.count(t.kShortcut) == 1, c.shortcutAfter) << c.what;
    EXPECT_EQ(t.logonTask.exists, c.taskAfter) << c.what;
    if (c.taskAfter && !c.taskBefore) EXPECT_EQ(t.logonTask.target, t.system.exePath) << c.what;
    EXPECT_EQ(t.ui.messages, c.message[0] ? std::vector<std::string>{c.message} : std::vector<std::string>{})
        << c.what;
    // The rest of the settings is saved either way, and the window goes.
    EXPECT_NE(t.files.files.at(t.kSettings).find("SkipAnimation=0"), std::string::npos) << c.what;
    EXPECT_FALSE(t.view.visible) << c.what;
  }
}

TEST_F(SettingsWindowTest, SaveAndCancelWaitForTheConsentPromptOfASave) {
  Open();
  view.checks[StartAtLogon] = view.checks[StartElevated] = true;
  view.checks[SkipAnimation] = false;
  logonTask.whileAsking = [this] {
    form.Save();
    form.Cancel();
    form.CloseRequested();
  };
  form.Save();
  EXPECT_EQ(Count("task register"), 1);
  EXPECT_EQ(files.writes, 1);
  EXPECT_EQ(dialog.showings, 0);
  EXPECT_TRUE(logonTask.exists);
  EXPECT_FALSE(view.visible);
  EXPECT_FALSE(trayer.DefaultSettings().SkipAnimation);
}

TEST_F(SettingsWindowTest, AFailedSaveKeepsTheFileAndTheWindowOpenWithTheSettingsInEffect) {
  const auto before = files.files.at(kSettings);
  Open();
  view.checks[HideByRC] = true;
  files.failWrites.insert(kSettings);
  try {
    form.Save();
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + kSettings);
  }
  EXPECT_EQ(files.files.at(kSettings), before);
  EXPECT_TRUE(view.visible);
  EXPECT_FALSE(SettingsItemEnabled());
  EXPECT_TRUE(trayer.DefaultSettings().HideByRC);

  // Save again once the file can be written.
  files.failWrites.clear();
  form.Save();
  EXPECT_NE(files.files.at(kSettings).find("HideByRC=1"), std::string::npos);
  EXPECT_FALSE(view.visible);
}

TEST_F(SettingsWindowTest, CancelAsksOnlyWhenSomethingChanged) {
  struct Case {
    const char* what;
    bool change;
    bool flagInFile;
    DialogResult answer;
    bool tick;
    bool asked;
    bool closed;
    bool flagAfter;
    bool written;
  };
  const Case cases[] = {
      {"no change", false, false, DialogResult::Yes, true, false, true, false, false},
      {"No keeps the window", true, false, DialogResult::No, true, true, false, false, false},
      {"Yes", true, false, DialogResult::Yes, false, true, true, false, false},
      {"Yes, don't ask again", true, false, DialogResult::Yes, true, true, true, true, true},
      {"asked not to ask", true, true, DialogResult::No, false, false, true, true, false},
  };
  for (const auto& c : cases) {
    OptionsRig t;
    const std::string file = c.flagInFile ? "[Default]\r\nDontShowCancelConf=1\r\n" : "[Default]\r\nHideByRC=1\r\n";
    t.files.files[t.kSettings] = file;
    ASSERT_TRUE(t.program.StartUp());
    t.tray.OpenSettings();
    if (c.change) t.view.checks[HideByRC] = false;
    t.dialog.answer = c.answer;
    t.dialog.tickBox = c.tick;
    t.form.Cancel();

    EXPECT_EQ(t.dialog.showings, c.asked ? 1 : 0) << c.what;
    if (c.asked) {
      EXPECT_EQ(t.dialog.question, u"Changes were made. Are you sure you want to cancel them?");
    }
    EXPECT_EQ(t.view.visible, !c.closed) << c.what;
    EXPECT_EQ(t.trayHost.MenuItemEnabled(MenuItemId::Settings), c.closed) << c.what;
    EXPECT_EQ(t.form.DontShowAnswers().DontShowCancelConf, c.flagAfter) << c.what;
    // Only the one key is written, into the file as it stands.
    EXPECT_EQ(t.files.files.at(t.kSettings), c.written ? file + "DontShowCancelConf=1\r\n" : file) << c.what;
    // Nothing reaches the trayer, and a No keeps every edit.
    EXPECT_TRUE(t.trayer.DefaultSettings().HideByRC) << c.what;
    if (!c.closed) {
      EXPECT_FALSE(t.view.checks[HideByRC]) << c.what;
    }
  }
}

TEST_F(SettingsWindowTest, AfterCancelTheNextOpeningShowsTheTrayersSettings) {
  Open();
  view.checks[HideByRC] = true;
  view.checks[StartAtLogon] = true;
  AddRecord(u"C:\\x\\c.exe");
  form.Cancel();
  EXPECT_FALSE(view.visible);
  EXPECT_TRUE(system.links.empty());  // the box alone is no change, and Cancel applies nothing
  EXPECT_EQ(trayer.SpecialSettings().Count(), 2u);
  Open();
  EXPECT_FALSE(view.checks[HideByRC]);
  EXPECT_FALSE(view.checks[StartAtLogon]);
  EXPECT_EQ(EditedRecords().Count(), 2u);
}

TEST_F(SettingsWindowTest, AFailedWriteOfTheCancelAnswerKeepsTheWindowOpenAndTheAnswer) {
  Open();
  view.checks[HideByRC] = true;
  dialog.tickBox = true;
  files.failWrites.insert(kSettings);
  EXPECT_THROW(form.Cancel(), Error);
  EXPECT_TRUE(view.visible);
  EXPECT_TRUE(form.DontShowAnswers().DontShowCancelConf);
  // Not asked again: the next Cancel closes.
  form.Cancel();
  EXPECT_FALSE(view.visible);
  EXPECT_EQ(dialog.showings, 1);
}

TEST_F(SettingsWindowTest, ACloseRequestWhileOpenIsCancel) {
  Open();
  view.checks[SkipAnimation] = false;
  dialog.answer = DialogResult::No;
  form.CloseRequested();
  EXPECT_EQ(dialog.showings, 1);
  EXPECT_TRUE(view.visible);
  dialog.answer = DialogResult::Yes;
  form.CloseRequested();
  EXPECT_FALSE(view.visible);
  EXPECT_EQ(trayHost.closeRequests, 0);
  EXPECT_EQ(hooks.unregisterCalls, 0);
}

TEST_F(SettingsWindowTest, UncheckingThePopupOptionAsks) {
  struct Case {
    const char* what;
    DialogResult answer;
    bool tick;
    bool checkedAfter;
    bool flagAfter;
  };
  const Case cases[] = {
      {"No", DialogResult::No, true, true, false},
      {"Yes", DialogResult::Yes, false, false, false},
      {"Yes, don't ask again", DialogResult::Yes, true, false, true},
  };
  for (const auto& c : cases) {
    OptionsRig t;
    ASSERT_TRUE(t.program.StartUp());
    t.tray.OpenSettings();
    t.largeDialog.answer = c.answer;
    t.largeDialog.tickBox = c.tick;
    t.view.checks[ShowOnFocusSteal] = false;
    t.form.PopupsBoxClicked();
    EXPECT_EQ(t.largeDialog.showings, 1) << c.what;
    EXPECT_EQ(t.largeDialog.question.rfind(u"Deselecting this option will stop all pop-up windows", 0), 0u);
    EXPECT_EQ(t.view.checks[ShowOnFocusSteal], c.checkedAfter) << c.what;
    EXPECT_EQ(t.form.DontShowAnswers().DontShowPopupsConf, c.flagAfter) << c.what;

    // A key typed on the box looks at it the same way: asked again unless told not to.
    t.view.checks[ShowOnFocusSteal] = false;
    t.form.PopupsBoxKeyTyped();
    EXPECT_EQ(t.largeDialog.showings, c.flagAfter ? 1 : 2) << c.what;
    EXPECT_EQ(t.largeDialog.boxWhenShown.back(), false) << c.what;
  }
}

TEST_F(SettingsWindowTest, ThePopupOptionIsNotAskedAboutWhenChecked) {
  Open();
  ClickPopups(true);
  form.PopupsBoxKeyTyped();
  EXPECT_EQ(largeDialog.showings, 0);
}

TEST_F(SettingsWindowTest, ThePopupAnswerWaitsForSave) {
  const auto before = files.files.at(kSettings);
  largeDialog.tickBox = true;
  Open();
  ClickPopups(false);
  EXPECT_TRUE(form.DontShowAnswers().DontShowPopupsConf);
  dialog.answer = DialogResult::Yes;
  form.Cancel();
  EXPECT_EQ(files.files.at(kSettings), before);

  Open();
  ClickPopups(false);
  EXPECT_EQ(largeDialog.showings, 1);
  form.Save();
  EXPECT_NE(files.files.at(kSettings).find("DontShowPopupsConf=1"), std::string::npos);
  EXPECT_NE(files.files.at(kSettings).find("ShowOnFocusSteal=0"), std::string::npos);
}

TEST_F(SettingsWindowTest, ASecondOpeningOnlyBringsTheWindowForward) {
  Open();
  view.checks[HideByRC] = true;
  AddRecord(u"C:\\x\\c.exe");
  trayer.DefaultSettings().ReplMinWithTray = false;
  tray.OpenSettings();
  EXPECT_EQ(Count("popup forward"), 1);
  EXPECT_EQ(view.showings, 1);
  EXPECT_TRUE(view.checks[HideByRC]);
  EXPECT_TRUE(view.checks[ReplMinWithTray]);
  EXPECT_EQ(EditedRecords().Count(), 3u);
  EXPECT_TRUE(form.HasUnsavedChanges());
}

TEST_F(SettingsWindowTest, TheHelpContextFollowsThePageAndOpeningKeepsThePage) {
  Open();
  view.page = 1;
  form.PageChanged();
  EXPECT_EQ(HelpButtonTopic(), 540);
  form.Cancel();
  Open();
  EXPECT_EQ(view.page, 1);
  view.page = 0;
  form.PageChanged();
  EXPECT_EQ(HelpButtonTopic(), 530);
}

}  // namespace
}  // namespace wrenfold
