// The logon task as we hand it to the task scheduler, and the step a copy of the program with
// administrator rights is told to do. The scheduler of the test bed keeps only part of a task
// (tests/win), so the whole definition is read here.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/LogonTaskDefinition.h"
#include "app/LogonTaskStep.h"
#include "platform/Text.h"

namespace wrenfold {
namespace {

constexpr std::u16string_view kSid = u"S-1-5-21-1111-2222-3333-1001";

// XML's own entities and the characters they stand for.
constexpr std::pair<std::u16string_view, char16_t> kEntities[] = {
    {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};

// The character the entity at `xml[at]` stands for; nothing for none of XML's own.
std::optional<char16_t> EntityAt(const std::u16string& xml, std::size_t at) {
  for (const auto& [entity, character] : kEntities) {
    if (xml.compare(at, entity.size(), entity) == 0) return character;
  }
  return std::nullopt;
}

// The text of the element at `path` ("Principals/Principal/RunLevel"), entities read back; nothing
// when there is no such element.
std::optional<std::u16string> ElementText(const std::u16string& xml, const std::u16string& path) {
  std::size_t from = 0;
  std::size_t to = xml.size();
  std::size_t start = 0;
  for (;;) {
    const auto slash = path.find(u'/', start);
    const std::u16string name = path.substr(start, slash - start);  // to the end when there is no slash
    std::size_t open = from;
    for (;;) {
      open = xml.find(u"<" + name, open);
      if (open == std::u16string::npos || open >= to) return std::nullopt;
      const char16_t after = xml[open + 1 + name.size()];
      if (after == u'>' || after == u' ') break;
      ++open;
    }
    from = xml.find(u'>', open) + 1;
    to = xml.find(u"</" + name + u">", from);
    if (to == std::u16string::npos) return std::nullopt;
    if (slash == std::u16string::npos) break;
    start = slash + 1;
  }
  std::u16string text;
  for (std::size_t i = from; i < to; ++i) {
    if (xml[i] != u'&') {
      text += xml[i];
      continue;
    }
    const auto character = EntityAt(xml, i);
    if (!character) return std::nullopt;
    text += *character;
    i = xml.find(u';', i);
  }
  return text;
}

// Every tag closed in the order it was opened, and no '&' that begins no entity of XML's own.
bool WellFormed(const std::u16string& xml) {
  std::vector<std::u16string> open;
  for (std::size_t i = 0; i < xml.size(); ++i) {
    if (xml[i] == u'&' && !EntityAt(xml, i)) return false;
    if (xml[i] != u'<') continue;
    const auto end = xml.find(u'>', i);
    if (end == std::u16string::npos) return false;
    const auto tag = xml.substr(i + 1, end - i - 1);
    i = end;
    if (tag.empty() || tag[0] == u'?' || tag.back() == u'/') continue;
    if (tag[0] == u'/') {
      if (open.empty() || open.back() != tag.substr(1)) return false;
      open.pop_back();
    } else {
      open.push_back(tag.substr(0, tag.find(u' ')));
    }
  }
  return open.empty();
}

TEST(LogonTask, EachUserHasATaskOfItsOwnUnderANameTheSchedulerTakes) {
  const auto name = LogonTaskName(kSid);
  EXPECT_NE(name.find(kSid), std::u16string::npos);
  EXPECT_NE(name, LogonTaskName(u"S-1-5-21-1111-2222-3333-1002"));
  EXPECT_NE(LogonTaskName(u"S-1-5-21-1-2-3-100"), LogonTaskName(u"S-1-5-21-1-2-3-1001"));
  // Characters a task's name may not hold (a backslash would make it a folder).
  EXPECT_EQ(name.find_first_of(u"\\/:*?\"<>|"), std::u16string::npos) << Utf16ToUtf8(name);
}

TEST(LogonTask, TheTaskStartsTheProgramAtTheUsersLogonWithTheHighestRights) {
  struct Case {
    std::u16string exe;
    std::u16string folder;
  };
  const Case cases[] = {
      {u"C:\\Program Files\\Wrenfold\\wrenfold.exe", u"C:\\Program Files\\Wrenfold"},
      {u"D:\\Tools & Games\\<new>\\it's \"here\"\\wrenfold.exe", u"D:\\Tools & Games\\<new>\\it's \"here\""},
      {u"C:\\wrenfold.exe", u"C:\\"},
      {u"\\\\server\\share\\Wrenfold\\wrenfold.exe", u"\\\\server\\share\\Wrenfold"},
      {u"C:\\Programme\\W\u00e4hrung \u65e5\u672c\\wrenfold.exe", u"C:\\Programme\\W\u00e4hrung \u65e5\u672c"},
  };
  for (const auto& c : cases) {
    const auto xml = LogonTaskXml(kSid, c.exe);
    const auto what = Utf16ToUtf8(c.exe);
    ASSERT_TRUE(WellFormed(xml)) << what;
    EXPECT_EQ(ElementText(xml, u"Actions/Exec/Command"), c.exe) << what;
    EXPECT_EQ(ElementText(xml, u"Actions/Exec/WorkingDirectory"), c.folder) << what;
  }
  const auto xml = LogonTaskXml(kSid, u"C:\\Wrenfold\\wrenfold.exe");
  EXPECT_EQ(xml.rfind(u"<?xml", 0), 0u);
  struct Element {
    const char16_t* path;
    std::u16string_view text;
  };
  const Element elements[] = {
      {u"Task/Triggers/LogonTrigger/UserId", kSid},
      {u"Task/Triggers/LogonTrigger/Enabled", u"true"},
      {u"Task/Principals/Principal/UserId", kSid},
      {u"Task/Principals/Principal/LogonType", u"InteractiveToken"},
      {u"Task/Principals/Principal/RunLevel", u"HighestAvailable"},
      {u"Task/Settings/ExecutionTimeLimit", u"PT0S"},
      {u"Task/Settings/DisallowStartIfOnBatteries", u"false"},
      {u"Task/Settings/StopIfGoingOnBatteries", u"false"},
      {u"Task/Settings/StartWhenAvailable", u"true"},
      {u"Task/Settings/MultipleInstancesPolicy", u"IgnoreNew"},
      {u"Task/Settings/Enabled", u"true"},
  };
  for (const auto& element : elements) {
    EXPECT_EQ(ElementText(xml, element.path), std::u16string(element.text)) << Utf16ToUtf8(element.path);
  }
  // A program started by hand runs at normal priority (4 to 6); the scheduler's own default, 7,
  // is below normal.
  const auto priority = ElementText(xml, u"Task/Settings/Priority");
  ASSERT_TRUE(priority.has_value());
  EXPECT_TRUE(*priority == u"4" || *priority == u"5" || *priority == u"6") << Utf16ToUtf8(*priority);
  // One trigger, one action: nothing else starts or runs.
  EXPECT_EQ(ElementText(xml, u"Task/Triggers/TimeTrigger"), std::nullopt);
  EXPECT_EQ(xml.find(u"<Exec>"), xml.rfind(u"<Exec>"));
}

TEST(LogonTask, TheUserMayOnlyReadTheTask) {
  const auto sddl = Utf16ToUtf8(LogonTaskSecurity(kSid));
  ASSERT_EQ(sddl.rfind("D:", 0), 0u) << sddl;
  // Each entry "(type;flags;rights;object;inherited object;trustee)": who is granted what.
  std::vector<std::pair<std::string, std::string>> grants;
  for (std::size_t open = sddl.find('('); open != std::string::npos; open = sddl.find('(', open + 1)) {
    const auto entry = sddl.substr(open + 1, sddl.find(')', open) - open - 1);
    std::vector<std::string> fields;
    for (std::size_t from = 0;;) {
      const auto semicolon = entry.find(';', from);
      fields.push_back(entry.substr(from, semicolon - from));
      if (semicolon == std::string::npos) break;
      from = semicolon + 1;
    }
    ASSERT_EQ(fields.size(), 6u) << entry;
    EXPECT_EQ(fields[0], "A") << entry;
    grants.emplace_back(fields[5], fields[2]);
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"BA", "FA"}, {"SY", "FA"}, {Utf16ToUtf8(kSid), "FR"}};
  EXPECT_EQ(grants, expected);
}

TEST(LogonTaskStep, TheCopyReadsBackTheStepItWasGiven) {
  const LogonTaskStep steps[] = {
      {LogonTaskStep::Action::Register, std::u16string(kSid), u"C:\\Wrenfold\\wrenfold.exe"},
      {LogonTaskStep::Action::Register, std::u16string(kSid), u"C:\\Program Files\\Tools & Games\\wrenfold.exe"},
      {LogonTaskStep::Action::Register, std::u16string(kSid), u"C:\\odd \"quoted\" \\\"name\\"},
      {LogonTaskStep::Action::Register, std::u16string(kSid), u"C:\\trailing\\"},
      {LogonTaskStep::Action::Register, std::u16string(kSid), u"C:\\W\u00e4hrung \u65e5\u672c\\wrenfold.exe"},
      {LogonTaskStep::Action::Remove, u"S-1-5-21-9-8-7-500", {}},
  };
  for (const auto& step : steps) {
    const auto line = u"\"C:\\Program Files\\Wrenfold\\wrenfold.exe\" " + LogonTaskStepArguments(step);
    const auto request = ParseLogonTaskStep(line);
    EXPECT_TRUE(request.isStep) << Utf16ToUtf8(line);
    EXPECT_EQ(request.step, step) << Utf16ToUtf8(line);
  }
}

TEST(LogonTaskStep, OnlyItsOwnVerbsMakeAStepAndAStepItCannotReadDoesNothing) {
  struct Case {
    std::u16string_view line;
    bool isStep;
    bool readable;
  };
  const Case cases[] = {
      {u"wrenfold.exe", false, false},
      {u"\"C:\\W\\wrenfold.exe\"", false, false},
      {u"wrenfold.exe /tray notepad", false, false},
      {u"wrenfold.exe /register", false, false},
      {u"wrenfold.exe register-logon-task S-1-5-21-1-2-3-1001 C:\\w.exe", false, false},
      {u"wrenfold.exe /register-logon-task S-1-5-21-1-2-3-1001 C:\\w.exe", true, true},
      {u"wrenfold.exe /REMOVE-Logon-Task S-1-5-21-1-2-3-1001", true, true},
      {u"wrenfold.exe /register-logon-task S-1-5-21-1-2-3-1001", true, false},
      {u"wrenfold.exe /register-logon-task S-1-5-21-1-2-3-1001 \"\"", true, false},
      {u"wrenfold.exe /register-logon-task S-1-5-21-1-2-3-1001 C:\\w.exe more", true, false},
      {u"wrenfold.exe /remove-logon-task", true, false},
      {u"wrenfold.exe /remove-logon-task S-1-5-21-1-2-3-1001 C:\\w.exe", true, false},
      {u"wrenfold.exe /remove-logon-task ann", true, false},
      {u"wrenfold.exe /remove-logon-task S-1-", true, false},
      {u"wrenfold.exe /remove-logon-task S-1-5--21", true, false},
      {u"wrenfold.exe /remove-logon-task S-1-5-21-", true, false},
  };
  for (const auto& c : cases) {
    const auto request = ParseLogonTaskStep(c.line);
    EXPECT_EQ(request.isStep, c.isStep) << Utf16ToUtf8(c.line);
    EXPECT_EQ(request.step.has_value(), c.readable) << Utf16ToUtf8(c.line);
  }
}

TEST(LogonTaskStep, TheCopysStartAndExitCodeTellHowTheStepWent) {
  struct Case {
    const char* what;
    bool started;
    std::uint32_t startError;
    std::optional<std::uint32_t> exitCode;
    ElevatedStep outcome;
  };
  const Case cases[] = {
      {"the user said no to the consent prompt", false, kConsentRefusedError, std::nullopt, ElevatedStep::Refused},
      {"the program could not be started", false, 2, std::nullopt, ElevatedStep::Failed},
      {"done", true, 0, static_cast<std::uint32_t>(LogonTaskStepExit::Done), ElevatedStep::Done},
      {"the scheduler said no", true, 0, static_cast<std::uint32_t>(LogonTaskStepExit::Failed), ElevatedStep::Failed},
      {"the copy could not read its step", true, 0, static_cast<std::uint32_t>(LogonTaskStepExit::Unreadable),
       ElevatedStep::Failed},
      {"the copy died", true, 0, 0xC0000005u, ElevatedStep::Failed},
      {"its exit code could not be read", true, 0, std::nullopt, ElevatedStep::Failed},
  };
  for (const auto& c : cases) EXPECT_EQ(OutcomeOfCopy(c.started, c.startError, c.exitCode), c.outcome) << c.what;
  for (const auto step : {ElevatedStep::Done, ElevatedStep::Failed}) {
    EXPECT_EQ(OutcomeOfCopy(true, 0, static_cast<std::uint32_t>(ExitOfStep(step))), step);
  }
}

}  // namespace
}  // namespace wrenfold
