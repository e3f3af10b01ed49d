#pragma once
// The command line: verbs that scripts hand to the running program, their parsing, the message
// that carries them to it, and what comes back. The channel they travel on: CommandChannel.h.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenfold {

enum class Verb : std::uint8_t { None, Tray, Hide, Restore, RestoreAll, Exit, Help };

// One row a verb: everything the command line knows of it but what it does (the program's
// RunCommand) and how its outcome reads (DescribeOutcome). A new verb is a row and those two.
struct VerbRow {
  Verb verb;
  std::u16string_view name;   // after "/" or "-", letter case aside
  std::u16string_view alias;  // another name, or empty
  bool takesPattern;
  bool handedOver;            // goes to the running program (help is answered here)
  std::u16string_view usage;  // its line in the usage, after the name
};
inline constexpr VerbRow kVerbs[] = {
    {Verb::Tray, u"tray", u"", true, true, u"put the matching windows away to the notification area"},
    {Verb::Hide, u"hide", u"", true, true, u"hide the matching windows behind entries of Wrenfold's menu"},
    {Verb::Restore, u"restore", u"", true, true, u"bring back the matching windows that Wrenfold holds"},
    {Verb::RestoreAll, u"restoreall", u"", false, true, u"bring back every window that Wrenfold holds"},
    {Verb::Exit, u"exit", u"", false, true, u"bring back every window and end Wrenfold"},
    {Verb::Help, u"help", u"?", false, false, u"this text"},
};
// The row of a verb; null for Verb::None or a number no verb has.
[[nodiscard]] const VerbRow* VerbOf(Verb verb);

// Which windows a verb means: by title (the default), by the file name of their executable, by
// class (all three with '*' and '?', letter case aside), or one window by its handle.
enum class PatternKind : std::uint8_t { Title, Exe, Class, Handle };

struct WindowPattern {
  PatternKind kind = PatternKind::Title;
  std::u16string text;         // the pattern as given, without its "exe:" or "class:"
  std::uint64_t handle = 0;    // for Handle
  friend bool operator==(const WindowPattern&, const WindowPattern&) = default;
};

struct Command {
  Verb verb = Verb::None;
  WindowPattern pattern;  // for Tray, Hide and Restore
  friend bool operator==(const Command&, const Command&) = default;
};

// What a process's exit code says.
enum class ExitCode : int { Done = 0, NothingDone = 1, UsageError = 2, NoAnswer = 3 };

inline constexpr std::size_t kMaxPatternLength = 1024;

// A command line split into arguments as the C runtime splits it: blanks between arguments, double
// quotes around blanks, backslashes escaping a quote only where they stand before one. The first
// argument is the program's own path.
[[nodiscard]] std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

struct ParsedCommandLine {
  Command command;       // Verb::None with no arguments at all: a plain start
  std::u16string error;  // not empty for a usage error
};
// The whole command line, program path first. Verbs are read without regard to letter case, after
// '/' or '-'.
[[nodiscard]] ParsedCommandLine ParseCommandLine(std::u16string_view line);

// The usage, as /help shows it.
[[nodiscard]] std::u16string UsageText();

// The message the running program is handed a command in (a request on its command pipe), and what
// it answers: a count of windows done, or a request to ask again in a moment (the program is
// busy with an operation on its held windows).
inline constexpr std::intptr_t kAnswerBase = 0x57460000;
inline constexpr std::intptr_t kAnswerAskAgain = 0x5745FFFF;
inline constexpr std::size_t kMaxCount = 0xFFFF;

[[nodiscard]] std::vector<std::uint8_t> EncodeCommand(const Command& command);
// Nothing for data of a size or shape a command never has.
[[nodiscard]] std::optional<Command> DecodeCommand(const void* data, std::size_t size);
[[nodiscard]] constexpr std::intptr_t AnswerOf(std::size_t count) {
  return kAnswerBase + static_cast<std::intptr_t>(count < kMaxCount ? count : kMaxCount);
}
// The count an answer gives; nothing for what is no answer of ours.
[[nodiscard]] std::optional<std::size_t> CountOf(std::intptr_t answer);

// The line a finished command prints, and its exit code.
struct Outcome {
  ExitCode code = ExitCode::Done;
  std::u16string line;
};
[[nodiscard]] Outcome DescribeOutcome(const Command& command, std::optional<std::size_t> count, bool running);

}  // namespace wrenfold
