#pragma once

#include <string_view>

#include "platform/Text.h"

namespace wrenfold {

// Whether `text` matches `pattern`, where '*' stands for any run of characters (none included)
// and '?' for any one. Exact otherwise: callers fold letter case first (both sides alike). Linear
// in the lengths for all but pathological patterns, and never recursive, so a window title of any
// length is safe.
[[nodiscard]] bool MatchesWildcard(std::u16string_view pattern, std::u16string_view text);

// Whether a window's name (its title or class, or its executable's file name) matches a pattern
// the user gave, letter case aside: both are folded with the system's lower-casing first.
[[nodiscard]] bool NameMatches(const ITextServices& text, std::u16string_view pattern, std::u16string_view name);

}  // namespace wrenfold
