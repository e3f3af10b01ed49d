#pragma once

#include <string_view>

namespace wrenfold {

// Whether `text` matches `pattern`, where '*' stands for any run of characters (none included)
// and '?' for any one. Exact otherwise: callers fold letter case first (both sides alike). Linear
// in the lengths for all but pathological patterns, and never recursive, so a window title of any
// length is safe.
[[nodiscard]] bool MatchesWildcard(std::u16string_view pattern, std::u16string_view text);

}  // namespace wrenfold
