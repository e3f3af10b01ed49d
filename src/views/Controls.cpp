#include "views/Controls.h"

#include <commctrl.h>

#include "views/Dpi.h"
#include "win32/MessageLoop.h"

namespace wrenfold::win32 {

namespace {

constexpr int kGlyphSize = 16;

// comctl32.dll is no known DLL, and it imports others that are not either: imported statically it
// would be resolved before our first line runs, with the program's own folder searched first.
// Loaded here instead, once the search is limited to the system folder (the manifest still binds
// it to the side-by-side Common Controls 6). Its window classes are registered by the call.
struct CommonControls {
  BOOL(WINAPI* setSubclass)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR) = nullptr;
  BOOL(WINAPI* removeSubclass)(HWND, SUBCLASSPROC, UINT_PTR) = nullptr;
  LRESULT(WINAPI* defSubclassProc)(HWND, UINT, WPARAM, LPARAM) = nullptr;
  bool ready = false;
};

template <typename Function>
void Find(HMODULE library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

const CommonControls& Comctl() {
  static const CommonControls loaded = [] {
    CommonControls found;
    const HMODULE library = ::LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) return found;
    BOOL(WINAPI * init)(const INITCOMMONCONTROLSEX*) = nullptr;
    Find(library, "InitCommonControlsEx", init);
    Find(library, "SetWindowSubclass", found.setSubclass);
    Find(library, "RemoveWindowSubclass", found.removeSubclass);
    Find(library, "DefSubclassProc", found.defSubclassProc);
    const INITCOMMONCONTROLSEX classes{sizeof classes,
                                       ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES | ICC_HOTKEY_CLASS};
    found.ready = init != nullptr && init(&classes) != FALSE && found.setSubclass && found.removeSubclass &&
                  found.defSubclassProc;
    return found;
  }();
  return loaded;
}

}  // namespace

bool LoadCommonControls() { return Comctl().ready; }

BOOL Subclass(HWND window, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
  return Comctl().setSubclass(window, proc, id, data);
}
BOOL Unsubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id) {
  return Comctl().removeSubclass(window, proc, id);
}
LRESULT DefaultSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Comctl().defSubclassProc(window, message, wParam, lParam);
}


void PlaceControl(HWND control, const Place& at, HFONT font, UINT dpi) {
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::MoveWindow(control, ScaleToDpi(at.x, dpi), ScaleToDpi(at.y, dpi), ScaleToDpi(at.width, dpi),
               ScaleToDpi(at.height, dpi), TRUE);
}

void LayoutRadioGroup(HDC dc, HFONT font, RECT frame, HWND caption, std::wstring_view captionText,
                      std::span<const HWND> items, UINT dpi) {
  const auto scale = [dpi](int pixels) { return ScaleToDpi(pixels, dpi); };
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const int captionWidth = TextWidthIn(dc, captionText) + scale(4);
  ::SendMessageW(caption, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::MoveWindow(caption, frame.left + scale(6), frame.top, captionWidth, metrics.tmHeight, TRUE);
  if (items.empty()) return;
  const int itemWidth = (width - scale(10)) / static_cast<int>(items.size());
  const int itemHeight = height - metrics.tmHeight - scale(5);
  for (std::size_t i = 0; i < items.size(); ++i) {
    ::SendMessageW(items[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::MoveWindow(items[i], frame.left + scale(8) + static_cast<int>(i) * itemWidth, frame.top + metrics.tmHeight + 1,
                 itemWidth, itemHeight, TRUE);
  }
}

void SetButtonGlyph(HWND button, ButtonGlyph which, UniqueIcon& glyph, UINT dpi) {
  glyph = MakeButtonGlyph(which, ScaleToDpi(kGlyphSize, dpi));
  ::SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(glyph.Get()));
  // A little room between the picture and the caption.
  RECT margin{ScaleToDpi(3, dpi), 0, 0, 0};
  ::SendMessageW(button, BCM_SETTEXTMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
}

void ShowModally(HWND dialog, HWND focus, const std::function<bool()>& done, const std::function<void()>& shown,
                 const std::function<HWND()>& frontAfter) {
  // The window the dialog came from (the settings window, say) takes the keyboard back after.
  HWND previous = ::GetActiveWindow();
  {
    ModalScope modal;
    ::ShowWindow(dialog, SW_SHOW);  // the dialog's BecameVisible, where it has one, runs on the way
    ::SetForegroundWindow(dialog);
    if (focus) ::SetFocus(focus);
    if (shown) shown();
    RunModalLoop(dialog, done);
  }
  if (frontAfter) {
    if (const HWND next = frontAfter()) previous = next;
  }
  // Hidden once the others are enabled again: a disabled window could not be made active.
  ::ShowWindow(dialog, SW_HIDE);
  if (previous && previous != dialog && ::IsWindowVisible(previous)) ::SetForegroundWindow(previous);
}

}  // namespace wrenfold::win32
