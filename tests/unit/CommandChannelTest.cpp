// The command pipe's decisions: who may talk over it, what it is called, what goes back. Under
// Wine the pipe's own security is not enforced and every process is the same user, so the
// refusals are checked here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandChannel.h"
#include "platform/Text.h"

namespace wrenfold {
namespace {

// SIDs as the system lays them out: revision 1, sub-authority count, authority 5, sub-authorities.
std::vector<std::uint8_t> Sid(std::vector<std::uint32_t> subAuthorities) {
  std::vector<std::uint8_t> sid{1, static_cast<std::uint8_t>(subAuthorities.size()), 0, 0, 0, 0, 0, 5};
  for (const auto value : subAuthorities) {
    for (int i = 0; i < 4; ++i) sid.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  return sid;
}

TEST(CommandChannel, OnlyOurUserInOurSessionIsAccepted) {
  const auto user = Sid({21, 1111, 2222, 3333, 1001});
  const PeerIdentity ours{user, 1};
  struct Case {
    const char* what;
    PeerIdentity theirs;
    PeerVerdict verdict;
  };
  const Case cases[] = {
      {"our user, our session", {user, 1}, PeerVerdict::Accepted},
      {"another user of the same domain", {Sid({21, 1111, 2222, 3333, 1002}), 1}, PeerVerdict::OtherUser},
      {"another user in another session", {Sid({21, 1111, 2222, 3333, 1002}), 2}, PeerVerdict::OtherUser},
      {"our user in another session (a second logon)", {user, 2}, PeerVerdict::OtherSession},
      {"our user in session 0 (a service's)", {user, 0}, PeerVerdict::OtherSession},
      {"the local system", {Sid({18}), 1}, PeerVerdict::OtherUser},
      {"a SID that begins as ours", {Sid({21, 1111, 2222, 3333}), 1}, PeerVerdict::OtherUser},
      {"a user the system would not tell", {{}, 1}, PeerVerdict::Unknown},
      {"a session the system would not tell", {user, std::nullopt}, PeerVerdict::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(JudgePeer(ours, c.theirs), c.verdict) << c.what;
  // Who we are must be known too: two unknowns are no match.
  EXPECT_EQ(JudgePeer({{}, 1}, {{}, 1}), PeerVerdict::Unknown);
  EXPECT_EQ(JudgePeer({user, std::nullopt}, {user, std::nullopt}), PeerVerdict::Unknown);
}

TEST(CommandChannel, AServerWhoseProcessCannotBeAskedIsKnownByItsPipe) {
  const auto user = Sid({21, 1111, 2222, 3333, 1001});
  const auto other = Sid({21, 1111, 2222, 3333, 1002});
  const PeerIdentity ours{user, 1};
  struct Case {
    const char* what;
    PeerIdentity ofProcess;
    PeerIdentity ofPipe;
    PeerVerdict verdict;
  };
  const Case cases[] = {
      {"its process tells: ours", {user, 1}, {{}, std::nullopt}, PeerVerdict::Accepted},
      {"its process tells another user; the pipe's owner is ours", {other, 1}, {user, 1}, PeerVerdict::OtherUser},
      {"its process tells another session", {user, 2}, {user, 1}, PeerVerdict::OtherSession},
      {"an elevated program of ours: its pipe tells", {{}, std::nullopt}, {user, 1}, PeerVerdict::Accepted},
      {"its process tells the session only", {{}, 1}, {user, std::nullopt}, PeerVerdict::Accepted},
      {"a pipe owned by another user", {{}, std::nullopt}, {other, 1}, PeerVerdict::OtherUser},
      {"a pipe of our user in another session", {{}, std::nullopt}, {user, 2}, PeerVerdict::OtherSession},
      {"neither tells who", {{}, 1}, {{}, 1}, PeerVerdict::Unknown},
      {"neither tells the session", {user, std::nullopt}, {user, std::nullopt}, PeerVerdict::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(JudgePeer(ours, ServerIdentity(c.ofProcess, c.ofPipe)), c.verdict) << c.what;
}

TEST(CommandChannel, ThePipeIsNamedForTheSessionAndTheUser) {
  EXPECT_EQ(Utf16ToUtf8(CommandPipeName(1, u"S-1-5-21-1111-2222-3333-1001")),
            "\\\\.\\pipe\\Wrenfold-1-S-1-5-21-1111-2222-3333-1001");
  // Pipe names are seen by every session of the machine: each session and each user has its own.
  const auto name = CommandPipeName(3, u"S-1-5-21-1-2-3-1001");
  EXPECT_NE(name, CommandPipeName(4, u"S-1-5-21-1-2-3-1001"));
  EXPECT_NE(name, CommandPipeName(3, u"S-1-5-21-1-2-3-1002"));
  EXPECT_NE(CommandPipeName(1, u"S-1-5-21-1-2-3-1001"), CommandPipeName(11, u"S-1-5-21-1-2-3-100"));
}

TEST(CommandChannel, AnswersTravelAsEightBytesAndOnlyOursAreRead) {
  for (const std::intptr_t answer : {std::intptr_t{0}, kAnswerAskAgain, AnswerOf(0), AnswerOf(1), AnswerOf(kMaxCount)}) {
    const auto bytes = EncodeAnswer(answer);
    EXPECT_EQ(DecodeAnswer(bytes.data(), bytes.size()), answer) << answer;
  }
  const auto count = EncodeAnswer(AnswerOf(2));
  EXPECT_EQ(count[0], 0x02);  // little-endian, whatever the machine
  EXPECT_EQ(count[2], 0x46);
  EXPECT_EQ(DecodeAnswer(count.data(), 7), std::nullopt);
  EXPECT_EQ(DecodeAnswer(nullptr, 8), std::nullopt);
  for (const std::intptr_t foreign : {std::intptr_t{1}, std::intptr_t{-1}, kAnswerBase - 2, AnswerOf(kMaxCount) + 1}) {
    const auto bytes = EncodeAnswer(foreign);
    EXPECT_EQ(DecodeAnswer(bytes.data(), bytes.size()), std::nullopt) << foreign;
  }
}

TEST(CommandChannel, ARefusedClientGetsNoAnswerAndItsCommandIsNeverRun) {
  const Command command{Verb::Tray, {PatternKind::Title, u"Untitled - Notepad"}};
  const auto request = EncodeCommand(command);
  for (const auto verdict : {PeerVerdict::OtherUser, PeerVerdict::OtherSession, PeerVerdict::Unknown}) {
    bool ran = false;
    const auto answer = AnswerRequest(verdict, request, [&](const void*, std::size_t) {
      ran = true;
      return AnswerOf(1);
    });
    EXPECT_FALSE(answer.has_value()) << static_cast<int>(verdict);
    EXPECT_FALSE(ran) << static_cast<int>(verdict);
  }
  std::optional<Command> seen;
  const auto answer = AnswerRequest(PeerVerdict::Accepted, request, [&](const void* data, std::size_t size) {
    seen = DecodeCommand(data, size);
    return AnswerOf(3);
  });
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(seen, command);
  EXPECT_EQ(DecodeAnswer(answer->data(), answer->size()), AnswerOf(3));
}

}  // namespace
}  // namespace wrenfold
