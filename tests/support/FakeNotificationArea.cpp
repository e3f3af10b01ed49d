#include "support/FakeNotificationArea.h"

#include <algorithm>
#include <utility>

#include "platform/Text.h"

namespace wrenfold::fake {

std::string FakeNotificationArea::Describe(std::string_view request, const IconAddress& address) {
  return std::string(request) + " id=" + std::to_string(address.number) +
         (address.guid ? " guid=" + address.guid->Text() : std::string());
}

namespace {

class LentArea final : public INotificationArea {
 public:
  explicit LentArea(FakeNotificationArea& area) : area_(area) {}
  bool Add(const IconAddress& icon, const IconLook& look) override { return area_.Add(icon, look); }
  bool Modify(const IconAddress& icon, const IconLook& look) override { return area_.Modify(icon, look); }
  bool Delete(const IconAddress& icon) override { return area_.Delete(icon); }
  bool ShowBalloon(const IconAddress& icon, std::u16string_view title, std::u16string_view text) override {
    return area_.ShowBalloon(icon, title, text);
  }

 private:
  FakeNotificationArea& area_;
};

}  // namespace

std::unique_ptr<INotificationArea> FakeNotificationArea::Lend() { return std::make_unique<LentArea>(*this); }

const FakeNotificationArea::Icon* FakeNotificationArea::Find(const IconAddress& address) const {
  const auto found = std::find_if(icons.begin(), icons.end(), [&](const Icon& icon) {
    if (ignoresGuids) return icon.address.number == address.number;
    if (address.guid) return icon.address.guid == address.guid;
    return !icon.address.guid && icon.address.number == address.number;
  });
  return found == icons.end() ? nullptr : &*found;
}

FakeNotificationArea::Icon* FakeNotificationArea::Found(const IconAddress& address) {
  return const_cast<Icon*>(Find(address));
}

bool FakeNotificationArea::Answer(bool done) {
  if (auto sent = std::exchange(whileTheShellAnswers, nullptr)) sent();
  if (timeOuts > 0) {
    --timeOuts;
    return false;
  }
  return done;
}

bool FakeNotificationArea::Add(const IconAddress& icon, const IconLook& look) {
  requests.push_back(Describe("add", icon));
  if (refusesAll) return Answer(false);
  if (icon.guid && !ignoresGuids) {
    const auto bound = bindings.find(*icon.guid);
    if (bound != bindings.end() && !EqualsIgnoringAsciiCase(bound->second, caller)) return Answer(false);
  }
  if (Find(icon)) return Answer(false);
  if (icon.guid && !ignoresGuids) bindings.emplace(*icon.guid, caller);
  icons.push_back({icon, look.tooltip, {}});
  return Answer(true);
}

bool FakeNotificationArea::Modify(const IconAddress& icon, const IconLook& look) {
  requests.push_back(Describe("modify", icon));
  Icon* found = refusesAll ? nullptr : Found(icon);
  if (found) found->tooltip = look.tooltip;
  return Answer(found != nullptr);
}

bool FakeNotificationArea::Delete(const IconAddress& icon) {
  requests.push_back(Describe("delete", icon));
  const Icon* found = refusesAll ? nullptr : Find(icon);
  if (found) icons.erase(icons.begin() + (found - icons.data()));
  return Answer(found != nullptr);
}

bool FakeNotificationArea::ShowBalloon(const IconAddress& icon, std::u16string_view title, std::u16string_view) {
  requests.push_back(Describe("balloon", icon));
  Icon* found = refusesAll ? nullptr : Found(icon);
  if (found) found->balloon = title;
  return Answer(found != nullptr);
}

}  // namespace wrenfold::fake
