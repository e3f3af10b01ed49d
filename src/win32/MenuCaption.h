#pragma once

#include <string>
#include <string_view>

namespace wrenfold::win32 {

// A text as a menu item's caption: every '&' doubled, so that none marks an access key.
[[nodiscard]] inline std::wstring ToMenuCaption(std::u16string_view text) {
  std::wstring caption;
  caption.reserve(text.size());
  for (const char16_t c : text) {
    if (c == u'&') caption += L'&';
    caption += static_cast<wchar_t>(c);
  }
  return caption;
}

// A menu item's caption as the user reads it: the access-key marks gone, "&&" shown as "&".
[[nodiscard]] inline std::u16string FromMenuCaption(std::u16string_view caption) {
  std::u16string plain;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    plain += caption[i];
  }
  return plain;
}

}  // namespace wrenfold::win32
