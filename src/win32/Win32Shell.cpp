#include "win32/Win32Shell.h"

#include <shellapi.h>

#include "platform/Trace.h"
#include "win32/UniqueHandle.h"
#include "win32/Win32Text.h"

namespace wrenfold::win32 {
namespace {

using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
constexpr UINT kHelpContextCommand = 0x000F;  // HH_HELP_CONTEXT

// hhctrl.ocx is no known DLL: by name, the loader would look beside the program first. It is
// loaded on first use, from the system folder only, and kept for the life of the process.
HtmlHelpFunction HtmlHelp() {
  static const HtmlHelpFunction function = []() -> HtmlHelpFunction {
    const HMODULE library = ::LoadLibraryExW(HelpViewerLibraryPath().c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    Trace(library ? "help viewer loaded" : "help viewer not loaded");
    if (library == nullptr) return nullptr;
    return reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void*>(::GetProcAddress(library, "HtmlHelpW")));
  }();
  return function;
}

struct HookTraits {
  static bool IsValid(HHOOK hook) { return hook != nullptr; }
  static void Close(HHOOK hook) { ::UnhookWindowsHookEx(hook); }
};
using UniqueHook = UniqueHandle<HHOOK, HookTraits>;

// A message box with Yes and No takes no Esc: the dialog code turns Esc into IDCANCEL, which such
// a box ignores. Our question's box is caught as it first activates and hears IDCANCEL as No.
WNDPROC questionProc = nullptr;
HWND questionBox = nullptr;

LRESULT CALLBACK QuestionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) wParam = MAKEWPARAM(IDNO, HIWORD(wParam));
  return ::CallWindowProcW(questionProc, window, message, wParam, lParam);
}

LRESULT CALLBACK CatchQuestionBox(int code, WPARAM wParam, LPARAM lParam) noexcept {
  if (code == HCBT_ACTIVATE && questionBox == nullptr) {
    const HWND window = reinterpret_cast<HWND>(wParam);
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (std::wstring_view(name) == L"#32770") {
      questionBox = window;
      questionProc = reinterpret_cast<WNDPROC>(
          ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&QuestionProc)));
    }
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

std::wstring HelpViewerLibraryPath() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(folder, length) + L"\\hhctrl.ocx";
}

void Win32Shell::Open(const std::string& file, const std::string& parameters) {
  Trace("shell open " + file + (parameters.empty() ? "" : " " + parameters));
  const std::wstring wideParameters = Widen(parameters);
  (void)::ShellExecuteW(owner_, L"open", Widen(file).c_str(), parameters.empty() ? nullptr : wideParameters.c_str(),
                        nullptr, SW_SHOWNORMAL);
}

void Win32Shell::ShowHelpTopic(const std::string& helpFile, int context) {
  Trace("help topic " + std::to_string(context));
  if (const auto function = HtmlHelp()) {
    (void)function(owner_, Widen(helpFile).c_str(), kHelpContextCommand, static_cast<DWORD_PTR>(context));
  }
}

bool Win32Shell::AskError(const std::u16string& text) {
  questionBox = nullptr;
  questionProc = nullptr;
  int answer = 0;
  {
    const UniqueHook hook(::SetWindowsHookExW(WH_CBT, &CatchQuestionBox, nullptr, ::GetCurrentThreadId()));
    answer = ::MessageBoxW(owner_, AsWide(text), L"Error", MB_YESNO | MB_ICONERROR | MB_DEFBUTTON1 | MB_TASKMODAL);
  }
  questionBox = nullptr;
  return answer == IDYES;
}

}  // namespace wrenfold::win32
