#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wrenfold {

// Text services of the system's ANSI code page. File names, paths, titles and settings are
// 8-bit text in that code page; descriptions and captions are UTF-16.
class ITextServices {
 public:
  virtual ~ITextServices() = default;

  // The system's locale-aware ANSI lower-casing.
  [[nodiscard]] virtual std::string AnsiLowerCase(std::string_view text) const = 0;
  [[nodiscard]] virtual std::u16string AnsiToWide(std::string_view text) const = 0;
  // Characters the code page lacks become its default character.
  [[nodiscard]] virtual std::string WideToAnsi(std::u16string_view text) const = 0;
  // The system's locale-aware lower-casing of UTF-16 text.
  [[nodiscard]] virtual std::u16string WideLowerCase(std::u16string_view text) const = 0;
  // Whether the user's locale compares the two texts as equal, letter case counting.
  [[nodiscard]] virtual bool LocaleEqual(std::u16string_view a, std::u16string_view b) const = 0;
};

// UTF-8 <-> UTF-16. Malformed input (bad bytes, lone surrogates) becomes U+FFFD, never an error.
[[nodiscard]] std::string Utf16ToUtf8(std::u16string_view text);
[[nodiscard]] std::u16string Utf8ToUtf16(std::string_view text);

// At most `limit` UTF-16 units of `text`, never ending in half a surrogate pair.
[[nodiscard]] std::u16string ClipUtf16(std::u16string_view text, std::size_t limit);

// ASCII-only case folding, for the names the program itself looks up (sections, keys).
[[nodiscard]] bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
[[nodiscard]] std::string AsciiLowerCase(std::string_view text);

// A number as "0x" and upper-case hexadecimal digits, as window handles are written ("0x1A2B").
[[nodiscard]] std::string HexText(std::uint64_t value);
// Upper-case hexadecimal digits alone, zero-padded to at least `width` ("%0*llX").
[[nodiscard]] std::string HexDigits(std::uint64_t value, std::size_t width = 1);
// The same into `out`, padded to at most 16 digits, without allocating (for the last words after a
// crash); gives how many digits it wrote.
std::size_t WriteHexDigits(std::uint64_t value, std::size_t width, char (&out)[16]);

}  // namespace wrenfold
