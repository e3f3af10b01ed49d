#include "win32/Win32Shell.h"

#include <shellapi.h>

#include "platform/Trace.h"
#include "win32/MessageLoop.h"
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

// A message box with Yes and No takes no Esc: the dialog code turns Esc into IDCANCEL, which such
// a box ignores. Our question's box is caught as it first activates and hears IDCANCEL as No. The
// box's own procedure is kept on the box itself, so a question asked while another is up (from the
// tray menu, say) leaves the first one's alone.
constexpr wchar_t kQuestionProcProperty[] = L"Wrenfold.QuestionProc";

LRESULT CALLBACK QuestionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  const auto original = reinterpret_cast<WNDPROC>(::GetPropW(window, kQuestionProcProperty));
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) wParam = MAKEWPARAM(IDNO, HIWORD(wParam));
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    ::RemovePropW(window, kQuestionProcProperty);
  }
  return ::CallWindowProcW(original, window, message, wParam, lParam);
}

// Only a Yes/No message box not caught yet: another box of ours (the error box) keeps its own Esc.
bool IsUncaughtQuestionBox(HWND window) {
  wchar_t name[16] = {};
  ::GetClassNameW(window, name, 16);
  return std::wstring_view(name) == L"#32770" && ::GetDlgItem(window, IDYES) && ::GetDlgItem(window, IDNO) &&
         !::GetPropW(window, kQuestionProcProperty);
}

LRESULT CALLBACK CatchQuestionBox(int code, WPARAM wParam, LPARAM lParam) noexcept {
  const HWND window = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE && IsUncaughtQuestionBox(window)) {
    const LONG_PTR original = ::GetWindowLongPtrW(window, GWLP_WNDPROC);
    if (::SetPropW(window, kQuestionProcProperty, reinterpret_cast<HANDLE>(original))) {
      ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&QuestionProc));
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
  // Modal to all of our windows, as our other dialogs are: the settings window behind it takes
  // no second Help, no Save, and cannot come in front of it.
  HWND previous = ::GetActiveWindow();
  int answer = 0;
  {
    ModalScope modal;
    const UniqueHook hook(::SetWindowsHookExW(WH_CBT, &CatchQuestionBox, nullptr, ::GetCurrentThreadId()));
    answer = ::MessageBoxW(owner_, AsWide(text), L"Error", MB_YESNO | MB_ICONERROR | MB_DEFBUTTON1 | MB_APPLMODAL);
  }
  // The box gave the keyboard to its hidden owner: the window the question came from takes it back.
  if (previous && ::IsWindowVisible(previous)) ::SetForegroundWindow(previous);
  return answer == IDYES;
}

}  // namespace wrenfold::win32
