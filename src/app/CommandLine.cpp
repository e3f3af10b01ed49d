#include "app/CommandLine.h"

#include <algorithm>
#include <cstring>

#include "platform/Text.h"

namespace wrenfold {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(text[i]) != prefix[i]) return false;
  }
  return true;
}

bool IsWellFormed(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    } else if (c == 0) {
      return false;
    }
  }
  return true;
}

std::optional<std::uint64_t> HexHandle(std::u16string_view digits) {
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (const char16_t c : digits) {
    int digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (AsciiLower(c) >= u'a' && AsciiLower(c) <= u'f') {
      digit = AsciiLower(c) - u'a' + 10;
    } else {
      return std::nullopt;
    }
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  if (value == 0) return std::nullopt;
  return value;
}


bool TakesPattern(Verb verb) {
  const VerbRow* row = VerbOf(verb);
  return row && row->takesPattern;
}

std::u16string VerbText(Verb verb) {
  const VerbRow* row = VerbOf(verb);
  return row ? u"/" + std::u16string(row->name) : u"";
}

std::u16string PatternText(const WindowPattern& pattern) {
  switch (pattern.kind) {
    case PatternKind::Exe: return u"exe:" + pattern.text;
    case PatternKind::Class: return u"class:" + pattern.text;
    case PatternKind::Handle: return Utf8ToUtf16(HexText(pattern.handle));
    case PatternKind::Title: break;
  }
  return pattern.text;
}

std::u16string Count(std::size_t count) {
  const auto digits = std::to_string(count);
  return std::u16string(digits.begin(), digits.end()) + (count == 1 ? u" window" : u" windows");
}

// The fixed part of a command's message: version, verb, pattern kind, a spare byte, the handle and
// the pattern's length in UTF-16 units; the pattern follows.
constexpr std::size_t kHeaderSize = 16;
constexpr std::uint8_t kMessageVersion = 1;

}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> arguments;
  std::size_t i = 0;
  // The program's path: quoted, or up to the first blank; backslashes are path separators here.
  std::u16string program;
  if (i < line.size() && line[i] == u'"') {
    for (++i; i < line.size() && line[i] != u'"'; ++i) program += line[i];
    if (i < line.size()) ++i;
  } else {
    for (; i < line.size() && !IsBlank(line[i]); ++i) program += line[i];
  }
  arguments.push_back(std::move(program));
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::u16string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      if (line[i] == u'\\') {
        std::size_t backslashes = 0;
        while (i < line.size() && line[i] == u'\\') ++backslashes, ++i;
        if (i < line.size() && line[i] == u'"') {
          argument.append(backslashes / 2, u'\\');
          if (backslashes % 2 == 1) {
            argument += u'"';
            ++i;
          }
        } else {
          argument.append(backslashes, u'\\');
        }
      } else if (line[i] == u'"') {
        // Inside quotes, a doubled quote is one quote and the quoted part goes on.
        if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          argument += u'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument += line[i++];
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

ParsedCommandLine ParseCommandLine(std::u16string_view line) {
  ParsedCommandLine parsed;
  const auto arguments = SplitCommandLine(line);
  if (arguments.size() < 2) return parsed;
  const std::u16string& word = arguments[1];
  const auto unknown = [&] {
    parsed.error = u"Unknown command \"" + word + u"\". \"wrenfold /help\" lists the commands.";
    return parsed;
  };
  if (word.size() < 2 || (word[0] != u'/' && word[0] != u'-')) return unknown();
  std::u16string name;
  for (std::size_t i = 1; i < word.size(); ++i) name += AsciiLower(word[i]);
  Verb verb = Verb::None;
  for (const auto& known : kVerbs) {
    if (known.name == name || (!known.alias.empty() && known.alias == name)) verb = known.verb;
  }
  if (verb == Verb::None) return unknown();
  parsed.command.verb = verb;

  if (!TakesPattern(verb)) {
    if (arguments.size() > 2) {
      parsed.error = VerbText(verb) + u" takes nothing after it.";
      parsed.command = {};
    }
    return parsed;
  }
  // A title with blanks may come unquoted: the rest of the line is the pattern.
  std::u16string text;
  for (std::size_t i = 2; i < arguments.size(); ++i) text += (i > 2 ? u" " : u"") + arguments[i];
  const auto fail = [&](std::u16string message) {
    parsed.error = std::move(message);
    parsed.command = {};
    return parsed;
  };
  const std::u16string usage =
      u" needs the windows it is for: a title (* and ? may be used), exe:NAME, class:NAME or a handle 0x...";
  if (text.empty()) return fail(VerbText(verb) + usage);
  if (!IsWellFormed(text)) return fail(u"The pattern is not valid text.");
  if (text.size() > kMaxPatternLength) {
    return fail(u"The pattern is too long: at most " + Utf8ToUtf16(std::to_string(kMaxPatternLength)) +
                u" characters.");
  }
  auto& pattern = parsed.command.pattern;
  if (StartsWithIgnoringCase(text, u"exe:")) {
    pattern = {PatternKind::Exe, text.substr(4)};
  } else if (StartsWithIgnoringCase(text, u"class:")) {
    pattern = {PatternKind::Class, text.substr(6)};
  } else if (StartsWithIgnoringCase(text, u"0x")) {
    const auto handle = HexHandle(std::u16string_view(text).substr(2));
    if (!handle) return fail(u"\"" + text + u"\" is no window handle.");
    pattern = {PatternKind::Handle, u"", *handle};
  } else {
    pattern = {PatternKind::Title, text};
  }
  if (pattern.kind != PatternKind::Handle && pattern.text.empty()) return fail(VerbText(verb) + usage);
  return parsed;
}

const VerbRow* VerbOf(Verb verb) {
  for (const auto& row : kVerbs) {
    if (row.verb == verb) return &row;
  }
  return nullptr;
}

std::u16string UsageText() {
  std::u16string text =
      u"wrenfold [command]\r\n"
      u"\r\n"
      u"With no command, Wrenfold starts (or brings the running one forward). A command goes to the\r\n"
      u"running Wrenfold; /tray and /hide start it first when it is not running.\r\n"
      u"\r\n";
  for (const auto& row : kVerbs) {
    std::u16string name = u"/" + std::u16string(row.name) + (row.takesPattern ? u" PATTERN" : u"");
    if (!row.alias.empty()) name += u", /" + std::u16string(row.alias);
    name.resize(std::max<std::size_t>(name.size() + 1, 18), u' ');
    text += u"  " + name + std::u16string(row.usage) + u"\r\n";
  }
  return text +
         u"\r\n"
         u"PATTERN: a window title, where * stands for any characters and ? for one (letter case\r\n"
         u"aside); exe:NAME for the windows of a program (notepad.exe, or a pattern); class:NAME for a\r\n"
         u"window class; 0x... for one window by its handle. Only visible windows with a title are put\r\n"
         u"away, never tool windows, Wrenfold's own or the desktop's; each program's settings apply.\r\n"
         u"\r\n"
         u"Exit codes: 0 done, 1 nothing done (nothing matched, nothing held, Wrenfold not running),\r\n"
         u"2 the command was not understood, 3 Wrenfold did not answer.\r\n";
}

std::vector<std::uint8_t> EncodeCommand(const Command& command) {
  const std::u16string& text = command.pattern.text;
  std::vector<std::uint8_t> data(kHeaderSize + 2 * text.size());
  data[0] = kMessageVersion;
  data[1] = static_cast<std::uint8_t>(command.verb);
  data[2] = static_cast<std::uint8_t>(command.pattern.kind);
  std::memcpy(data.data() + 4, &command.pattern.handle, 8);
  const auto length = static_cast<std::uint32_t>(text.size());
  std::memcpy(data.data() + 12, &length, 4);
  if (!text.empty()) std::memcpy(data.data() + kHeaderSize, text.data(), 2 * text.size());
  return data;
}

std::optional<Command> DecodeCommand(const void* data, std::size_t size) {
  if (data == nullptr || size < kHeaderSize || size > kHeaderSize + 2 * kMaxPatternLength) return std::nullopt;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (bytes[0] != kMessageVersion || bytes[3] != 0) return std::nullopt;
  Command command;
  const auto verb = static_cast<Verb>(bytes[1]);
  const auto kind = static_cast<PatternKind>(bytes[2]);
  if (const VerbRow* row = VerbOf(verb); !row || !row->handedOver) return std::nullopt;
  if (bytes[2] > static_cast<std::uint8_t>(PatternKind::Handle)) return std::nullopt;
  std::uint32_t length = 0;
  std::memcpy(&command.pattern.handle, bytes + 4, 8);
  std::memcpy(&length, bytes + 12, 4);
  if (length > kMaxPatternLength || size != kHeaderSize + 2 * std::size_t{length}) return std::nullopt;
  command.verb = verb;
  command.pattern.kind = kind;
  command.pattern.text.resize(length);
  if (length > 0) std::memcpy(command.pattern.text.data(), bytes + kHeaderSize, 2 * std::size_t{length});
  if (!IsWellFormed(command.pattern.text)) return std::nullopt;
  if (TakesPattern(verb)) {
    const bool handle = kind == PatternKind::Handle;
    if (handle ? (command.pattern.handle == 0 || length != 0) : (length == 0 || command.pattern.handle != 0)) {
      return std::nullopt;
    }
  } else if (length != 0 || command.pattern.handle != 0 || kind != PatternKind::Title) {
    return std::nullopt;
  }
  return command;
}

std::optional<std::size_t> CountOf(std::intptr_t answer) {
  if (answer < kAnswerBase || answer > kAnswerBase + static_cast<std::intptr_t>(kMaxCount)) return std::nullopt;
  return static_cast<std::size_t>(answer - kAnswerBase);
}

Outcome DescribeOutcome(const Command& command, std::optional<std::size_t> count, bool running) {
  if (!running) return {ExitCode::NothingDone, u"Wrenfold is not running."};
  if (!count) return {ExitCode::NoAnswer, u"Wrenfold did not answer."};
  const std::size_t done = *count;
  const auto pattern = u"\"" + PatternText(command.pattern) + u"\"";
  switch (command.verb) {
    case Verb::Tray:
    case Verb::Hide:
      if (done > 0) return {ExitCode::Done, u"Put away " + Count(done) + u"."};
      return {ExitCode::NothingDone, u"No window matching " + pattern + u" was put away."};
    case Verb::Restore:
      if (done > 0) return {ExitCode::Done, u"Brought back " + Count(done) + u"."};
      return {ExitCode::NothingDone, u"Wrenfold holds no window matching " + pattern + u"."};
    case Verb::RestoreAll:
      if (done > 0) return {ExitCode::Done, u"Brought back " + Count(done) + u"."};
      return {ExitCode::NothingDone, u"Wrenfold holds no window."};
    case Verb::Exit:
      return {ExitCode::Done, u"Wrenfold ends; every window it held is back."};
    case Verb::None:
    case Verb::Help:
      break;
  }
  return {ExitCode::Done, u""};
}

}  // namespace wrenfold
