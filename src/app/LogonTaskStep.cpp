#include "app/LogonTaskStep.h"

#include <vector>

#include "app/CommandLine.h"

namespace wrenfold {
namespace {

// One argument as the C runtime reads it back (SplitCommandLine): in quotes, a quote escaped, and
// the backslashes before a quote (the closing one too) doubled.
std::u16string Quoted(std::u16string_view argument) {
  std::u16string quoted = u"\"";
  std::size_t backslashes = 0;
  for (const char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, u'\\');
  return quoted + u"\"";
}

bool SameWord(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// "S-1-" and then numbers between dashes: anything else names no account.
bool LooksLikeSid(std::u16string_view text) {
  if (text.size() < 5 || text.substr(0, 4) != u"S-1-") return false;
  bool digit = false;
  for (const char16_t c : text.substr(4)) {
    if (c >= u'0' && c <= u'9') {
      digit = true;
    } else if (c == u'-' && digit) {
      digit = false;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace

std::u16string LogonTaskStepArguments(const LogonTaskStep& step) {
  if (step.action == LogonTaskStep::Action::Remove) {
    return std::u16string(kRemoveLogonTaskVerb) + u" " + Quoted(step.userSid);
  }
  return std::u16string(kRegisterLogonTaskVerb) + u" " + Quoted(step.userSid) + u" " + Quoted(step.exePath);
}

LogonTaskStepRequest ParseLogonTaskStep(std::u16string_view commandLine) {
  const auto arguments = SplitCommandLine(commandLine);
  LogonTaskStepRequest request;
  if (arguments.size() < 2) return request;
  const bool registers = SameWord(arguments[1], kRegisterLogonTaskVerb);
  if (!registers && !SameWord(arguments[1], kRemoveLogonTaskVerb)) return request;
  request.isStep = true;
  if (arguments.size() != (registers ? 4u : 3u) || !LooksLikeSid(arguments[2])) return request;
  LogonTaskStep step{registers ? LogonTaskStep::Action::Register : LogonTaskStep::Action::Remove, arguments[2], {}};
  if (registers) {
    step.exePath = arguments[3];
    if (step.exePath.empty()) return request;
  }
  request.step = std::move(step);
  return request;
}

ElevatedStep OutcomeOfCopy(bool started, std::uint32_t startError, std::optional<std::uint32_t> exitCode) {
  if (!started) return startError == kConsentRefusedError ? ElevatedStep::Refused : ElevatedStep::Failed;
  return exitCode == static_cast<std::uint32_t>(LogonTaskStepExit::Done) ? ElevatedStep::Done : ElevatedStep::Failed;
}

}  // namespace wrenfold
