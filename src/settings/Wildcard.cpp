#include "settings/Wildcard.h"

namespace wrenfold {

bool MatchesWildcard(std::u16string_view pattern, std::u16string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  // The last '*' seen, and where in the text its run began: on a mismatch, that star takes one
  // more character and matching goes on from there.
  std::size_t star = std::u16string_view::npos;
  std::size_t starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      starText = t;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool NameMatches(const ITextServices& text, std::u16string_view pattern, std::u16string_view name) {
  return MatchesWildcard(text.WideLowerCase(pattern), text.WideLowerCase(name));
}

}  // namespace wrenfold
