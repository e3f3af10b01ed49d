#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/NotificationArea.h"
#include "platform/Text.h"

namespace wrenfold {

struct IconsInUse;

// The main icon's identity: the same GUID in every run and every version, so that the shell
// remembers the user's wish to see it. Its number is its mouse messages' too.
inline constexpr IconAddress kMainIconIdentity{1, ParseGuid("73477264-aa6a-4002-b342-c5de0f9d4052")};

// The namespace of the held windows' icons' name-based GUIDs.
inline constexpr Guid kHeldIconNamespace = *ParseGuid("94f7d6a3-78c8-4b55-be03-612aef3ab3a1");

// The GUID of the icon of the `place`-th window held of the executable at `exePath` (from 1):
// the same program's second held window is the same icon to the shell every time. The path's
// letter case does not count, as the file system's does not.
[[nodiscard]] Guid HeldIconGuid(const ITextServices& text, std::string_view exePath, unsigned place);

// Who the held windows' icons are to the shell. An icon's GUID is its executable's and its place
// among that executable's icons: the lowest place free while it is made, so that two windows of
// one program held at once never share one, and the one held alone is always the first. Its
// number is one no other icon has had in this run, from kFirstNumber on (a late answer of the
// shell about an icon that went can only be about that icon); shells that know no GUIDs, and one
// that refuses a GUID, go by it.
class HeldIconIdentities {
 public:
  // The identity of one icon while it lives; its place and number are free again when it goes.
  class Lease {
   public:
    Lease() = default;
    Lease(Lease&&) noexcept = default;
    Lease& operator=(Lease&& other) noexcept {
      Release();
      owner_ = std::move(other.owner_);
      key_ = std::move(other.key_);
      place_ = other.place_;
      identity_ = std::move(other.identity_);
      return *this;
    }
    ~Lease() { Release(); }

    [[nodiscard]] const IconAddress& Identity() const { return identity_; }
    // Its place among its executable's icons, from 1; 0 for an executable that cannot be told.
    [[nodiscard]] unsigned Place() const { return place_; }

   private:
    friend class HeldIconIdentities;
    void Release();
    std::shared_ptr<IconsInUse> owner_;
    std::string key_;
    unsigned place_ = 0;
    IconAddress identity_;
  };

  explicit HeldIconIdentities(const ITextServices& text);

  // An identity for a new icon of the executable at `exePath`; one without a GUID when the path
  // is not known (it would be every unknown program's).
  [[nodiscard]] Lease Take(std::string_view exePath);

  static constexpr unsigned kFirstNumber = 100;

 private:
  const ITextServices* text_;
  std::shared_ptr<IconsInUse> inUse_;
};

}  // namespace wrenfold
