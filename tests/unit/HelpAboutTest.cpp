#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/OptionsRig.h"
#include "ui/About.h"
#include "ui/Help.h"
#include "ui/Options.h"

namespace wrenfold {
namespace {

using fake::OptionsRig;

const std::string kHelpFile = "C:\\All\\Application Data\\Pellbrook\\Quillmoor\\QuillmoorUtilities.chm";

class HelpAboutTest : public ::testing::Test, public OptionsRig {
 protected:
  HelpAboutTest() { EXPECT_TRUE(program.StartUp()); }
  void InstallHelp() { files.files[kHelpFile] = "chm"; }
  void RemoveHelp() { files.files.erase(kHelpFile); }
  // The help requests of each kind, as the user makes them.
  struct Way {
    const char* what;
    std::function<void(HelpAboutTest&)> ask;
  };
  static std::vector<Way> Ways() {
    return {
        {"menu item", [](HelpAboutTest& t) { t.tray.OpenHelp(); }},
        {"Help button", [](HelpAboutTest& t) { t.form.OpenHelp(); }},
        {"F1 on the Save button", [](HelpAboutTest& t) { t.form.ContextHelp({0}); }},
        {"F1 in the special list", [](HelpAboutTest& t) { t.form.ContextHelp({540, 540}); }},
        {"the dialog's Help button and F1", [](HelpAboutTest& t) { t.form.AppEditor().OpenHelp(); }},
    };
  }
};

TEST_F(HelpAboutTest, TheHelpFileIsUnderAllUsersProfile) { EXPECT_EQ(program.State().HelpFile, kHelpFile); }

TEST_F(HelpAboutTest, WithTheFileEachWayOpensItsTopicWithoutAQuestion) {
  InstallHelp();
  struct Case {
    const char* what;
    std::function<void(HelpAboutTest&)> ask;
    int topic;
  };
  const Case cases[] = {
      {"menu item", [](HelpAboutTest& t) { t.tray.OpenHelp(); }, 520},
      {"Help on the Common page", [](HelpAboutTest& t) { t.form.OpenHelp(); }, 530},
      {"Help on the Special settings page",
       [](HelpAboutTest& t) {
         t.view.page = 1;
         t.form.PageChanged();
         t.form.OpenHelp();
       },
       540},
      {"back on the Common page",
       [](HelpAboutTest& t) {
         t.view.page = 0;
         t.form.PageChanged();
         t.form.OpenHelp();
       },
       530},
      {"the dialog's Help button and F1", [](HelpAboutTest& t) { t.form.AppEditor().OpenHelp(); }, 540},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shell.topics.clear();
    c.ask(*this);
    ASSERT_EQ(shell.topics.size(), 1u);
    EXPECT_EQ(shell.topics[0], (fake::FakeShell::Topic{kHelpFile, c.topic}));
  }
  EXPECT_TRUE(shell.questions.empty());
  EXPECT_TRUE(shell.opened.empty());
}

TEST_F(HelpAboutTest, F1WalksOutFromTheFocusedControlToTheFirstContext) {
  InstallHelp();
  struct Case {
    const char* focus;
    std::vector<int> controls;  // focused control first, out to the page control
    int activePage;
    int topic;  // 0: nothing opens
  };
  const Case cases[] = {
      {"special settings list", {540, 540}, 1, 540},
      {"Save button, Common page", {0}, 0, 530},
      {"Save button, Special settings page", {0}, 1, 540},
      {"page tabs, Common page", {530}, 0, 530},
      {"page tabs, Special settings page", {530}, 1, 530},
      {"a box on the Common page", {0, 530}, 0, 530},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focus);
    view.page = c.activePage;
    form.PageChanged();
    shell.topics.clear();
    form.ContextHelp(c.controls);
    ASSERT_EQ(shell.topics.size(), 1u);
    EXPECT_EQ(shell.topics[0].context, c.topic);
  }
  EXPECT_TRUE(shell.questions.empty());
}

TEST_F(HelpAboutTest, FirstHelpContextIsTheFirstNonZero) {
  struct Case {
    std::vector<int> contexts;
    int first;
  };
  const Case cases[] = {{{}, 0}, {{0, 0, 0}, 0}, {{0, 540, 530}, 540}, {{530, 540}, 530}, {{0, 0, 520}, 520}};
  for (const auto& c : cases) EXPECT_EQ(FirstHelpContext(c.contexts), c.first);
  // A window without any context (the about window, a confirmation) asks nothing and opens nothing.
  form.Help().ContextHelp(std::vector<int>{0, 0});
  EXPECT_TRUE(shell.topics.empty());
  EXPECT_TRUE(shell.questions.empty());
}

TEST_F(HelpAboutTest, WithoutTheFileEachWayAsksExactlyOnceAndNoOpensNothing) {
  for (const auto& way : Ways()) {
    SCOPED_TRACE(way.what);
    const auto before = log.size();
    shell.questions.clear();
    way.ask(*this);
    ASSERT_EQ(shell.questions.size(), 1u);
    EXPECT_EQ(shell.questions[0],
              u"The Quillmoor Utilities Help file was not installed on your system. Would you like to visit the "
              u"Quillmoor Utilities Help web page?");
    // The question is all that happened.
    EXPECT_EQ(log.size(), before + 1);
  }
  EXPECT_TRUE(shell.topics.empty());
  EXPECT_TRUE(shell.opened.empty());
}

TEST_F(HelpAboutTest, WithoutTheFileYesOpensTheOnlineHelpOnce) {
  shell.answerYes = true;
  for (const auto& way : Ways()) {
    SCOPED_TRACE(way.what);
    shell.opened.clear();
    shell.questions.clear();
    way.ask(*this);
    EXPECT_EQ(shell.questions.size(), 1u);
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0], (fake::FakeShell::Opened{std::string(kOnlineHelpPage), ""}));
    EXPECT_TRUE(shell.topics.empty());
  }
}

TEST_F(HelpAboutTest, TheFileIsLookedForAtEveryRequest) {
  InstallHelp();
  tray.OpenHelp();
  EXPECT_EQ(shell.topics.size(), 1u);
  RemoveHelp();
  tray.OpenHelp();
  EXPECT_EQ(shell.topics.size(), 1u);
  EXPECT_EQ(shell.questions.size(), 1u);
  InstallHelp();
  form.ContextHelp({0});
  EXPECT_EQ(shell.topics.size(), 2u);
  EXPECT_EQ(shell.questions.size(), 1u);
}

TEST_F(HelpAboutTest, NoHelpFileVariableMeansNoFile) {
  OptionsRig other;
  other.system.environment.erase("ALLUSERSPROFILE");
  ASSERT_TRUE(other.program.StartUp());
  EXPECT_EQ(other.program.State().HelpFile, "\\Application Data\\Pellbrook\\Quillmoor\\QuillmoorUtilities.chm");
  other.tray.OpenHelp();
  EXPECT_EQ(other.shell.questions.size(), 1u);
}

TEST_F(HelpAboutTest, TheAboutCaptionIsRebuiltAtEveryShowing) {
  EXPECT_EQ(about.Caption(), u"Wrenfold v.1.0.0.0 (EN)");  // no version resource
  tray.ShowAbout();
  EXPECT_EQ(aboutView.caption, u"Wrenfold v.1.0.0.0 (EN)");
  aboutView.caption = u"Wrenfold";  // as created
  about.SetVersionString("1.0.2.5");
  tray.ShowAbout();
  EXPECT_EQ(aboutView.caption, u"Wrenfold v.1.0.2.5 (EN)");
}

TEST_F(HelpAboutTest, TheAboutItemIsDisabledExactlyWhileTheWindowIsOpen) {
  struct Case {
    const char* how;
    std::function<void(AboutBox&)> close;
    bool opensSite;
  };
  const Case cases[] = {
      {"close box", [](AboutBox& a) { a.CloseRequested(); }, false},
      {"artwork", [](AboutBox& a) { a.ArtworkClick(); }, false},
      {"maker's logo", [](AboutBox& a) { a.LogoClick(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    shell.opened.clear();
    const int showings = aboutView.showings;
    bool enabledWhileOpen = true;
    aboutView.whileShown = [&] {
      enabledWhileOpen = trayHost.MenuItemEnabled(MenuItemId::About);
      c.close(about);
    };
    tray.ShowAbout();
    EXPECT_EQ(aboutView.showings, showings + 1);
    EXPECT_FALSE(enabledWhileOpen);
    EXPECT_TRUE(trayHost.MenuItemEnabled(MenuItemId::About));
    EXPECT_EQ(aboutView.modalResult, ModalResult::Cancel);
    if (c.opensSite) {
      ASSERT_EQ(shell.opened.size(), 1u);
      EXPECT_EQ(shell.opened[0], (fake::FakeShell::Opened{std::string(kMakerWebSite), ""}));
    } else {
      EXPECT_TRUE(shell.opened.empty());
    }
  }
  EXPECT_EQ(aboutView.unended, 0);
}

TEST_F(HelpAboutTest, TheUpdateCommandsOpenTheUpdaterExactlyAsRegistered) {
  // Quotes, spaces and a variable: all part of the file name, nothing split off or expanded.
  const std::string updater = "\"C:\\Program Files\\Quillmoor\\%TEMP%\\setup.exe\" /modify";
  OptionsRig rig;
  rig.system.machineTexts[{std::string(kUninstallKey), "ModifyPath"}] = updater;
  ASSERT_TRUE(rig.program.StartUp());
  rig.tray.ConfigureUpdates();
  rig.tray.UpdateFamily();
  rig.tray.UpdateFamily();  // again: the item is never disabled
  using Opened = fake::FakeShell::Opened;
  EXPECT_EQ(rig.shell.opened, (std::vector<Opened>{{updater, "/updatesetup"},
                                                    {updater, "/update /byshortcut"},
                                                    {updater, "/update /byshortcut"}}));
  EXPECT_TRUE(rig.trayHost.enabled.find(MenuItemId::UpdateFamily) == rig.trayHost.enabled.end());
}

}  // namespace
}  // namespace wrenfold
