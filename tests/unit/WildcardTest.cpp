#include <gtest/gtest.h>

#include <string>

#include "settings/Wildcard.h"

namespace wrenfold {
namespace {

TEST(Wildcard, StarsAndQuestionMarks) {
  struct Case {
    std::u16string_view pattern, text;
    bool matches;
  };
  const Case cases[] = {
      {u"", u"", true},
      {u"", u"a", false},
      {u"*", u"", true},
      {u"*", u"anything at all", true},
      {u"?", u"", false},
      {u"?", u"x", true},
      {u"?", u"xy", false},
      {u"notepad", u"notepad", true},
      {u"notepad", u"notepad2", false},
      {u"*- notepad", u"untitled - notepad", true},
      {u"*- notepad", u"untitled - notepad+", false},
      {u"report ??.txt", u"report 12.txt", true},
      {u"report ??.txt", u"report 123.txt", false},
      {u"a*b*c", u"axxbyyc", true},
      {u"a*b*c", u"axxbyy", false},
      {u"a*b*c", u"abcbc", true},
      {u"*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaa", false},
      {u"**", u"x", true},
      {u"*?", u"", false},
      {u"*?", u"z", true},
      // Letter case counts here: callers fold both sides.
      {u"Notepad", u"notepad", false},
      // Characters beyond the basic plane are two units each, and '?' stands for one unit.
      {u"\U0001F600*", u"\U0001F600 face", true},
      {u"[x]", u"[x]", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.text), c.matches)
        << std::string(c.pattern.begin(), c.pattern.end()) << " / " << std::string(c.text.begin(), c.text.end());
  }
}

TEST(Wildcard, VeryLongTitlesAreMatchedWithoutRecursionOrBlowUp) {
  const std::u16string title(100000, u'a');
  EXPECT_TRUE(MatchesWildcard(u"*a", title));
  EXPECT_FALSE(MatchesWildcard(u"*b", title));
  EXPECT_FALSE(MatchesWildcard(u"*a*a*a*a*a*a*a*a*b", title));
  EXPECT_TRUE(MatchesWildcard(std::u16string(100000, u'?'), title));
  EXPECT_FALSE(MatchesWildcard(std::u16string(100001, u'?'), title));
}

}  // namespace
}  // namespace wrenfold
