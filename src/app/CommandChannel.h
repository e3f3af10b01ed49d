#pragma once
// The channel a command travels to the running program on: a named pipe of the user's logon
// session. What the pipe is called, who may make it and who may talk over it are decided here,
// apart from the Windows calls, so that the refusals can be checked where the pipe's own security
// is not enforced.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"

namespace wrenfold {

// Who a process at the other end of the pipe runs as, as far as the system would tell.
struct PeerIdentity {
  std::vector<std::uint8_t> user;        // the SID of its token's user; empty when it could not be asked
  std::optional<std::uint32_t> session;  // its logon session; nothing when it could not be asked
};

enum class PeerVerdict : std::uint8_t {
  Accepted,      // our user, in our session
  Unknown,       // the system would not say who it is
  OtherUser,
  OtherSession,
};

// Whether a process at the other end of the pipe may talk to us: only our own user in our own
// session. What cannot be told is refused.
[[nodiscard]] PeerVerdict JudgePeer(const PeerIdentity& ours, const PeerIdentity& theirs);

// Who runs the server at the other end of a command start's connection. Its process's token is
// asked first; the system may refuse that to a process with fewer rights (a program running as
// administrator, seen from an ordinary shell), and then the pipe speaks for it: its owner, a SID
// that only its maker's own user can give it (or an administrator, who could do anything to us
// anyway), and the session the system tells for the pipe's server without opening its process.
// What the process tells is never overridden by the pipe.
[[nodiscard]] PeerIdentity ServerIdentity(const PeerIdentity& ofProcess, const PeerIdentity& ofPipe);

// The pipe's name: one per logon session and user ("\\.\pipe\Wrenfold-<session>-<SID>"), since
// pipe names are seen by every session of the machine.
[[nodiscard]] std::u16string CommandPipeName(std::uint32_t session, std::u16string_view userSid);

// The pipe's security, in the system's descriptor language: owned by the user, who alone has
// access; its mandatory label at medium with no write up (why: CommandChannel.cpp).
[[nodiscard]] std::u16string CommandPipeSecurity(std::u16string_view userSid);

// A request is one message of EncodeCommand's bytes; the answer one message of these eight bytes
// (the value HandleCommand gives, little-endian).
inline constexpr std::size_t kAnswerSize = 8;
inline constexpr std::size_t kMaxRequestSize = 16 + 2 * kMaxPatternLength;
[[nodiscard]] std::array<std::uint8_t, kAnswerSize> EncodeAnswer(std::intptr_t answer);
// Nothing for bytes that are no answer of ours.
[[nodiscard]] std::optional<std::intptr_t> DecodeAnswer(const void* data, std::size_t size);

// What the server sends back for a request of a client so judged: nothing for a client refused
// (its connection is closed unanswered, and the command never reaches the program), else what the
// program answers (0 for bytes that are no command).
using CommandHandler = std::function<std::intptr_t(const void* data, std::size_t size)>;
[[nodiscard]] std::optional<std::array<std::uint8_t, kAnswerSize>> AnswerRequest(PeerVerdict client,
                                                                                const std::vector<std::uint8_t>& request,
                                                                                const CommandHandler& handler);

// What a command prints when the pipe of our name was made by a process that is not ours: it is
// not told the command.
[[nodiscard]] Outcome RefusedServerOutcome(PeerVerdict server);

}  // namespace wrenfold
