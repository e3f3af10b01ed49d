#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/Error.h"
#include "support/FakeText.h"
#include "support/VersionBlockBuilder.h"
#include "verinfo/VerInfo.h"
#include "verinfo/VersionBlock.h"

namespace wrenfold {
namespace {

using fake::FakeVersionResources;
using fake::VersionNode;

class VerInfoTest : public ::testing::Test {
 protected:
  std::u16string Description(const std::vector<std::byte>& block) {
    resources.Add("C:\\app.exe", block);
    return GetFileDescription(resources, text, u"C:\\app.exe");
  }
  std::string FailureOf(const std::vector<std::byte>& block) {
    try {
      (void)Description(block);
    } catch (const Error& error) {
      return error.what();
    }
    return "no failure";
  }

  FakeVersionResources resources;
  fake::FakeTextServices text;
};

TEST_F(VerInfoTest, ATypicalResourceGivesItsDescriptionVersionAndTranslations) {
  const auto block = fake::TypicalVersionBlock(u"Wrenfold tray tool", {{0x0409, 0x04E4}, {0x0407, 0x04B0}});
  EXPECT_EQ(Description(block), u"Wrenfold tray tool");

  const VersionInfo info(resources, "C:\\app.exe");
  EXPECT_TRUE(info.HasVersionInfo);
  EXPECT_EQ(info.FixedInfo.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(info.FixedInfo.dwFileVersionMS, 0x00020005u);
  EXPECT_EQ(info.FixedInfo.dwFileVersionLS, 0x00000011u);
  EXPECT_EQ(info.Translations, (TranslationList{{0x0409, 0x04E4}, {0x0407, 0x04B0}}));
  EXPECT_EQ(info.TranslationKey(0), u"040904E4");
  EXPECT_EQ(info.TranslationKey(1), u"040704B0");
  EXPECT_EQ(info.StringValue(u"040904E4", u"CompanyName"), u"Pellbrook");
  // Names are found without regard to letter case, as the system does.
  EXPECT_EQ(ReadVersionString(block, u"040904e4", u"filedescription"), u"Wrenfold tray tool");
  EXPECT_EQ(info.StringValue(u"040904E4", u"NoSuchName"), u"");
}

TEST_F(VerInfoTest, OutcomesForResourcesOfEveryShape) {
  const FixedFileInfo fixed{0xFEEF04BD, 0x10000};
  struct Case {
    const char* what;
    std::vector<std::byte> block;
    std::string outcome;  // the description, or the failure's message
  };
  const auto strings = [](std::u16string key, std::vector<std::pair<std::u16string, std::u16string>> values) {
    VersionNode table{key};
    for (auto& [name, value] : values) table.children.push_back(VersionNode::Text(name, value));
    return VersionNode{u"StringFileInfo", {}, false, {table}};
  };
  const auto translations = [](std::vector<std::byte> bytes) {
    return VersionNode{u"VarFileInfo", {}, false, {VersionNode{u"Translation", std::move(bytes)}}};
  };
  const std::vector<std::byte> first{std::byte{0x09}, std::byte{0x04}, std::byte{0xE4}, std::byte{0x04}};
  const auto sound = fake::BuildVersionBlock(
      {u"VS_VERSION_INFO", fake::Bytes(fixed), false,
       {strings(u"040904E4", {{u"FileDescription", u"Editor"}}), translations(first)}});
  // The sound block with its root node spoilt: the text still lies in it, the fixed record cannot
  // be found.
  const auto rootLength = [&](std::size_t length) {
    auto bytes = sound;
    bytes[0] = static_cast<std::byte>(length & 0xFF);
    bytes[1] = static_cast<std::byte>(length >> 8);
    return bytes;
  };
  auto unnamed = sound;  // a root name that runs to the end without its zero
  std::fill(unnamed.begin() + 6, unnamed.end(), std::byte{0x41});
  const std::string cantRead(kCantReadFixedInfo);
  const Case cases[] = {
      {"description under the first translation", sound, "Editor"},
      {"only the second translation has one",
       fake::BuildVersionBlock(
           {u"VS_VERSION_INFO", fake::Bytes(fixed), false,
            {strings(u"040904E4", {{u"CompanyName", u"X"}}), strings(u"040704B0", {{u"FileDescription", u"Second"}}),
             translations({std::byte{0x09}, std::byte{0x04}, std::byte{0xE4}, std::byte{0x04}, std::byte{0x07},
                           std::byte{0x04}, std::byte{0xB0}, std::byte{0x04}})}}),
       ""},
      {"a fixed record of 40 bytes",
       fake::BuildVersionBlock({u"VS_VERSION_INFO", std::vector<std::byte>(40), false,
                                {strings(u"040904E4", {{u"FileDescription", u"Editor"}}), translations(first)}}),
       std::string(kFixedInfoWrongSize)},
      {"no fixed record at all",
       fake::BuildVersionBlock({u"VS_VERSION_INFO", {}, false,
                                {strings(u"040904E4", {{u"FileDescription", u"Editor"}}), translations(first)}}),
       std::string(kFixedInfoWrongSize)},
      {"a root longer than the block", rootLength(sound.size() + 4), cantRead},
      {"a root shorter than its own header", rootLength(4), cantRead},
      {"a root name without its end", unnamed, cantRead},
      {"a block shorter than a header", std::vector<std::byte>(sound.begin(), sound.begin() + 5), cantRead},
      {"no translation table", fake::BuildVersionBlock({u"VS_VERSION_INFO", fake::Bytes(fixed), false, {}}),
       std::string(kNoSuchTranslation)},
      {"a table of 3 bytes has no entry",
       fake::BuildVersionBlock({u"VS_VERSION_INFO", fake::Bytes(fixed), false,
                                {translations({std::byte{0x09}, std::byte{0x04}, std::byte{0xE4}})}}),
       std::string(kNoSuchTranslation)},
  };
  for (const auto& c : cases) {
    FakeVersionResources resources;
    resources.Add("C:\\app.exe", c.block);
    std::string outcome;
    try {
      outcome = text.WideToAnsi(GetFileDescription(resources, text, u"C:\\app.exe"));
    } catch (const Error& error) {
      outcome = error.what();
    }
    EXPECT_EQ(outcome, c.outcome) << c.what;
  }
}

TEST_F(VerInfoTest, FilesWithoutAResourceOrWhoseResourceCannotBeRead) {
  EXPECT_THROW((void)GetFileDescription(resources, text, u"C:\\plain.exe"), Error);
  const VersionInfo none(resources, "C:\\plain.exe");
  EXPECT_FALSE(none.HasVersionInfo);
  EXPECT_EQ(none.FixedInfo, FixedFileInfo{});
  EXPECT_TRUE(none.Translations.empty());
  EXPECT_EQ(none.StringValue(u"040904E4", u"FileDescription"), u"");

  resources.sizes["C:\\locked.exe"] = 1200;  // a size, then nothing to read
  try {
    const VersionInfo locked(resources, "C:\\locked.exe");
    ADD_FAILURE() << "no failure";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), kCantLoadVersionInfo);
  }
}

TEST_F(VerInfoTest, TranslationTablesAndKeys) {
  const std::vector<std::byte> six{std::byte{0x07}, std::byte{0x00}, std::byte{0x01}, std::byte{0x00},
                                   std::byte{0xFF}, std::byte{0xFF}};
  const auto block = fake::BuildVersionBlock(
      {u"VS_VERSION_INFO", fake::Bytes(FixedFileInfo{}), false,
       {VersionNode{u"VarFileInfo", {}, false, {VersionNode{u"Translation", six}}}}});
  EXPECT_EQ(ReadTranslations(block), (TranslationList{{0x0007, 0x0001}}));
  resources.Add("C:\\app.exe", block);
  const VersionInfo info(resources, "C:\\app.exe");
  EXPECT_EQ(info.TranslationKey(0), u"00070001");  // always eight digits
  EXPECT_THROW((void)info.TranslationKey(1), Error);
}

TEST_F(VerInfoTest, DescriptionsInAnyScriptComeBackAsWritten) {
  const std::u16string description = u"\u8868\u683C\u7F16\u8F91\u5668 \u00e9 \U0001F600";
  EXPECT_EQ(Description(fake::TypicalVersionBlock(description, {{0x0804, 0x04B0}})), description);
}

// A resource comes from a file: whatever its bytes, a query never reads outside it. Run under
// AddressSanitizer, a read past the end fails the test.
TEST(VersionBlockQuery, DamagedBlocksAnswerOnlyFromTheirOwnBytes) {
  const auto good = fake::TypicalVersionBlock(u"Editor", {{0x0409, 0x04E4}});
  const std::u16string paths[] = {u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040904E4\\FileDescription",
                                  u"\\StringFileInfo\\040904E4", u"\\\\\\", u"\\Nothing\\Here"};
  const auto check = [&](const std::vector<std::byte>& bytes, const std::string& what) {
    // A copy of exactly this size, so that a read past it is a read outside the allocation.
    const std::unique_ptr<std::byte[]> exact(new std::byte[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    const std::span<const std::byte> block(exact.get(), bytes.size());
    for (const auto& path : paths) {
      const auto value = QueryVersionValue(block, path);
      if (!value) continue;
      ASSERT_GE(value->data.data(), block.data()) << what;
      ASSERT_LE(value->data.data() + value->data.size(), block.data() + block.size()) << what;
    }
    (void)ReadTranslations(block);
    (void)ReadVersionString(block, u"040904E4", u"FileDescription");
  };
  for (std::size_t size = 0; size < good.size(); ++size) {
    check(std::vector<std::byte>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)),
          "cut at " + std::to_string(size));
  }
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    auto bytes = good;
    for (int flips = 1 + round % 4; flips > 0; --flips) {
      bytes[random() % bytes.size()] = static_cast<std::byte>(random() & 0xFF);
    }
    check(bytes, "round " + std::to_string(round));
  }
  // The untouched block still answers.
  EXPECT_EQ(ReadVersionString(good, u"040904E4", u"FileDescription"), u"Editor");
  // A node whose name never ends, and one that claims more than the block holds.
  auto open = fake::BuildVersionBlock({u"VS_VERSION_INFO", {}, false, {}});
  std::fill(open.begin() + 6, open.end(), std::byte{0x41});
  EXPECT_FALSE(QueryVersionValue(open, u"\\"));
  auto tooLong = good;
  tooLong[0] = std::byte{0xFF};
  tooLong[1] = std::byte{0xFF};
  EXPECT_FALSE(QueryVersionValue(tooLong, u"\\"));
}

}  // namespace
}  // namespace wrenfold
