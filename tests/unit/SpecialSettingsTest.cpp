#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/OptionsRig.h"
#include "support/VersionBlockBuilder.h"
#include "ui/Options.h"

namespace wrenfold {
namespace {

using enum SpecialCheckBox;
using fake::FakeSpecialSettingsDialog;
using fake::OptionsRig;
using Captions = std::vector<std::u16string>;

// The settings window opened on three applications, the second without a description, and the
// Special settings page.
class SpecialSettingsTest : public ::testing::Test, public OptionsRig {
 protected:
  SpecialSettingsTest() {
    files.files[kSettings] =
        "[Default]\r\nHideByRC=1\r\n"
        "[SpecApp0]\r\nAppName=Mail.exe\r\nAppFullName=C:\\Mail\\Mail.exe\r\nAppDescription=Mail client\r\n"
        "UseWrenfold=1\r\n"
        "[SpecApp1]\r\nAppName=tool.exe\r\nAppFullName=C:\\Tools\\tool.exe\r\nUseWrenfold=1\r\n"
        "[SpecApp2]\r\nAppName=Browser.exe\r\nAppFullName=C:\\Web\\Browser.exe\r\nAppDescription=A browser\r\n"
        "UseWrenfold=1\r\n";
    EXPECT_TRUE(program.StartUp());
    tray.OpenSettings();
  }

  fake::FakeSpecialSettingsList& list = view.specialList;
  FakeSpecialSettingsDialog& dialog = view.specialDialog;
  // The trayer's records changed, as another opening's Save would leave them, and the window
  // opened again on them.
  void ReopenWith(const std::function<void(AppSettingsList&)>& change) {
    auto records = trayer.SpecialSettings().Clone();
    change(records);
    trayer.SetSpecialSettings(std::move(records));
    form.Cancel();
    tray.OpenSettings();
  }

  Captions Names() const { return list.Captions(); }
  std::vector<std::string> RecordNames() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < EditedRecords().Count(); ++i) names.push_back(EditedRecords()[i].AppName);
    return names;
  }
  int EntryOf(const std::u16string& caption) const {
    const auto names = Names();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == caption) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no entry";
    return -1;
  }
  // The user picks a file in New's dialog; the per-application dialog is answered by `user`.
  void New(const std::u16string& path, std::function<bool(FakeSpecialSettingsDialog&)> user) {
    list.chosenFile = path;
    dialog.user = std::move(user);
    form.AddEntry();
  }
  void Rename(const std::u16string& from, std::u16string to) {
    const int entry = EntryOf(from);
    form.EntryRenamed(entry, to);
    renamedText = to;
  }
  std::u16string renamedText;
};

bool PressOk(FakeSpecialSettingsDialog&) { return true; }
bool PressCancel(FakeSpecialSettingsDialog&) { return false; }

TEST_F(SpecialSettingsTest, ShowingListsTheRecordsInListOrderWithAFreshIconForEveryRecordWithoutOne) {
  EXPECT_EQ(Names(), (Captions{u"Mail.exe", u"tool.exe", u"Browser.exe"}));
  EXPECT_EQ(list.entries[0].description, u"Mail client");
  EXPECT_EQ(list.entries[1].description, u"");
  EXPECT_EQ(list.icons, (std::vector<std::string>{"C:\\Mail\\Mail.exe", "C:\\Tools\\tool.exe", "C:\\Web\\Browser.exe"}));
  EXPECT_EQ(list.entries[2].image, 2);

  // The records keep -1, so the next showing appends their icons again; a record with an image
  // index keeps its picture.
  ReopenWith([](AppSettingsList& records) { records[1].ImageIndex = 1; });
  EXPECT_EQ(list.icons.size(), 5u);
  EXPECT_EQ(list.entries[0].image, 3);
  EXPECT_EQ(list.entries[1].image, 1);
  EXPECT_EQ(list.entries[2].image, 4);
  EXPECT_EQ(EditedRecords()[0].ImageIndex, -1);
}

TEST_F(SpecialSettingsTest, NewAddsTheProgramSwitchedOffWithItsDescriptionAndOkKeepsItSelected) {
  versions.Add("C:\\Program Files\\Editor\\edit.exe",
               fake::TypicalVersionBlock(u"Text editor", {{0x0409, 0x04E4}}));
  bool boxWhenShown = true;
  New(u"C:\\Program Files\\Editor\\edit.exe", [&](FakeSpecialSettingsDialog& d) {
    boxWhenShown = d.checks[UseWrenfold];
    EXPECT_FALSE(d.hidingOptionsEnabled);
    EXPECT_EQ(d.caption, u"Settings for: edit.exe");
    EXPECT_EQ(d.description, u"Text editor");
    d.checks[UseWrenfold] = true;
    form.AppEditor().UseWrenfoldToggled();
    EXPECT_TRUE(d.hidingOptionsEnabled);
    d.destination = 1;
    return true;
  });
  EXPECT_FALSE(boxWhenShown);
  ASSERT_EQ(EditedRecords().Count(), 4u);
  const auto records = EditedRecords();
  const auto& record = records[3];
  EXPECT_EQ(record.AppName, "edit.exe");
  EXPECT_EQ(record.AppFullName, "C:\\Program Files\\Editor\\edit.exe");
  EXPECT_EQ(record.AppDescription, u"Text editor");
  EXPECT_TRUE(record.UseWrenfold);
  EXPECT_EQ(record.RClickMinDest, TrayingDestination::Hide);
  EXPECT_EQ(record.ImageIndex, 3);  // after the three icons of the showing
  EXPECT_EQ(list.Selected(), 3);
  EXPECT_EQ(list.entries[3].caption, u"edit.exe");
  EXPECT_EQ(list.entries[3].description, u"Text editor");
  EXPECT_EQ(list.entries[3].image, 3);
  EXPECT_TRUE(form.HasUnsavedChanges());

  // Ok without touching the box leaves a new entry switched off; without readable version
  // information the description is empty.
  New(u"D:\\bare.exe", PressOk);
  ASSERT_EQ(EditedRecords().Count(), 5u);
  EXPECT_FALSE(EditedRecords()[4].UseWrenfold);
  EXPECT_EQ(EditedRecords()[4].AppDescription, u"");
  EXPECT_EQ(list.entries[4].description, u"");
}

TEST_F(SpecialSettingsTest, CancelInTheDialogTakesTheAdditionBackAndSelectsTheEntryThatWasLast) {
  form.ColumnClicked(0);  // sorted by name: Browser, Mail, tool
  ASSERT_EQ(Names(), (Captions{u"Browser.exe", u"Mail.exe", u"tool.exe"}));
  New(u"C:\\x\\Alpha.exe", PressCancel);
  EXPECT_EQ(RecordNames(), (std::vector<std::string>{"Mail.exe", "tool.exe", "Browser.exe"}));
  EXPECT_EQ(Names(), (Captions{u"Browser.exe", u"Mail.exe", u"tool.exe"}));
  EXPECT_EQ(list.Selected(), 2);  // tool.exe stood last while the new entry was being added
  EXPECT_EQ(list.icons.size(), 4u);  // its icon stays in the image list
  EXPECT_TRUE(list.SortType());
  EXPECT_FALSE(form.HasUnsavedChanges());

  // With an empty list, nothing is selected after the take-back.
  for (int i = 0; i < 3; ++i) {
    list.Select(0);
    form.DeleteSelected();
  }
  ASSERT_EQ(list.Count(), 0);
  New(u"C:\\x\\Alpha.exe", PressCancel);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(EditedRecords().Count(), 0u);
  EXPECT_EQ(list.Selected(), -1);
}

TEST_F(SpecialSettingsTest, PickingAListedNameInAnyCaseOpensTheListedEntryAndAddsNothing) {
  list.Select(0);
  New(u"E:\\Other Folder\\TOOL.EXE", [&](FakeSpecialSettingsDialog& d) {
    EXPECT_EQ(d.caption, u"Settings for: tool.exe");
    EXPECT_TRUE(d.checks[UseWrenfold]);
    d.description = u"Tool";
    return true;
  });
  ASSERT_EQ(list.messages.size(), 1u);
  EXPECT_EQ(list.messages[0].first, MessageKind::Information);
  EXPECT_EQ(list.messages[0].second, u"Item TOOL.EXE already exists!");
  EXPECT_EQ(EditedRecords().Count(), 3u);
  EXPECT_EQ(EditedRecords()[1].AppFullName, "C:\\Tools\\tool.exe");
  EXPECT_EQ(EditedRecords()[1].AppDescription, u"Tool");
  EXPECT_EQ(list.entries[1].description, u"Tool");
  EXPECT_EQ(list.Selected(), 1);

  // Cancel on a listed entry takes nothing away.
  New(u"E:\\tool.exe", PressCancel);
  EXPECT_EQ(EditedRecords().Count(), 3u);
  EXPECT_EQ(list.Count(), 3);

  // Cancelling the file dialog does nothing at all.
  list.chosenFile.reset();
  form.AddEntry();
  EXPECT_EQ(dialog.showings, 2);
}

TEST_F(SpecialSettingsTest, TheDialogWritesBackOnOkOnlyAndShowsTheRecordNextTime) {
  list.Select(EntryOf(u"Mail.exe"));
  dialog.user = [](FakeSpecialSettingsDialog& d) {
    d.checks[HideByRC] = false;
    d.checks[ReplMinWithTray] = true;
    d.destination = 1;
    d.description = u"";
    return false;
  };
  form.EditSelected();
  EXPECT_TRUE(EditedRecords()[0].HideByRC);
  EXPECT_EQ(EditedRecords()[0].AppDescription, u"Mail client");
  EXPECT_EQ(list.entries[0].description, u"Mail client");
  EXPECT_FALSE(form.HasUnsavedChanges());

  // Fields without a control stay as they are.
  ReopenWith([](AppSettingsList& records) {
    records[0].ShowInAltTab = true;
    records[0].SkipAnimation = true;
  });
  list.Select(EntryOf(u"Mail.exe"));
  dialog.user = [](FakeSpecialSettingsDialog& d) {
    d.checks[HideByRC] = false;
    d.checks[ShowOnFocusSteal] = false;
    d.destination = 1;
    d.description = u"";  // an emptied description is taken as it is
    return true;
  };
  form.EditSelected();  // Modify runs the same handler
  EXPECT_FALSE(EditedRecords()[0].HideByRC);
  EXPECT_FALSE(EditedRecords()[0].ShowOnFocusSteal);
  EXPECT_FALSE(EditedRecords()[0].ReplMinWithTray);
  EXPECT_EQ(EditedRecords()[0].RClickMinDest, TrayingDestination::Hide);
  EXPECT_EQ(EditedRecords()[0].AppDescription, u"");
  EXPECT_EQ(list.entries[0].description, u"");
  EXPECT_TRUE(EditedRecords()[0].ShowInAltTab);
  EXPECT_TRUE(EditedRecords()[0].SkipAnimation);
  EXPECT_EQ(EditedRecords()[0].AppName, "Mail.exe");
  EXPECT_EQ(EditedRecords()[0].AppFullName, "C:\\Mail\\Mail.exe");

  // The next opening shows the record, whatever the last one left in the controls.
  dialog.checks[HideByRC] = true;
  dialog.destination = 0;
  dialog.user = [](FakeSpecialSettingsDialog& d) {
    EXPECT_FALSE(d.checks[HideByRC]);
    EXPECT_EQ(d.destination, 1);
    EXPECT_TRUE(d.hidingOptionsEnabled);
    return false;
  };
  form.EditSelected();
  EXPECT_EQ(dialog.showings, 3);

  // A record switched off shows its options disabled, also when the box was unchecked already.
  list.Select(EntryOf(u"Browser.exe"));
  dialog.user = [](FakeSpecialSettingsDialog& d) {
    d.checks[UseWrenfold] = false;
    return true;
  };
  form.EditSelected();
  dialog.checks[UseWrenfold] = false;
  dialog.hidingOptionsEnabled = true;
  list.Select(EntryOf(u"Browser.exe"));
  dialog.user = PressCancel;
  form.EditSelected();
  EXPECT_FALSE(dialog.hidingOptionsEnabledWhenShown);

  // Without a selected entry nothing opens.
  list.Select(-1);
  form.EditSelected();
  EXPECT_EQ(dialog.showings, 5);
}

TEST_F(SpecialSettingsTest, RulesAreSetInTheDialogShownInTheListSortedByAndSaved) {
  list.Select(EntryOf(u"Mail.exe"));
  dialog.user = [](FakeSpecialSettingsDialog& d) {
    EXPECT_FALSE(d.checks[PutAwayOnOpen]);
    EXPECT_EQ(d.patterns[SpecialPattern::WindowTitle], u"");
    d.checks[PutAwayOnOpen] = true;
    d.patterns[SpecialPattern::WindowTitle] = u"*Inbox*";
    d.patterns[SpecialPattern::WindowClass] = u"MailFrame";
    return true;
  };
  form.EditSelected();
  EXPECT_TRUE(EditedRecords()[0].PutAwayOnOpen);
  EXPECT_EQ(EditedRecords()[0].WindowTitle, u"*Inbox*");
  EXPECT_EQ(EditedRecords()[0].WindowClass, u"MailFrame");
  EXPECT_EQ(list.entries[static_cast<std::size_t>(EntryOf(u"Mail.exe"))].rule,
            u"Away as they open; title *Inbox*; class MailFrame");
  EXPECT_TRUE(form.HasUnsavedChanges());

  // The next opening shows the rule; a record without one shows none.
  dialog.user = [](FakeSpecialSettingsDialog& d) {
    EXPECT_TRUE(d.checks[PutAwayOnOpen]);
    EXPECT_EQ(d.patterns[SpecialPattern::WindowClass], u"MailFrame");
    return false;
  };
  form.EditSelected();
  EXPECT_EQ(list.entries[static_cast<std::size_t>(EntryOf(u"Browser.exe"))].rule, u"");

  // The Rule column sorts like the others.
  form.ColumnClicked(2);
  form.ColumnClicked(2);
  EXPECT_EQ(list.Captions().front(), u"Mail.exe");

  form.Save();
  EXPECT_TRUE(trayer.Lookup().AnyPutAwayOnOpen());
  EXPECT_NE(files.files.at(kSettings).find("PutAwayOnOpen=1\r\nWindowTitle=*Inbox*\r\nWindowClass=MailFrame\r\n"),
            std::string::npos);
}

TEST_F(SpecialSettingsTest, DeleteAsksAndSelectsTheEntryAbove) {
  form.ColumnClicked(0);
  form.ColumnClicked(0);  // by name, descending: tool, Mail, Browser
  ASSERT_EQ(Names(), (Captions{u"tool.exe", u"Mail.exe", u"Browser.exe"}));

  list.Select(1);
  list.warningAnswer = false;
  form.DeleteSelected();
  ASSERT_EQ(list.warnings, (Captions{u"Are you sure that you want to delete special settings for \"Mail.exe\"?"}));
  EXPECT_EQ(EditedRecords().Count(), 3u);

  list.warningAnswer = true;
  form.DeleteSelected();
  EXPECT_EQ(RecordNames(), (std::vector<std::string>{"tool.exe", "Browser.exe"}));
  EXPECT_EQ(Names(), (Captions{u"tool.exe", u"Browser.exe"}));
  EXPECT_EQ(list.Selected(), 0);

  // The first entry deleted: none is selected after.
  form.DeleteSelected();
  EXPECT_EQ(Names(), (Captions{u"Browser.exe"}));
  EXPECT_EQ(list.Selected(), -1);
  form.DeleteSelected();  // nothing selected: no question
  EXPECT_EQ(list.warnings.size(), 3u);
}

TEST_F(SpecialSettingsTest, RenameRefusesInvalidNamesAndNamesThatExistInAnyCase) {
  struct {
    std::u16string to;
    std::u16string message;
  } const refused[] = {
      {u"dir\\tool.exe", u"Invalid file name - \"dir\\tool.exe\"!"},
      {u"c:tool.exe", u"Invalid file name - \"c:tool.exe\"!"},
      {u"a|b.exe", u"Invalid file name - \"a|b.exe\"!"},
      {u"", u"Invalid file name - \"\"!"},
      {u"\u0416.exe", u"Invalid file name - \"\u0416.exe\"!"},  // not in the code page
      {u"MAIL.EXE", u"File name \"MAIL.EXE\" already exists!"},
      {u"tool.exe", u"File name \"tool.exe\" already exists!"},  // the entry's own, unchanged
      {u"Tool.exe", u"File name \"Tool.exe\" already exists!"},
  };
  for (const auto& c : refused) {
    list.messages.clear();
    Rename(u"tool.exe", c.to);
    ASSERT_EQ(list.messages.size(), 1u);
    EXPECT_EQ(list.messages[0].first, MessageKind::Error);
    EXPECT_EQ(list.messages[0].second, c.message);
    EXPECT_EQ(renamedText, u"tool.exe");
    EXPECT_EQ(Names()[1], u"tool.exe");
    EXPECT_EQ(EditedRecords()[1].AppName, "tool.exe");
  }

  // Sorted by name, a rename takes the record along and re-sorts the list.
  form.ColumnClicked(0);
  list.messages.clear();
  Rename(u"tool.exe", u"Atool*.exe");
  EXPECT_TRUE(list.messages.empty());
  EXPECT_EQ(EditedRecords()[1].AppName, "Atool*.exe");
  EXPECT_EQ(EditedRecords()[1].AppFullName, "C:\\Tools\\tool.exe");
  EXPECT_EQ(Names(), (Captions{u"Atool*.exe", u"Browser.exe", u"Mail.exe"}));
}

TEST_F(SpecialSettingsTest, HeaderClicksSortAscendingThenReverseAndSurviveHidingTheWindow) {
  struct {
    int column;
    Captions order;
  } const clicks[] = {
      {0, {u"Browser.exe", u"Mail.exe", u"tool.exe"}},
      {0, {u"tool.exe", u"Mail.exe", u"Browser.exe"}},
      {0, {u"Browser.exe", u"Mail.exe", u"tool.exe"}},
      // by description: the empty one first, then "a browser", "mail client"
      {1, {u"tool.exe", u"Browser.exe", u"Mail.exe"}},
      {1, {u"Mail.exe", u"Browser.exe", u"tool.exe"}},
  };
  for (const auto& click : clicks) {
    form.ColumnClicked(click.column);
    EXPECT_EQ(Names(), click.order) << "column " << click.column;
  }

  // Hidden and shown again: refilled in list order, then sorted as before.
  form.Cancel();
  ASSERT_FALSE(view.visible);
  EXPECT_FALSE(list.SortType());
  tray.OpenSettings();
  EXPECT_TRUE(list.SortType());
  EXPECT_EQ(Names(), (Captions{u"Mail.exe", u"Browser.exe", u"tool.exe"}));
  // A later re-sort after New keeps column and direction.
  versions.Add("C:\\z\\zed.exe", fake::TypicalVersionBlock(u"Zed editor", {{0x0409, 0x04E4}}));
  New(u"C:\\z\\zed.exe", PressOk);
  EXPECT_EQ(Names(), (Captions{u"zed.exe", u"Mail.exe", u"Browser.exe", u"tool.exe"}));
  form.ColumnClicked(0);
  EXPECT_EQ(Names(), (Captions{u"Browser.exe", u"Mail.exe", u"tool.exe", u"zed.exe"}));
}

TEST_F(SpecialSettingsTest, CompareEntriesLowersTheKeysAndPutsAPrefixFirst) {
  const SpecialEntry a{u"ABC", u""}, b{u"abcd", u"x"}, c{u"abc", u"y"};
  EXPECT_EQ(form.CompareEntries(a, b), -1);
  EXPECT_EQ(form.CompareEntries(b, a), 1);
  EXPECT_EQ(form.CompareEntries(a, c), 0);
  form.ColumnClicked(1);
  form.ColumnClicked(1);  // by description, descending
  EXPECT_EQ(form.CompareEntries(a, b), 1);
  EXPECT_EQ(form.CompareEntries(b, c), 1);
  EXPECT_EQ(form.CompareEntries(c, b), -1);
}

TEST_F(SpecialSettingsTest, TheButtonsFollowWhetherTheReportedEntryIsStillListed) {
  using enum SpecialButton;
  form.EntrySelected(7);
  for (const auto button : {Add, Edit, Delete}) EXPECT_FALSE(list.buttons[button]);
  list.Select(1);  // the notification enables them again
  for (const auto button : {Add, Edit, Delete}) EXPECT_TRUE(list.buttons[button]);
}

}  // namespace
}  // namespace wrenfold
