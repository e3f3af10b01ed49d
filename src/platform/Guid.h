#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wrenfold {

// A GUID as its text reads, byte by byte ("00112233-4455-..." is 0x00, 0x11, ...): the order of
// RFC 4122, in which the name-based ones are hashed. The Windows structure keeps its first three
// fields in the machine's order; the adapter turns one into the other.
struct Guid {
  std::array<std::uint8_t, 16> bytes{};
  friend auto operator<=>(const Guid&, const Guid&) = default;

  // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower case.
  [[nodiscard]] std::string Text() const;
};

// A GUID from its text, with or without braces; nothing for anything else.
[[nodiscard]] constexpr std::optional<Guid> ParseGuid(std::string_view text) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  Guid guid;
  std::size_t at = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i++] != '-') return std::nullopt;
      continue;
    }
    const int high = digit(text[i]);
    const int low = digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    guid.bytes[at++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  return guid;
}

// The SHA-1 digest of `data` (FIPS 180-4).
[[nodiscard]] std::array<std::uint8_t, 20> Sha1(std::span<const std::uint8_t> data);

// A name-based GUID, version 5 (RFC 4122 section 4.3): SHA-1 over the namespace's bytes and the
// name's, cut to 16 bytes and marked with its version and variant. The same namespace and name
// give the same GUID on every machine, in every run.
[[nodiscard]] Guid NameBasedGuid(const Guid& space, std::string_view name);

}  // namespace wrenfold
