#include <gtest/gtest.h>

#include <string>

#include "app/CommandLine.h"
#include "support/OptionsRig.h"

namespace wrenfold {
namespace {

std::string Narrow(const std::u16string& text) { return Utf16ToUtf8(text); }

TEST(CommandLine, SplitsAsTheRuntimeDoes) {
  struct Case {
    std::u16string_view line;
    std::vector<std::u16string> arguments;
  };
  const Case cases[] = {
      {u"wrenfold.exe", {u"wrenfold.exe"}},
      {u"\"C:\\Program Files\\W\\wrenfold.exe\" /tray x", {u"C:\\Program Files\\W\\wrenfold.exe", u"/tray", u"x"}},
      {u"w.exe  /tray   \"Untitled - Notepad\"", {u"w.exe", u"/tray", u"Untitled - Notepad"}},
      {u"w.exe a\\\\b \"c\\\"d\" e\\\\\\\"f", {u"w.exe", u"a\\\\b", u"c\"d", u"e\\\"f"}},
      {u"w.exe \"a \"\"b\"\" c\"", {u"w.exe", u"a \"b\" c"}},
      {u"w.exe \"unclosed title", {u"w.exe", u"unclosed title"}},
      {u"w.exe \"\"", {u"w.exe", u""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << Narrow(std::u16string(c.line));
}

TEST(CommandLine, EveryVerbOfTheTableIsReadHandedOverAndListed) {
  for (const auto& row : kVerbs) {
    SCOPED_TRACE(Narrow(std::u16string(row.name)));
    const std::u16string argument = row.takesPattern ? u" \"Some window\"" : u"";
    for (const auto name : {row.name, row.alias}) {
      if (name.empty()) continue;
      const auto parsed = ParseCommandLine(u"w.exe -" + std::u16string(name) + argument);
      EXPECT_TRUE(parsed.error.empty()) << Narrow(parsed.error);
      EXPECT_EQ(parsed.command.verb, row.verb);
    }
    // Without its pattern, or with one it does not take: a usage error.
    EXPECT_FALSE(ParseCommandLine(u"w.exe /" + std::u16string(row.name) + (row.takesPattern ? u"" : u" extra")).error.empty());
    // Handed over as it was read, or (help) never.
    const auto command = ParseCommandLine(u"w.exe /" + std::u16string(row.name) + argument).command;
    const auto data = EncodeCommand(command);
    EXPECT_EQ(DecodeCommand(data.data(), data.size()), row.handedOver ? std::optional<Command>(command) : std::nullopt);
    EXPECT_NE(UsageText().find(u"  /" + std::u16string(row.name)), std::u16string::npos);
  }
  // A number no verb has is no command.
  Command unknown{Verb::Exit, {}};
  auto data = EncodeCommand(unknown);
  data[1] = static_cast<std::uint8_t>(std::size(kVerbs) + 1);
  EXPECT_EQ(DecodeCommand(data.data(), data.size()), std::nullopt);
}

TEST(CommandLine, VerbsPatternsAndUsageErrors) {
  struct Case {
    std::u16string line;
    Command command;
    bool error;
  };
  const std::u16string tooLong(kMaxPatternLength + 1, u'x');
  const Case cases[] = {
      {u"w.exe", {}, false},
      {u"w.exe /tray \"* - Notepad\"", {Verb::Tray, {PatternKind::Title, u"* - Notepad"}}, false},
      {u"w.exe -HIDE Untitled - Notepad", {Verb::Hide, {PatternKind::Title, u"Untitled - Notepad"}}, false},
      {u"w.exe /Restore exe:NOTEPAD.exe", {Verb::Restore, {PatternKind::Exe, u"NOTEPAD.exe"}}, false},
      {u"w.exe /tray CLASS:Notepad", {Verb::Tray, {PatternKind::Class, u"Notepad"}}, false},
      {u"w.exe /tray 0x1A2b", {Verb::Tray, {PatternKind::Handle, u"", 0x1A2B}}, false},
      {u"w.exe /restoreall", {Verb::RestoreAll}, false},
      {u"w.exe -exit", {Verb::Exit}, false},
      {u"w.exe /?", {Verb::Help}, false},
      {u"w.exe /help", {Verb::Help}, false},
      {u"w.exe /tray", {}, true},                // no pattern
      {u"w.exe /tray \"\"", {}, true},
      {u"w.exe /tray exe:", {}, true},
      {u"w.exe /tray 0x", {}, true},             // no handle
      {u"w.exe /tray 0xZZ", {}, true},
      {u"w.exe /tray 0x0", {}, true},
      {u"w.exe /tray 0x10000000000000000", {}, true},
      {u"w.exe /trayx a", {}, true},             // unknown
      {u"w.exe tray a", {}, true},               // no sign
      {u"w.exe /", {}, true},
      {u"w.exe /restoreall now", {}, true},      // too many
      {u"w.exe /tray " + tooLong, {}, true},
      {u"w.exe /tray " + std::u16string(20000, u'a'), {}, true},
      {u"w.exe /tray a\xD800" u"b", {}, true},   // a lone surrogate
      {u"w.exe /tray \U0001F600*", {Verb::Tray, {PatternKind::Title, u"\U0001F600*"}}, false},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseCommandLine(c.line);
    const auto shown = Narrow(c.line.substr(0, 60));
    EXPECT_EQ(!parsed.error.empty(), c.error) << shown << ": " << Narrow(parsed.error);
    if (!c.error) {
      EXPECT_EQ(parsed.command, c.command) << shown;
    }
  }
  EXPECT_EQ(ParseCommandLine(u"w.exe /tray " + std::u16string(kMaxPatternLength, u'x')).error, u"");
}

TEST(CommandLine, TheMessageCarriesEveryCommandAndNothingElse) {
  const Command commands[] = {
      {Verb::Tray, {PatternKind::Title, u"* - Notepad \U0001F600"}}, {Verb::Hide, {PatternKind::Exe, u"n*.exe"}},
      {Verb::Restore, {PatternKind::Class, u"Edit"}}, {Verb::Tray, {PatternKind::Handle, u"", 0xFFFFFFFF0001}},
      {Verb::RestoreAll, {}}, {Verb::Exit, {}}};
  for (const auto& command : commands) {
    const auto data = EncodeCommand(command);
    EXPECT_EQ(DecodeCommand(data.data(), data.size()), command);
    // Cut short or grown by a byte, it is no command.
    EXPECT_FALSE(DecodeCommand(data.data(), data.size() - 1));
    auto longer = data;
    longer.push_back(0);
    EXPECT_FALSE(DecodeCommand(longer.data(), longer.size()));
  }
  const auto damaged = [](const Command& command, std::size_t at, std::uint8_t value) {
    auto data = EncodeCommand(command);
    data[at] = value;
    return DecodeCommand(data.data(), data.size()).has_value();
  };
  const Command tray{Verb::Tray, {PatternKind::Title, u"x"}};
  EXPECT_FALSE(damaged(tray, 0, 2));     // another version
  EXPECT_FALSE(damaged(tray, 1, 0));     // no verb
  EXPECT_FALSE(damaged(tray, 1, static_cast<std::uint8_t>(Verb::Help)));
  EXPECT_FALSE(damaged(tray, 1, 99));
  EXPECT_FALSE(damaged(tray, 2, 9));     // no such kind
  EXPECT_FALSE(damaged(tray, 3, 1));
  EXPECT_FALSE(damaged(tray, 16, 0));    // a pattern holding nothing
  EXPECT_FALSE(damaged({Verb::Tray, {PatternKind::Title, u"\xD800" u"a"}}, 0, 1));
  EXPECT_FALSE(damaged({Verb::Exit, {}}, 2, static_cast<std::uint8_t>(PatternKind::Handle)));
  EXPECT_FALSE(DecodeCommand(nullptr, 0));
  const auto huge = std::vector<std::uint8_t>(1 << 20);
  EXPECT_FALSE(DecodeCommand(huge.data(), huge.size()));

  EXPECT_EQ(CountOf(AnswerOf(0)), 0u);
  EXPECT_EQ(CountOf(AnswerOf(3)), 3u);
  EXPECT_EQ(CountOf(AnswerOf(1000000)), kMaxCount);
  EXPECT_FALSE(CountOf(0));
  EXPECT_FALSE(CountOf(kAnswerAskAgain));
}

TEST(CommandLine, TheOutcomeLineAndExitCode) {
  const Command tray{Verb::Tray, {PatternKind::Exe, u"notepad.exe"}};
  EXPECT_EQ(DescribeOutcome(tray, 2, true).code, ExitCode::Done);
  EXPECT_EQ(DescribeOutcome(tray, 2, true).line, u"Put away 2 windows.");
  EXPECT_EQ(DescribeOutcome(tray, 0, true).code, ExitCode::NothingDone);
  EXPECT_EQ(DescribeOutcome(tray, 0, true).line, u"No window matching \"exe:notepad.exe\" was put away.");
  EXPECT_EQ(DescribeOutcome(tray, std::nullopt, true).code, ExitCode::NoAnswer);
  EXPECT_EQ(DescribeOutcome({Verb::RestoreAll}, std::nullopt, false).code, ExitCode::NothingDone);
  EXPECT_EQ(DescribeOutcome({Verb::RestoreAll}, 0, true).code, ExitCode::NothingDone);
  EXPECT_EQ(DescribeOutcome({Verb::Restore, {PatternKind::Handle, u"", 0xAB}}, 1, true).line,
            u"Brought back 1 window.");
}

class CommandsTest : public ::testing::Test, public fake::OptionsRig {
 protected:
  std::intptr_t Send(const Command& command) {
    const auto data = EncodeCommand(command);
    return program.HandleCommand(data.data(), data.size());
  }
};

TEST_F(CommandsTest, TheRunningProgramCarriesEachVerbOutOnTheMatchingWindows) {
  ASSERT_TRUE(program.StartUp());
  trayer.DefaultSettings().SkipAnimation = true;
  AppSettingsList list;
  list.Add("calc.exe").UseWrenfold = false;
  trayer.SetSpecialSettings(std::move(list));
  const auto notes = desktop.Add({.className = "Notepad", .title = u"Notes - Notepad", .exePath = "C:\\w\\notepad.exe"});
  const auto todo = desktop.Add({.className = "Notepad", .title = u"Todo - Notepad", .exePath = "C:\\w\\notepad.exe"});
  const auto calc = desktop.Add({.className = "Calc", .title = u"Calculator", .exePath = "C:\\w\\calc.exe"});
  const auto tool = desktop.Add({.className = "Tip", .title = u"Notes tip", .exStyle = style::ToolWindow,
                                 .exePath = "C:\\w\\notepad.exe"});

  EXPECT_EQ(Send({Verb::Tray, {PatternKind::Title, u"notes*"}}), AnswerOf(1));  // letter case aside, no tool window
  EXPECT_TRUE(trayer.HoldsWindow(notes));
  EXPECT_FALSE(trayer.HoldsWindow(tool));
  EXPECT_EQ(Send({Verb::Tray, {PatternKind::Title, u"notes*"}}), AnswerOf(0));  // held already
  EXPECT_EQ(Send({Verb::Hide, {PatternKind::Exe, u"CALC.EXE"}}), AnswerOf(0));  // left alone by its settings
  EXPECT_EQ(Send({Verb::Hide, {PatternKind::Class, u"note*"}}), AnswerOf(1));
  EXPECT_EQ(waysBack.entries.size(), 1u);
  EXPECT_EQ(Send({Verb::Restore, {PatternKind::Handle, u"", todo.value}}), AnswerOf(1));
  EXPECT_TRUE(desktop.IsVisible(todo));
  EXPECT_EQ(Send({Verb::Restore, {PatternKind::Title, u"nothing*"}}), AnswerOf(0));
  EXPECT_EQ(Send({Verb::Tray, {PatternKind::Handle, u"", calc.value}}), AnswerOf(0));

  // Busy: ask again, nothing done.
  {
    BusyScope busy(trayer);
    EXPECT_EQ(Send({Verb::RestoreAll}), kAnswerAskAgain);
  }
  EXPECT_EQ(Send({Verb::RestoreAll}), AnswerOf(1));
  EXPECT_TRUE(desktop.IsVisible(notes));
  EXPECT_EQ(Send({Verb::RestoreAll}), AnswerOf(0));

  EXPECT_EQ(program.HandleCommand("junk", 4), 0);
  EXPECT_EQ(trayHost.closeRequests, 0);
  EXPECT_EQ(Send({Verb::Exit}), AnswerOf(1));
  EXPECT_EQ(trayHost.closeRequests, 1);
}

TEST_F(CommandsTest, BringingBackCountsOnlyTheWindowsShownNotThoseClosedOrBackByThemselves) {
  struct Case {
    const char* what;
    Command command;
  };
  const Case cases[] = {
      {"/restoreall", {Verb::RestoreAll, {}}},
      {"/restore", {Verb::Restore, {PatternKind::Title, u"Report*"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake::OptionsRig t;
    ASSERT_TRUE(t.program.StartUp());
    t.trayer.DefaultSettings().SkipAnimation = true;
    const auto held = t.desktop.Add({.title = u"Report 1"});
    const auto closed = t.desktop.Add({.title = u"Report 2"});
    const auto back = t.desktop.Add({.title = u"Report 3"});
    for (const auto window : {held, closed, back}) ASSERT_EQ(t.trayer.TrayWindow(window, TrayingDestination::Tray), window);
    t.desktop.Close(closed);
    t.desktop[back].visible = true;  // shown by its program, our hide long landed
    const auto data = EncodeCommand(c.command);
    EXPECT_EQ(t.program.HandleCommand(data.data(), data.size()), AnswerOf(1));
    EXPECT_TRUE(t.desktop.IsVisible(held));
    EXPECT_FALSE(t.trayer.HoldsWindow(held) || t.trayer.HoldsWindow(back));
    t.trayer.WatchWindows();  // a closed window no pattern matches goes with the watch
    EXPECT_EQ(t.trayer.ContainerCount(), 0);

    // Only windows that came back by themselves or closed: none brought back, nothing done.
    for (const auto window : {held, back}) ASSERT_EQ(t.trayer.TrayWindow(window, TrayingDestination::Hide), window);
    t.desktop[held].visible = true;
    t.desktop.Close(back);
    EXPECT_EQ(t.program.HandleCommand(data.data(), data.size()), AnswerOf(0));
    EXPECT_EQ(DescribeOutcome(c.command, 0, true).code, ExitCode::NothingDone);
  }
}

TEST_F(CommandsTest, BeforeStartUpHasFinishedTheSenderAsksAgain) {
  EXPECT_EQ(Send({Verb::Exit}), kAnswerAskAgain);
}

}  // namespace
}  // namespace wrenfold
