#include <gtest/gtest.h>

#include "platform/Error.h"
#include "support/OptionsRig.h"
#include "ui/MainMenu.h"

namespace wrenfold {
namespace {

TEST(MenuAccessKeys, EachItemGetsTheFirstFreeLetter) {
  const std::vector<std::u16string> captions = {
      u"Wrenfold Help", u"About Wrenfold", u"Wrenfold Settings", u"", u"E&xit", u"Restore all windows",
      u"Report && review", u"!!!", u"w", u"\u00c9t\u00e9"};
  const std::vector<std::u16string> expected = {
      u"&Wrenfold Help", u"&About Wrenfold", u"W&renfold Settings", u"", u"E&xit", u"R&estore all windows",
      u"Re&port && review",  // "&&" stays a literal ampersand
      u"!!!",                // nothing that can be a key
      u"w",                  // every letter of it taken
      u"&\u00c9t\u00e9"};
  EXPECT_EQ(WithAccessKeys(captions), expected);
}

TEST(MenuSeparators, OnlyBetweenShownItemsAndTheLastOfARun) {
  struct Case {
    const char* layout;  // '-' separator, 'i' item
    const char* shown;   // '+' a shown separator, 'i' a shown item, '.' hidden
  };
  const Case cases[] = {
      {"-i-i-", ".i+i."},
      {"--i--i", "..i.+i"},
      {"i---i", "i..+i"},
      {"---", "..."},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::vector<bool> separators;
    for (const char* p = c.layout; *p; ++p) separators.push_back(*p == '-');
    std::string shown;
    const auto result = ShownItems(separators);
    for (std::size_t i = 0; i < result.size(); ++i) shown += result[i] ? (separators[i] ? '+' : 'i') : '.';
    EXPECT_EQ(shown, c.shown) << c.layout;
  }
}

class MenuCommandsTest : public ::testing::Test, public fake::OptionsRig {
 protected:
  MenuCommandsTest() {
    EXPECT_TRUE(program.StartUp());
    trayer.DefaultSettings().SkipAnimation = true;
  }
  WindowId Window(std::u16string title) { return desktop.Add({.title = std::move(title), .exePath = "C:\\a.exe"}); }
  int Closed() const {
    return static_cast<int>(std::count_if(desktop.calls.begin(), desktop.calls.end(),
                                          [](const std::string& c) { return c.rfind("close", 0) == 0; }));
  }
};

TEST_F(MenuCommandsTest, TheBulkItemsFollowWhatThereIsToActOn) {
  const auto only = Window(u"Only");
  tray.PrepareMenuItems();
  EXPECT_FALSE(trayHost.enabled[MenuItemId::RestoreAll]);
  EXPECT_FALSE(trayHost.enabled[MenuItemId::HideAll]);
  EXPECT_FALSE(trayHost.enabled[MenuItemId::MinimizeAll]);
  EXPECT_EQ(trayHost.enabled.count(MenuItemId::CloseAll), 0u);  // never touched here

  Window(u"Second");
  tray.PrepareMenuItems();
  EXPECT_TRUE(trayHost.enabled[MenuItemId::HideAll]);
  EXPECT_TRUE(trayHost.enabled[MenuItemId::MinimizeAll]);

  trayer.TrayWindow(only, TrayingDestination::Tray);
  tray.PrepareMenuItems();
  EXPECT_TRUE(trayHost.enabled[MenuItemId::RestoreAll]);
  EXPECT_FALSE(trayHost.enabled[MenuItemId::HideAll]);  // one candidate left
  EXPECT_GE(Count("popup forward"), 3);
}

TEST_F(MenuCommandsTest, EachBulkCommandDisablesItsItemWhileItRuns) {
  Window(u"A");
  Window(u"B");
  tray.MinimizeAll();
  EXPECT_EQ(trayer.ContainerCount(), 2);
  EXPECT_EQ(waysBack.icons.size(), 2u);
  tray.RestoreAll();
  EXPECT_EQ(trayer.ContainerCount(), 0);
  tray.HideAll();
  EXPECT_EQ(waysBack.entries.size(), 2u);
  for (const auto item : {MenuItemId::MinimizeAll, MenuItemId::RestoreAll, MenuItemId::HideAll}) {
    EXPECT_EQ(trayHost.enabledHistory[item], (std::vector<bool>{false, true})) << static_cast<int>(item);
  }
}

TEST_F(MenuCommandsTest, CloseAllAsksAndNoClosesNothingAndWritesNothing) {
  Window(u"A");
  dialog.answer = DialogResult::No;
  dialog.tickBox = true;
  const auto before = files.files.at(kSettings);
  tray.CloseAll();
  EXPECT_EQ(dialog.question, u"Are you sure that you want to close all windows?");
  EXPECT_EQ(Closed(), 0);
  EXPECT_FALSE(form.DontShowAnswers().DontShowCloseAllConf);
  EXPECT_EQ(files.files.at(kSettings), before);
  EXPECT_EQ(trayHost.enabledHistory[MenuItemId::CloseAll], (std::vector<bool>{false, true}));

  // Asked again, with the box cleared though it was ticked last time.
  tray.CloseAll();
  EXPECT_EQ(dialog.boxWhenShown, (std::vector<bool>{false, false}));
}

TEST_F(MenuCommandsTest, YesWithTheBoxWritesTheAnswerAtOnceAndStopsAsking) {
  Window(u"A");
  Window(u"B");
  dialog.tickBox = true;
  tray.CloseAll();
  EXPECT_EQ(Closed(), 2);
  EXPECT_TRUE(form.DontShowAnswers().DontShowCloseAllConf);
  EXPECT_NE(files.files.at(kSettings).find("DontShowCloseAllConf=1"), std::string::npos);
  tray.CloseAll();
  EXPECT_EQ(dialog.showings, 1);
  EXPECT_EQ(Closed(), 4);

  // Yes without the box: closes, asks again next time, writes nothing.
  fake::OptionsRig other;
  ASSERT_TRUE(other.program.StartUp());
  other.desktop.Add({.title = u"C"});
  const auto before = other.files.files.at(other.kSettings);
  other.tray.CloseAll();
  other.tray.CloseAll();
  EXPECT_EQ(other.dialog.showings, 2);
  EXPECT_EQ(other.files.files.at(other.kSettings), before);
}

// The modal loop of a question goes on handling the tray menu and the tray icon, so a second
// question can come while one is open. Each gets a dialog of its own and its own answer.
TEST_F(MenuCommandsTest, CloseAllAskedWhileTheCancelQuestionIsOpenGetsADialogOfItsOwn) {
  Window(u"A");
  tray.OpenSettings();
  view.checks[OptionsCheckBox::SkipAnimation] = !view.checks[OptionsCheckBox::SkipAnimation];
  dialog.tickBox = true;  // the cancel question: Yes, don't ask again
  dialog.prepareAnother = [](fake::FakeConfirmDialog& d) {
    d.answer = DialogResult::No;
    d.tickBox = true;
  };
  dialog.whileOpen = [&] { tray.CloseAll(); };
  form.Cancel();

  ASSERT_EQ(dialog.others.size(), 1u);
  const auto& closeAll = dialog.others[0];
  EXPECT_EQ(closeAll.question, kCloseAllQuestion);
  EXPECT_EQ(closeAll.boxWhenShown, (std::vector<bool>{false}));
  EXPECT_TRUE(closeAll.gone);
  // Its No closed nothing, and its ticked box counted for nothing.
  EXPECT_EQ(Closed(), 0);
  EXPECT_FALSE(form.DontShowAnswers().DontShowCloseAllConf);
  EXPECT_TRUE(trayHost.enabled[MenuItemId::CloseAll]);
  // The cancel question kept its text and its ticked box: its Yes left the window and stops asking.
  EXPECT_EQ(dialog.showings, 1);
  EXPECT_EQ(dialog.question, kCancelQuestion);
  EXPECT_FALSE(view.visible);
  EXPECT_TRUE(form.DontShowAnswers().DontShowCancelConf);
  EXPECT_NE(files.files.at(kSettings).find("DontShowCancelConf=1"), std::string::npos);
  EXPECT_EQ(files.files.at(kSettings).find("DontShowCloseAllConf=1"), std::string::npos);
}

TEST_F(MenuCommandsTest, TheCancelQuestionAskedWhileCloseAllAsksGetsADialogOfItsOwn) {
  Window(u"A");
  dialog.prepareAnother = [](fake::FakeConfirmDialog& d) { d.answer = DialogResult::No; };
  dialog.whileOpen = [&] {
    tray.OpenSettings();  // a double click on the tray icon
    view.checks[OptionsCheckBox::SkipAnimation] = !view.checks[OptionsCheckBox::SkipAnimation];
    form.Cancel();
  };
  tray.CloseAll();

  ASSERT_EQ(dialog.others.size(), 1u);
  EXPECT_EQ(dialog.others[0].question, kCancelQuestion);
  EXPECT_TRUE(dialog.others[0].gone);
  EXPECT_TRUE(view.visible);  // its No keeps the settings window open
  EXPECT_EQ(dialog.question, kCloseAllQuestion);
  EXPECT_EQ(Closed(), 1);  // and the close question's Yes closes
}

TEST_F(MenuCommandsTest, AQuestionThatGetsNoDialogOfItsOwnIsNotPutIntoTheOpenOne) {
  Window(u"A");
  dialog.answer = DialogResult::No;
  dialog.anotherFails = true;
  dialog.whileOpen = [&] {
    tray.OpenSettings();
    view.checks[OptionsCheckBox::SkipAnimation] = !view.checks[OptionsCheckBox::SkipAnimation];
    EXPECT_THROW(form.Cancel(), Error);
  };
  tray.CloseAll();
  EXPECT_EQ(dialog.question, kCloseAllQuestion);
  EXPECT_EQ(dialog.showings, 1);
  EXPECT_TRUE(view.visible);  // the failed question left the window as it was
  EXPECT_EQ(Closed(), 0);
}

TEST_F(MenuCommandsTest, AFailedWriteOfTheAnswerEndsTheCommandWithTheError) {
  Window(u"A");
  dialog.tickBox = true;
  files.failWrites.insert(kSettings);
  EXPECT_THROW(tray.CloseAll(), Error);
  EXPECT_EQ(Closed(), 0);
  EXPECT_TRUE(form.DontShowAnswers().DontShowCloseAllConf);  // not asked again this run
  EXPECT_TRUE(trayHost.enabled[MenuItemId::CloseAll]);
}

}  // namespace
}  // namespace wrenfold
