#include "ui/Shortcuts.h"

#include "platform/Trace.h"

namespace wrenfold {

std::vector<ShortcutRefusal> ShortcutKeys::Apply(const ShortcutSettings& settings) {
  // Every change gives its keys back first: a shortcut may take the keys another one leaves.
  for (const ShortcutId id : kShortcutIds) {
    bool& registered = registered_[ShortcutIndex(id)];
    if (registered && settings[id] != settings_[id]) {
      host_.Unregister(id);
      registered = false;
    }
  }
  // Who keeps keys set for more than one: the shortcut that has them already, else the first.
  const auto keeper = [&](ShortcutId id) {
    for (const ShortcutId other : kShortcutIds) {
      if (settings[other] == settings[id] && registered_[ShortcutIndex(other)]) return other;
    }
    for (const ShortcutId other : kShortcutIds) {
      if (settings[other] == settings[id]) return other;
    }
    return id;
  };
  std::vector<ShortcutRefusal> refused;
  for (const ShortcutId id : kShortcutIds) {
    const Hotkey wanted = settings[id];
    bool& registered = registered_[ShortcutIndex(id)];
    if (registered) continue;  // unchanged
    const auto name = std::string(ShortcutTraceName(id));
    if (wanted.Off()) {
      Trace([&] { return "shortcut " + name + " off"; });
      continue;
    }
    if (const ShortcutId twin = keeper(id); twin != id) {
      Trace([&] { return "shortcut " + name + " refused " + FormatHotkey(wanted) + " used twice"; });
      refused.push_back({id, twin});
      continue;
    }
    registered = IsUsableHotkey(wanted) && host_.Register(id, wanted);
    Trace([&] { return "shortcut " + name + (registered ? " on " : " refused ") + FormatHotkey(wanted); });
    if (!registered) refused.push_back({id, std::nullopt});
  }
  settings_ = settings;
  return refused;
}

void ShortcutKeys::Release() {
  bool any = false;
  for (const ShortcutId id : kShortcutIds) {
    if (!registered_[ShortcutIndex(id)]) continue;
    host_.Unregister(id);
    registered_[ShortcutIndex(id)] = false;
    any = true;
  }
  if (any) Trace("shortcuts released");
}

namespace {

std::u16string Ascii(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

namespace {

// "Ctrl+Alt+F10 (Bring back the window put away last)"
std::u16string ShortcutLine(const ShortcutSettings& settings, ShortcutId id) {
  return Ascii(FormatHotkey(settings[id])) + u" (" + std::u16string(ShortcutPurpose(id)) + u")";
}

bool AllHeldElsewhere(const std::vector<ShortcutRefusal>& refused) {
  for (const auto& refusal : refused) {
    if (refusal.sameKeysAs) return false;
  }
  return true;
}

// One line a shortcut; with `why`, each says why it is not active.
std::u16string RefusalLines(const ShortcutSettings& settings, const std::vector<ShortcutRefusal>& refused, bool why) {
  std::u16string lines;
  for (const auto& refusal : refused) {
    if (!lines.empty()) lines += u'\n';
    lines += ShortcutLine(settings, refusal.id);
    if (!why) continue;
    lines += refusal.sameKeysAs
                 ? u": its keys are set for \"" + std::u16string(ShortcutPurpose(*refusal.sameKeysAs)) + u"\" too"
                 : std::u16string(u": another program uses its keys");
  }
  return lines;
}

}  // namespace

std::u16string NotActiveTitle(std::size_t refused) {
  return refused == 1 ? u"Wrenfold shortcut not active" : u"Wrenfold shortcuts not active";
}

std::u16string NotActiveNotice(const ShortcutSettings& settings, const std::vector<ShortcutRefusal>& refused) {
  constexpr std::u16string_view kChoose = u"Choose other keys in Wrenfold Settings.";
  if (!AllHeldElsewhere(refused)) return RefusalLines(settings, refused, true) + u".\n" + std::u16string(kChoose);
  return RefusalLines(settings, refused, false) +
         (refused.size() == 1 ? u"\nAnother program uses it. " : u"\nOther programs use them. ") +
         std::u16string(kChoose);
}

std::u16string SavedButNotActive(const ShortcutSettings& settings, const std::vector<ShortcutRefusal>& refused) {
  const bool one = refused.size() == 1;
  if (!AllHeldElsewhere(refused)) {
    return (one ? u"The settings were saved, but this shortcut is not active:"
                : u"The settings were saved, but these shortcuts are not active:") +
           std::u16string(u"\n\n") + RefusalLines(settings, refused, true) + u".";
  }
  return (one ? u"The settings were saved, but this shortcut is not active: another program uses it."
              : u"The settings were saved, but these shortcuts are not active: other programs use them.") +
         std::u16string(u"\n\n") + RefusalLines(settings, refused, false);
}

}  // namespace wrenfold
