#include "views/SpecialSettingsPage.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Trace.h"
#include "ui/Options.h"
#include "views/CaptionDrawing.h"
#include "views/Controls.h"
#include "views/Dpi.h"
#include "win32/Win32Text.h"

namespace wrenfold::win32 {
namespace {

// The page at 96 DPI.
constexpr Place kList{0, 3, 438, 221};
constexpr std::array<Place, 3> kButtons{{{0, 230, 75, 25}, {81, 230, 75, 25}, {162, 230, 75, 25}}};
constexpr int kNameWidth = 176;
constexpr int kDescriptionWidth = 249;
constexpr int kRuleWidth = 110;  // taken from the description's width while it shows
constexpr int kImageSize = 16;
constexpr int kFontHeight = 13;
constexpr int kListId = 1300;

// comctl32 and comdlg32 are no known DLLs: loaded from the system folder at run time, never
// imported (see the settings window's controls). The file dialog, and the printing support that
// comdlg32 brings along, only when New first asks for it.
struct CommonControls {
  HIMAGELIST(WINAPI* imageListCreate)(int, int, UINT, int, int) = nullptr;
  int(WINAPI* imageListReplaceIcon)(HIMAGELIST, int, HICON) = nullptr;
};
using GetOpenFileNameFunction = BOOL(WINAPI*)(OPENFILENAMEW*);

template <typename Function>
void Find(HMODULE library, const char* name, Function& function) {
  if (library) function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

const CommonControls& Dlls() {
  static const CommonControls loaded = [] {
    CommonControls found;
    const HMODULE comctl = ::LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    Find(comctl, "ImageList_Create", found.imageListCreate);
    Find(comctl, "ImageList_ReplaceIcon", found.imageListReplaceIcon);
    return found;
  }();
  return loaded;
}

GetOpenFileNameFunction OpenFileDialog() {
  static const GetOpenFileNameFunction loaded = [] {
    GetOpenFileNameFunction found = nullptr;
    Find(::LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), "GetOpenFileNameW", found);
    return found;
  }();
  return loaded;
}

}  // namespace

bool SpecialSettingsPage::Create(SettingsEditor& logic, HWND page) {
  logic_ = &logic;
  if (!Window::Create(L"TSpecialSettingsPage", L"", WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT, 0, 0, page)) {
    return false;
  }
  list_ = CreateControl(Handle(), WC_LISTVIEWW, L"",
                  LVS_REPORT | LVS_SINGLESEL | LVS_EDITLABELS | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_BORDER, kListId);
  buttons_[0] = CreateControl(Handle(), WC_BUTTONW, L"New", BS_PUSHBUTTON | WS_TABSTOP,
                        static_cast<int>(SpecialPageCommand::Add));
  buttons_[1] = CreateControl(Handle(), WC_BUTTONW, L"Modify", BS_PUSHBUTTON | WS_TABSTOP,
                        static_cast<int>(SpecialPageCommand::Edit));
  buttons_[2] = CreateControl(Handle(), WC_BUTTONW, L"Delete", BS_PUSHBUTTON | WS_TABSTOP,
                        static_cast<int>(SpecialPageCommand::Delete));
  if (!list_ || !buttons_[0] || !buttons_[1] || !buttons_[2]) return false;
  ::SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, LVS_EX_DOUBLEBUFFER);
  const wchar_t* const names[] = {L"Name", L"Description"};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<wchar_t*>(names[i]);
    column.cx = i == 0 ? kNameWidth : kDescriptionWidth;
    column.iSubItem = i;
    ::SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  return true;
}

void SpecialSettingsPage::Layout(UINT dpi, SIZE size) {
  const auto scale = [&](int pixels) { return ScaleToDpi(pixels, dpi); };
  ::MoveWindow(Handle(), 0, 0, size.cx, size.cy, TRUE);
  font_ = CreateDialogFont(kFontHeight, dpi);
  PlaceControl(list_, kList, font_.Get(), dpi);
  dpi_ = dpi;
  SizeColumns();
  // Icons once handed out keep their index for the whole run: the list is made once, at the
  // DPI the window first had.
  if (!images_ && Dlls().imageListCreate) {
    imageSide_ = scale(kImageSize);
    images_ = Dlls().imageListCreate(imageSide_, imageSide_, ILC_COLOR32 | ILC_MASK, 4, 4);
    ::SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
  }
  constexpr ButtonGlyph kGlyphs[] = {ButtonGlyph::New, ButtonGlyph::Modify, ButtonGlyph::Cancel};
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    PlaceControl(buttons_[i], kButtons[i], font_.Get(), dpi);
    SetButtonGlyph(buttons_[i], kGlyphs[i], glyphs_[i], dpi);
  }
}

int SpecialSettingsPage::Count() const { return static_cast<int>(::SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)); }

void SpecialSettingsPage::Clear() {
  while (Count() > 0) ::SendMessageW(list_, LVM_DELETEITEM, 0, 0);
  ShowRuleColumn(false);
}

void SpecialSettingsPage::SizeColumns() {
  const auto scale = [&](int pixels) { return ScaleToDpi(pixels, dpi_); };
  ::SendMessageW(list_, LVM_SETCOLUMNWIDTH, 0, scale(kNameWidth));
  ::SendMessageW(list_, LVM_SETCOLUMNWIDTH, 1, scale(ruleColumn_ ? kDescriptionWidth - kRuleWidth : kDescriptionWidth));
  if (ruleColumn_) ::SendMessageW(list_, LVM_SETCOLUMNWIDTH, 2, scale(kRuleWidth));
}

void SpecialSettingsPage::ShowRuleColumn(bool shown) {
  if (shown == ruleColumn_) return;
  if (shown) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<wchar_t*>(L"Rule");
    column.cx = ScaleToDpi(kRuleWidth, dpi_);
    column.iSubItem = 2;
    ::SendMessageW(list_, LVM_INSERTCOLUMNW, 2, reinterpret_cast<LPARAM>(&column));
  } else {
    ::SendMessageW(list_, LVM_DELETECOLUMN, 2, 0);
  }
  ruleColumn_ = shown;
  SizeColumns();
}

void SpecialSettingsPage::SetRule(int index, const std::u16string& text) {
  if (!text.empty()) ShowRuleColumn(true);
  if (ruleColumn_) SetText(index, 2, text);
}

int SpecialSettingsPage::AddEntry(const std::u16string& caption, int imageIndex) {
  auto text = WideOf(caption);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = Count();
  item.pszText = text.data();
  item.iImage = imageIndex;
  item.lParam = nextKey_++;
  return static_cast<int>(::SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void SpecialSettingsPage::DeleteEntry(int index) { ::SendMessageW(list_, LVM_DELETEITEM, static_cast<WPARAM>(index), 0); }

std::u16string SpecialSettingsPage::Text(int index, int column) const {
  std::wstring buffer(1024, L'\0');
  for (;;) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    const auto length = static_cast<std::size_t>(
        ::SendMessageW(list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    if (length + 1 < buffer.size()) return {buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length)};
    buffer.resize(buffer.size() * 2);
  }
}

void SpecialSettingsPage::SetText(int index, int column, const std::u16string& text) {
  auto wide = WideOf(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  ::SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

std::u16string SpecialSettingsPage::Caption(int index) const { return Text(index, 0); }
void SpecialSettingsPage::SetCaption(int index, const std::u16string& caption) { SetText(index, 0, caption); }
std::u16string SpecialSettingsPage::Description(int index) const { return Text(index, 1); }
void SpecialSettingsPage::SetDescription(int index, const std::u16string& text) { SetText(index, 1, text); }

void SpecialSettingsPage::SetImage(int index, int imageIndex) {
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = index;
  item.iImage = imageIndex;
  ::SendMessageW(list_, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

int SpecialSettingsPage::Selected() const {
  return static_cast<int>(::SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void SpecialSettingsPage::Select(int index) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // The entry selected so far is deselected by itself: a change reported for "all entries" would
  // read as an entry that is no longer listed.
  const int before = Selected();
  if (before >= 0 && before != index) {
    item.state = 0;
    ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(before), reinterpret_cast<LPARAM>(&item));
  }
  if (index < 0 || index >= Count()) return;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  ::SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
}

void SpecialSettingsPage::Sort(const EntryComparer& compare) {
  // The list view hands the entries' keys to the comparison; their texts are read beforehand,
  // as entries move while the list is being sorted.
  sorting_.clear();
  for (int i = 0; i < Count(); ++i) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    ::SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    sorting_[item.lParam] = {Caption(i), Description(i), ruleColumn_ ? Text(i, 2) : std::u16string()};
  }
  compare_ = &compare;
  // Called from inside the list view: nothing may be thrown through it.
  const auto callback = [](LPARAM first, LPARAM second, LPARAM self) noexcept -> int {
    auto* page = reinterpret_cast<SpecialSettingsPage*>(self);
    const auto a = page->sorting_.find(first), b = page->sorting_.find(second);
    if (a == page->sorting_.end() || b == page->sorting_.end()) return 0;
    try {
      return (*page->compare_)(a->second, b->second);
    } catch (...) {
      return 0;
    }
  };
  ::SendMessageW(list_, LVM_SORTITEMS, reinterpret_cast<WPARAM>(this),
                 reinterpret_cast<LPARAM>(static_cast<PFNLVCOMPARE>(callback)));
  compare_ = nullptr;
  sorting_.clear();
  const int selected = Selected();
  if (selected >= 0) ::SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(selected), FALSE);
}

void SpecialSettingsPage::EnableButton(SpecialButton button, bool enabled) {
  ::EnableWindow(buttons_[static_cast<std::size_t>(button)], enabled ? TRUE : FALSE);
}

int SpecialSettingsPage::AppendIcon(const std::string& path) {
  if (!images_ || !Dlls().imageListReplaceIcon) return -1;
  const int side = imageSide_;
  std::wstring file = Widen(path);
  // The program's first icon at the list's size; else what the shell shows for the file.
  UniqueIcon icon;
  HICON found = nullptr;
  UINT id = 0;
  if (!file.empty() && ::PrivateExtractIconsW(file.c_str(), 0, side, side, &found, &id, 1, 0) == 1 && found) {
    icon.Reset(found);
  } else {
    file.resize(std::max<std::size_t>(file.size() + 1, MAX_PATH), L'\0');
    WORD index = 0;
    icon.Reset(::ExtractAssociatedIconW(::GetModuleHandleW(nullptr), file.data(), &index));
  }
  if (!icon) icon.Reset(::CopyIcon(::LoadIconW(nullptr, IDI_APPLICATION)));
  const int added = Dlls().imageListReplaceIcon(images_, -1, icon.Get());
  Trace([&] { return "special icon " + std::to_string(added) + " " + path; });
  return added;
}

std::optional<std::u16string> SpecialSettingsPage::RunOpenDialog() {
  const auto getOpenFileName = OpenFileDialog();
  if (!getOpenFileName) return std::nullopt;
  std::wstring filter = WideOf(std::u16string(kOpenDialogFilter));
  for (auto& c : filter) {
    if (c == L'|') c = L'\0';
  }
  filter.push_back(L'\0');
  // The dialog is handed the folder itself, not the variable.
  std::wstring folder(MAX_PATH, L'\0');
  const std::wstring variable = WideOf(std::u16string(kOpenDialogFolder));
  const DWORD length = ::ExpandEnvironmentStringsW(variable.c_str(), folder.data(), MAX_PATH);
  folder.resize(length > 0 && length <= MAX_PATH ? length - 1 : 0);
  const std::wstring title = WideOf(std::u16string(kOpenDialogTitle));
  std::wstring file(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = ::GetAncestor(Handle(), GA_ROOT);
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  Trace("open dialog shown");
  if (!getOpenFileName(&dialog)) {
    Trace("open dialog cancel");
    return std::nullopt;
  }
  file.resize(::wcslen(file.c_str()));
  Trace([&] { return "open dialog chose " + Narrow(file); });
  return std::u16string(file.begin(), file.end());
}

void SpecialSettingsPage::ShowMessage(MessageKind kind, const std::u16string& text) {
  const UINT icon = kind == MessageKind::Error ? MB_ICONERROR : MB_ICONINFORMATION;
  ::MessageBoxW(::GetAncestor(Handle(), GA_ROOT), WideOf(text).c_str(), L"Wrenfold", MB_OK | icon);
}

bool SpecialSettingsPage::AskWarning(const std::u16string& text) {
  return ::MessageBoxW(::GetAncestor(Handle(), GA_ROOT), WideOf(text).c_str(), L"Wrenfold",
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDNO;
}

LRESULT SpecialSettingsPage::OnNotify(const NMHDR& header) {
  if (header.hwndFrom != list_ || !logic_) return 0;
  switch (header.code) {
    case NM_DBLCLK:
      logic_->EditSelected();
      return 0;
    case LVN_COLUMNCLICK:
      logic_->ColumnClicked(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
      return 0;
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      if ((change.uChanged & LVIF_STATE) && ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) &&
          change.iItem >= 0) {
        logic_->EntrySelected(change.iItem);
      }
      return 0;
    }
    case LVN_BEGINLABELEDITW:
      return FALSE;  // allowed
    case LVN_ENDLABELEDITW: {
      const auto& edit = reinterpret_cast<const NMLVDISPINFOW&>(header);
      if (edit.item.pszText == nullptr) return FALSE;  // the edit was cancelled
      std::u16string text(edit.item.pszText, edit.item.pszText + ::wcslen(edit.item.pszText));
      Trace([&] { return "special rename " + Narrow(std::wstring(text.begin(), text.end())); });
      logic_->EntryRenamed(edit.item.iItem, text);
      return FALSE;  // the logic has set whatever caption the entry keeps
    }
    default:
      return 0;
  }
}

LRESULT SpecialSettingsPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND:
      if (!logic_ || HIWORD(wParam) != BN_CLICKED) return 0;
      switch (static_cast<SpecialPageCommand>(LOWORD(wParam))) {
        case SpecialPageCommand::Add:
          Trace("special new");
          logic_->AddEntry();
          break;
        case SpecialPageCommand::Edit:
          logic_->EditSelected();
          break;
        case SpecialPageCommand::Delete:
          logic_->DeleteSelected();
          break;
      }
      return 0;
    default:
      return Window::OnMessage(message, wParam, lParam);
  }
}

}  // namespace wrenfold::win32
