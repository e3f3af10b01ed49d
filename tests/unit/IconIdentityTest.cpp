// Who our icons are to the shell: SHA-1 and name-based GUIDs against published vectors, and the
// held windows' icons' identities.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/Guid.h"
#include "support/FakeText.h"
#include "trayer/IconIdentities.h"

namespace wrenfold {
namespace {

std::string Hex(const std::array<std::uint8_t, 20>& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const auto byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

std::array<std::uint8_t, 20> Sha1Of(std::string_view text) {
  return Sha1({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(Sha1, KnownDigests) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      // FIPS 180-2's examples.
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      // Around the padding's edges: the length still fits in the last block, just does not, and
      // a message of whole blocks.
      {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {std::string(119, 'a'), "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(Sha1Of(c.message)), c.digest) << c.message.size() << " bytes";
}

TEST(NameBasedGuid, PublishedVersionFiveGuids) {
  constexpr Guid kDns = *ParseGuid("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  constexpr Guid kUrl = *ParseGuid("{6BA7B811-9DAD-11D1-80B4-00C04FD430C8}");
  struct Case {
    Guid space;
    const char* name;
    const char* guid;
  };
  const Case cases[] = {
      {kDns, "www.example.com", "2ed6657d-e927-568b-95e1-2665a8aea6a2"},  // RFC 9562, A.4
      {kDns, "python.org", "886313e1-3b8a-5372-9b90-0c9aee199e5d"},       // Python's uuid documentation
      {kUrl, "http://python.org/", "4c565f0d-3f5a-5890-b41b-20cf47701c5e"},
  };
  for (const auto& c : cases) EXPECT_EQ(NameBasedGuid(c.space, c.name).Text(), c.guid) << c.name;
}

TEST(NameBasedGuid, TextIsReadWithOrWithoutBracesAndNothingElse) {
  const auto plain = ParseGuid("73477264-aa6a-4002-b342-c5de0f9d4052");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->bytes[0], 0x73);
  EXPECT_EQ(plain->bytes[15], 0x52);
  EXPECT_EQ(ParseGuid("{73477264-AA6A-4002-B342-C5DE0F9D4052}"), plain);
  EXPECT_EQ(plain->Text(), "73477264-aa6a-4002-b342-c5de0f9d4052");
  for (const char* bad : {"", "73477264aa6a4002b342c5de0f9d4052", "73477264-aa6a-4002-b342-c5de0f9d405",
                          "73477264-aa6a-4002-b342-c5de0f9d40521", "7347726g-aa6a-4002-b342-c5de0f9d4052",
                          "73477264_aa6a-4002-b342-c5de0f9d4052", "{73477264-aa6a-4002-b342-c5de0f9d4052"}) {
    EXPECT_EQ(ParseGuid(bad), std::nullopt) << bad;
  }
}

class HeldIconIdentitiesTest : public ::testing::Test {
 protected:
  fake::FakeTextServices text;
  HeldIconIdentities identities{text};
};

TEST_F(HeldIconIdentitiesTest, AProgramsIconsTakeTheLowestFreePlaceAndItsGuid) {
  const std::string notepad = "C:\\Windows\\notepad.exe";
  auto first = identities.Take(notepad);
  auto second = identities.Take("c:\\WINDOWS\\NOTEPAD.EXE");  // the same program, spelt otherwise
  auto other = identities.Take("C:\\Apps\\editor.exe");
  EXPECT_EQ(first.Place(), 1u);
  EXPECT_EQ(second.Place(), 2u);
  EXPECT_EQ(other.Place(), 1u);
  EXPECT_EQ(first.Identity().guid, HeldIconGuid(text, notepad, 1));
  EXPECT_EQ(second.Identity().guid, HeldIconGuid(text, notepad, 2));
  const std::set<Guid> guids = {*first.Identity().guid, *second.Identity().guid, *other.Identity().guid};
  EXPECT_EQ(guids.size(), 3u);

  // The first goes: the next notepad held is the first again, while the second keeps its place.
  const Guid firstGuid = *first.Identity().guid;
  first = {};
  auto third = identities.Take(notepad);
  EXPECT_EQ(third.Place(), 1u);
  EXPECT_EQ(third.Identity().guid, firstGuid);
  auto fourth = identities.Take(notepad);
  EXPECT_EQ(fourth.Place(), 3u);

  // Letters of other scripts fold too (Windows-1252 here).
  EXPECT_EQ(HeldIconGuid(text, "C:\\\xC9t\xE9\\app.exe", 1), HeldIconGuid(text, "c:\\\xE9T\xC9\\APP.EXE", 1));
  EXPECT_NE(HeldIconGuid(text, notepad, 1), HeldIconGuid(text, "C:\\Windows\\notepad2.exe", 1));
}

TEST_F(HeldIconIdentitiesTest, AnUnknownProgramGetsANumberOnly) {
  auto unknown = identities.Take("");
  auto another = identities.Take("");
  EXPECT_EQ(unknown.Identity().guid, std::nullopt);
  EXPECT_EQ(another.Identity().guid, std::nullopt);
  EXPECT_NE(unknown.Identity().number, another.Identity().number);
}

TEST_F(HeldIconIdentitiesTest, NumbersAreNeverTakenTwiceInARun) {
  std::set<unsigned> seen;
  std::vector<HeldIconIdentities::Lease> live;
  for (int round = 0; round < 50; ++round) {
    live.push_back(identities.Take(round % 3 ? "C:\\a.exe" : ""));
    if (round % 4 == 3) live.erase(live.begin());  // some go, and their numbers stay spent
    const unsigned number = live.back().Identity().number;
    EXPECT_GE(number, HeldIconIdentities::kFirstNumber);
    EXPECT_TRUE(seen.insert(number).second) << number << " given twice";
  }
}

}  // namespace
}  // namespace wrenfold
