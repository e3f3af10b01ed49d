#include "ui/Shortcuts.h"

#include "platform/Trace.h"

namespace wrenfold {

std::u16string_view ShortcutPurpose(ShortcutId id) {
  switch (id) {
    case ShortcutId::PutAway: return u"Put away the window in front";
    case ShortcutId::BringBack: return u"Bring back the window put away last";
    case ShortcutId::HeldList: return u"Choose a window to bring back";
  }
  return u"";
}

std::string_view ShortcutTraceName(ShortcutId id) {
  switch (id) {
    case ShortcutId::PutAway: return "put-away";
    case ShortcutId::BringBack: return "bring-back";
    case ShortcutId::HeldList: return "held-list";
  }
  return "";
}

std::vector<ShortcutId> ShortcutKeys::Apply(const ShortcutSettings& settings) {
  std::vector<ShortcutId> refused;
  for (const ShortcutId id : kShortcutIds) {
    const Hotkey wanted = settings[id];
    bool& registered = registered_[Index(id)];
    if (registered && wanted == settings_[id]) continue;
    if (registered) {
      host_.Unregister(id);
      registered = false;
    }
    const auto name = std::string(ShortcutTraceName(id));
    if (wanted.Off()) {
      Trace([&] { return "shortcut " + name + " off"; });
      continue;
    }
    registered = IsUsableHotkey(wanted) && host_.Register(id, wanted);
    Trace([&] { return "shortcut " + name + (registered ? " on " : " refused ") + FormatHotkey(wanted); });
    if (!registered) refused.push_back(id);
  }
  settings_ = settings;
  return refused;
}

void ShortcutKeys::Release() {
  bool any = false;
  for (const ShortcutId id : kShortcutIds) {
    if (!registered_[Index(id)]) continue;
    host_.Unregister(id);
    registered_[Index(id)] = false;
    any = true;
  }
  if (any) Trace("shortcuts released");
}

namespace {

std::u16string Ascii(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

std::u16string NotActiveLines(const ShortcutSettings& settings, const std::vector<ShortcutId>& refused) {
  std::u16string lines;
  for (const ShortcutId id : refused) {
    if (!lines.empty()) lines += u'\n';
    lines += Ascii(FormatHotkey(settings[id])) + u" (" + std::u16string(ShortcutPurpose(id)) + u")";
  }
  return lines;
}

std::u16string NotActiveTitle(std::size_t refused) {
  return refused == 1 ? u"Wrenfold shortcut not active" : u"Wrenfold shortcuts not active";
}

std::u16string NotActiveNotice(const ShortcutSettings& settings, const std::vector<ShortcutId>& refused) {
  return NotActiveLines(settings, refused) +
         (refused.size() == 1 ? u"\nAnother program uses it. Choose other keys in Wrenfold Settings."
                              : u"\nOther programs use them. Choose other keys in Wrenfold Settings.");
}

std::u16string SavedButNotActive(const ShortcutSettings& settings, const std::vector<ShortcutId>& refused) {
  return (refused.size() == 1 ? u"The settings were saved, but this shortcut is not active: another program uses it."
                              : u"The settings were saved, but these shortcuts are not active: other programs use "
                                u"them.") +
         std::u16string(u"\n\n") + NotActiveLines(settings, refused);
}

}  // namespace wrenfold
