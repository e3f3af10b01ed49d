#include "trayer/IconIdentities.h"

#include <climits>

namespace wrenfold {

// Shared with the leases, which may outlive the identities' owner.
struct IconsInUse {
  std::map<std::string, std::set<unsigned>> places;  // by the executable's folded path
  std::set<unsigned> numbers;
  unsigned nextNumber = HeldIconIdentities::kFirstNumber;
};

namespace {

// The path as every spelling of it reads: letter case folded, in UTF-8.
std::string FoldedPath(const ITextServices& text, std::string_view exePath) {
  return Utf16ToUtf8(text.AnsiToWide(text.AnsiLowerCase(exePath)));
}

Guid GuidOf(const std::string& foldedPath, unsigned place) {
  // '|' is in no file name, so no path and place read as another's.
  return NameBasedGuid(kHeldIconNamespace, foldedPath + "|" + std::to_string(place));
}

}  // namespace

Guid HeldIconGuid(const ITextServices& text, std::string_view exePath, unsigned place) {
  return GuidOf(FoldedPath(text, exePath), place);
}

void HeldIconIdentities::Lease::Release() {
  if (!owner_) return;
  owner_->numbers.erase(identity_.number);
  if (place_ != 0) {
    auto found = owner_->places.find(key_);
    if (found != owner_->places.end()) {
      found->second.erase(place_);
      if (found->second.empty()) owner_->places.erase(found);
    }
  }
  owner_.reset();
}

HeldIconIdentities::HeldIconIdentities(const ITextServices& text)
    : text_(&text), inUse_(std::make_shared<IconsInUse>()) {}

HeldIconIdentities::Lease HeldIconIdentities::Take(std::string_view exePath) {
  auto& inUse = *inUse_;
  Lease lease;
  unsigned number = inUse.nextNumber;
  const auto after = [](unsigned n) { return n == UINT_MAX ? kFirstNumber : n + 1; };
  while (number < kFirstNumber || inUse.numbers.contains(number)) number = after(number);
  inUse.nextNumber = after(number);
  inUse.numbers.insert(number);
  lease.owner_ = inUse_;
  lease.identity_.number = number;
  if (exePath.empty()) return lease;

  lease.key_ = FoldedPath(*text_, exePath);
  auto& places = inUse.places[lease.key_];
  unsigned place = 1;
  while (places.contains(place)) ++place;
  places.insert(place);
  lease.place_ = place;
  lease.identity_.guid = GuidOf(lease.key_, place);
  return lease;
}

}  // namespace wrenfold
