// wfkeys: presses keys inside a Wine desktop, as the keyboard does, and tells where the keyboard
// focus is. Keys from the X server (xdotool) do not reach every window of a Wine desktop under Xvfb
// without a window manager; keys put into the desktop's own input with SendInput do.
//
//   wfkeys --desktop NAME press KEY...     each KEY pressed and released in turn; a chord such as
//                                          alt+f4 or shift+tab holds its modifiers around the key
//   wfkeys --desktop NAME focus            {"hwnd":..,"class":..,"text":..,"foreground":..}
//
// Keys: tab, space, escape, return, up, down, left, right, home, end, f1..f12, a letter or digit,
// or 0xNN (a virtual-key code); modifiers: alt, ctrl, shift.
// Exit status: 0 done, 1 nothing has the focus, 2 bad command line, 3 no such desktop.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoDesktop = 3;

std::optional<WORD> KeyCode(std::wstring_view name) {
  struct Named {
    std::wstring_view name;
    WORD key;
  };
  static constexpr Named kNames[] = {
      {L"tab", VK_TAB},     {L"space", VK_SPACE}, {L"escape", VK_ESCAPE}, {L"esc", VK_ESCAPE},
      {L"return", VK_RETURN}, {L"enter", VK_RETURN}, {L"up", VK_UP},   {L"down", VK_DOWN},
      {L"left", VK_LEFT},   {L"right", VK_RIGHT}, {L"home", VK_HOME},     {L"end", VK_END},
      {L"alt", VK_MENU},    {L"ctrl", VK_CONTROL}, {L"shift", VK_SHIFT},
  };
  std::wstring lower(name);
  for (auto& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  for (const auto& named : kNames)
    if (named.name == lower) return named.key;
  if (lower.size() >= 2 && lower[0] == L'f' && std::iswdigit(lower[1])) {
    const int n = std::wcstol(lower.c_str() + 1, nullptr, 10);
    if (n >= 1 && n <= 12) return static_cast<WORD>(VK_F1 + n - 1);
  }
  if (lower.size() == 1 && (std::iswalpha(lower[0]) || std::iswdigit(lower[0])))
    return static_cast<WORD>(std::towupper(lower[0]));
  if (lower.rfind(L"0x", 0) == 0) {
    const long value = std::wcstol(lower.c_str(), nullptr, 16);
    if (value > 0 && value < 0xFF) return static_cast<WORD>(value);
  }
  return std::nullopt;
}

bool IsExtended(WORD key) {
  switch (key) {
    case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END:
    case VK_PRIOR: case VK_NEXT: case VK_INSERT: case VK_DELETE:
      return true;
    default:
      return false;
  }
}

INPUT KeyInput(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtended(key) ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}

// "alt+f4": the modifiers go down in order, the key goes down and up, the modifiers come up.
std::optional<std::vector<INPUT>> Chord(std::wstring_view chord) {
  std::vector<WORD> keys;
  for (std::size_t start = 0; start <= chord.size();) {
    auto end = chord.find(L'+', start);
    if (end == std::wstring_view::npos) end = chord.size();
    const auto key = KeyCode(chord.substr(start, end - start));
    if (!key) return std::nullopt;
    keys.push_back(*key);
    start = end + 1;
  }
  std::vector<INPUT> inputs;
  for (WORD key : keys) inputs.push_back(KeyInput(key, false));
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) inputs.push_back(KeyInput(*it, true));
  return inputs;
}

int Press(int count, wchar_t** chords) {
  for (int i = 0; i < count; ++i) {
    const auto inputs = Chord(chords[i]);
    if (!inputs) return kExitUsage;
    auto copy = *inputs;
    if (::SendInput(static_cast<UINT>(copy.size()), copy.data(), sizeof(INPUT)) != copy.size()) {
      std::fprintf(stderr, "wfkeys: SendInput failed (error %lu)\n", ::GetLastError());
      return kExitNotFound;
    }
    // One chord at a time: the window that takes it acts before the next one comes.
    ::Sleep(50);
  }
  std::printf("{\"pressed\":%d}\n", count);
  return kExitOk;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::string Quoted(const std::wstring& text) {
  std::string out = "\"";
  for (const char c : Utf8(text)) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out + "\"";
}

int Focus() {
  HWND foreground = ::GetForegroundWindow();
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!foreground || !::GetGUIThreadInfo(::GetWindowThreadProcessId(foreground, nullptr), &info) || !info.hwndFocus) {
    std::printf("{\"hwnd\":0,\"foreground\":%lld}\n",
                static_cast<long long>(reinterpret_cast<std::uintptr_t>(foreground)));
    return kExitNotFound;
  }
  wchar_t cls[256] = {};
  ::GetClassNameW(info.hwndFocus, cls, 256);
  wchar_t text[1024] = {};
  DWORD_PTR length = 0;
  ::SendMessageTimeoutW(info.hwndFocus, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                        &length);
  std::printf("{\"hwnd\":%lld,\"class\":%s,\"text\":%s,\"foreground\":%lld}\n",
              static_cast<long long>(reinterpret_cast<std::uintptr_t>(info.hwndFocus)), Quoted(cls).c_str(),
              Quoted(text).c_str(), static_cast<long long>(reinterpret_cast<std::uintptr_t>(foreground)));
  return kExitOk;
}

int Usage() {
  std::fputs("usage: wfkeys [--desktop NAME] press KEY... | focus\n", stderr);
  return kExitUsage;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int first = 1;
  if (argc >= 3 && std::wstring_view(argv[1]) == L"--desktop") {
    // Started from Linux we would land on the default desktop; the keys are for the named one.
    const HDESK desktop = ::OpenDesktopW(argv[2], 0, FALSE, GENERIC_ALL);
    if (!desktop || !::SetThreadDesktop(desktop)) {
      std::fprintf(stderr, "wfkeys: cannot join desktop %ls (error %lu)\n", argv[2], ::GetLastError());
      return kExitNoDesktop;
    }
    first = 3;
  }
  if (argc <= first) return Usage();
  const std::wstring_view command = argv[first];
  if (command == L"press" && argc > first + 1) {
    const int status = Press(argc - first - 1, argv + first + 1);
    return status == kExitUsage ? Usage() : status;
  }
  if (command == L"focus" && argc == first + 1) return Focus();
  return Usage();
}
