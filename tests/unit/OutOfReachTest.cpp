// Windows of programs that run as administrator, met by the put-away shortcut and by commands: left
// alone, said once per program in a balloon of the main icon, and in the trace each time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "support/OptionsRig.h"
#include "support/TraceLines.h"

namespace wrenfold {
namespace {

using fake::Hex;

constexpr std::uint32_t kElevated = 40;  // a process that runs as administrator
const std::string kRegedit = "C:\\Windows\\regedit.exe";
const std::string kDiskTool = "C:\\Tools\\DiskTool.exe";

struct Rig : fake::OptionsRig {
  Rig() {
    desktop.processesAboveUs.insert(kElevated);
    versions.Add(kRegedit, fake::TypicalVersionBlock(u"Registry Editor", {{0x0409, 0x04E4}}));
    files.files[kSettings] = "[Default]\r\nSkipAnimation=1\r\n";
    EXPECT_TRUE(program.StartUp());
  }
  WindowId Window(std::u16string title, std::string exe, std::uint32_t process) {
    return desktop.Add({.title = std::move(title), .exePath = std::move(exe), .processId = process});
  }
  // Requests made to the window since the start.
  [[nodiscard]] int RequestsTo(WindowId window) const {
    int n = 0;
    for (const auto& call : desktop.calls) n += call.ends_with(" " + Hex(window));
    return n;
  }
  std::vector<fake::FakeShortcutHost::Balloon>& Balloons() { return trayHost.shortcuts.balloons; }
};

std::u16string Told(std::u16string_view program) {
  std::u16string text(kOutOfReachText);
  return text.replace(text.find(u"%s"), 2, program);
}

// Each way that puts a window away on the user's word, asked for the window: how many it put away.
struct Way {
  const char* name;
  std::function<std::size_t(Rig&, WindowId)> ask;
};
const Way kWays[] = {
    {"the put-away shortcut",
     [](Rig& t, WindowId window) {
       const int before = t.trayer.ContainerCount();
       t.desktop.foreground = window;
       t.program.ShortcutPressed(ShortcutId::PutAway);
       return static_cast<std::size_t>(t.trayer.ContainerCount() - before);
     }},
    {"/tray by title",
     [](Rig& t, WindowId window) {
       return t.program.RunCommand({Verb::Tray, {PatternKind::Title, t.desktop.Title(window)}});
     }},
    // As the console companion hands it over, by the program's file name.
    {"/hide exe: through the command pipe",
     [](Rig& t, WindowId window) {
       const std::string exe(FileNamePart(t.desktop.ExePathOf(window)));
       const auto data = EncodeCommand({Verb::Hide, {PatternKind::Exe, t.text.AnsiToWide(exe)}});
       return *CountOf(t.program.HandleCommand(data.data(), data.size()));
     }},
};

TEST(OutOfReach, AWindowOfAProgramRunAsAdministratorIsLeftAloneAndSaidOncePerProgram) {
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.name);
    Rig t;
    fake::TraceLines trace;
    const auto regedit = t.Window(u"Registry Editor", kRegedit, kElevated);
    const auto diskTool = t.Window(u"Disk Tool", kDiskTool, kElevated);
    t.desktop.calls.clear();

    EXPECT_EQ(way.ask(t, regedit), 0u);
    EXPECT_EQ(way.ask(t, regedit), 0u);
    // Said once, naming the program by its description.
    ASSERT_EQ(t.Balloons().size(), 1u);
    EXPECT_EQ(t.Balloons()[0].title, u"Wrenfold");
    EXPECT_EQ(t.Balloons()[0].text, Told(u"Registry Editor"));
    EXPECT_EQ(trace.Count("out of reach window=" + std::to_string(regedit.value) + " runs above us"), 2);
    // Untouched: nothing was asked of it, and nothing stands for it.
    EXPECT_EQ(t.RequestsTo(regedit), 0);
    EXPECT_TRUE(t.desktop.IsVisible(regedit));
    EXPECT_FALSE(t.trayer.HoldsWindow(regedit));
    EXPECT_TRUE(t.waysBack.icons.empty());
    EXPECT_TRUE(t.waysBack.entries.empty());

    // Another such program is said too, by its file name where it has no description.
    EXPECT_EQ(way.ask(t, diskTool), 0u);
    ASSERT_EQ(t.Balloons().size(), 2u);
    EXPECT_EQ(t.Balloons()[1].text, Told(u"DiskTool.exe"));
    EXPECT_EQ(t.RequestsTo(diskTool), 0);
  }
}

TEST(OutOfReach, AWindowAtOurLevelIsPutAwayWithNothingSaid) {
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.name);
    Rig t;
    fake::TraceLines trace;
    const auto editor = t.Window(u"Notes", "C:\\Apps\\editor.exe", 7);
    EXPECT_EQ(way.ask(t, editor), 1u);
    EXPECT_TRUE(t.trayer.HoldsWindow(editor));
    EXPECT_FALSE(t.desktop.IsVisible(editor));
    EXPECT_TRUE(t.Balloons().empty());
    EXPECT_EQ(trace.Count("out of reach"), 0);
  }
}

TEST(OutOfReach, AProgramLeftAloneIsNotSaidToBeOutOfReach) {
  Rig t;
  AppSettingsList list;
  list.Add("regedit.exe").UseWrenfold = false;
  t.trayer.SetSpecialSettings(std::move(list));
  const auto regedit = t.Window(u"Registry Editor", kRegedit, kElevated);
  for (const auto& way : kWays) EXPECT_EQ(way.ask(t, regedit), 0u) << way.name;
  EXPECT_TRUE(t.Balloons().empty());
}

TEST(OutOfReach, TheBalloonKeepsItsAdviceWholeForALongName) {
  Rig t;
  const std::string longExe = "C:\\Tools\\" + std::string(200, 'x') + ".exe";
  const auto window = t.Window(u"Long", longExe, kElevated);
  t.desktop.foreground = window;
  t.program.ShortcutPressed(ShortcutId::PutAway);
  ASSERT_EQ(t.Balloons().size(), 1u);
  const auto& text = t.Balloons()[0].text;
  EXPECT_LE(text.size(), 255u) << "longer than a balloon takes";
  EXPECT_TRUE(text.ends_with(u"on the Advanced page of Wrenfold Settings."));
}

}  // namespace
}  // namespace wrenfold
