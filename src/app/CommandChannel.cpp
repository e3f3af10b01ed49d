#include "app/CommandChannel.h"

#include <cstring>

#include "platform/Text.h"

namespace wrenfold {

PeerVerdict JudgePeer(const PeerIdentity& ours, const PeerIdentity& theirs) {
  if (ours.user.empty() || theirs.user.empty() || !ours.session || !theirs.session) return PeerVerdict::Unknown;
  if (theirs.user != ours.user) return PeerVerdict::OtherUser;
  if (*theirs.session != *ours.session) return PeerVerdict::OtherSession;
  return PeerVerdict::Accepted;
}

PeerIdentity ServerIdentity(const PeerIdentity& ofProcess, const PeerIdentity& ofPipe) {
  PeerIdentity server = ofProcess;
  if (server.user.empty()) server.user = ofPipe.user;
  if (!server.session) server.session = ofPipe.session;
  return server;
}

std::u16string CommandPipeName(std::uint32_t session, std::u16string_view userSid) {
  return u"\\\\.\\pipe\\Wrenfold-" + Utf8ToUtf16(std::to_string(session)) + u"-" + std::u16string(userSid);
}

std::u16string CommandPipeSecurity(std::u16string_view userSid) {
  const std::u16string user(userSid);
  // O: the user owns it (an elevated token would otherwise make the Administrators group its
  //    owner, with rights of its own over it).
  // D:P the user alone, with full access (FA: the pipe's own rights, nothing left to map); nothing
  //    inherited, no one else: not Everyone, not the system (no service talks to us), and not the
  //    Administrators group, which an elevated token would otherwise grant by default.
  // S: a mandatory label at medium, no write up. An object made by an elevated program is labelled
  //    high by default, and its no-write-up would keep the user's ordinary programs (medium) from
  //    opening the pipe to send; at medium they reach it, while sandboxed programs of the same user
  //    (low integrity: a browser's content, a document viewer's) still cannot command us.
  return u"O:" + user + u"D:P(A;;FA;;;" + user + u")S:(ML;;NW;;;ME)";
}

std::array<std::uint8_t, kAnswerSize> EncodeAnswer(std::intptr_t answer) {
  std::array<std::uint8_t, kAnswerSize> bytes{};
  auto value = static_cast<std::uint64_t>(static_cast<std::int64_t>(answer));
  for (auto& byte : bytes) {
    byte = static_cast<std::uint8_t>(value & 0xFF);
    value >>= 8;
  }
  return bytes;
}

std::optional<std::intptr_t> DecodeAnswer(const void* data, std::size_t size) {
  if (data == nullptr || size != kAnswerSize) return std::nullopt;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::uint64_t value = 0;
  for (std::size_t i = kAnswerSize; i-- > 0;) value = (value << 8) | bytes[i];
  const auto answer = static_cast<std::int64_t>(value);
  // Only what the program ever answers: 0 (no command), "ask again", or a count.
  if (answer != 0 && answer != kAnswerAskAgain && !CountOf(static_cast<std::intptr_t>(answer))) return std::nullopt;
  return static_cast<std::intptr_t>(answer);
}

std::optional<std::array<std::uint8_t, kAnswerSize>> AnswerRequest(PeerVerdict client,
                                                                  const std::vector<std::uint8_t>& request,
                                                                  const CommandHandler& handler) {
  if (client != PeerVerdict::Accepted) return std::nullopt;
  return EncodeAnswer(handler(request.data(), request.size()));
}

Outcome RefusedServerOutcome(PeerVerdict server) {
  const std::u16string who = server == PeerVerdict::OtherSession ? u"a process of another logon session"
                             : server == PeerVerdict::OtherUser  ? u"a process of another user"
                                                                 : u"a process that could not be shown to be ours";
  return {ExitCode::NoAnswer, u"Wrenfold's command pipe was made by " + who + u"; the command was not sent."};
}

}  // namespace wrenfold
