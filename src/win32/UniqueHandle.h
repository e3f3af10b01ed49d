#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace wrenfold::win32 {

// Owns one OS handle. Traits says how to close it and which values own nothing.
template <typename T, typename Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(T handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, T{})) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.handle_, T{}));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  [[nodiscard]] T Get() const { return handle_; }
  [[nodiscard]] explicit operator bool() const { return Traits::IsValid(handle_); }
  void Reset(T handle = T{}) {
    if (Traits::IsValid(handle_)) Traits::Close(handle_);
    handle_ = handle;
  }
  [[nodiscard]] T Release() { return std::exchange(handle_, T{}); }

 private:
  T handle_{};
};

// Kernel handles: files fail with INVALID_HANDLE_VALUE, most others with null.
struct KernelHandleTraits {
  static bool IsValid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) { ::CloseHandle(handle); }
};
using UniqueKernelHandle = UniqueHandle<HANDLE, KernelHandleTraits>;

// GDI objects: fonts, bitmaps, brushes, pens.
template <typename T>
struct GdiObjectTraits {
  static bool IsValid(T object) { return object != nullptr; }
  static void Close(T object) { ::DeleteObject(object); }
};
using UniqueFont = UniqueHandle<HFONT, GdiObjectTraits<HFONT>>;
using UniqueBitmap = UniqueHandle<HBITMAP, GdiObjectTraits<HBITMAP>>;
using UniqueBrush = UniqueHandle<HBRUSH, GdiObjectTraits<HBRUSH>>;
using UniquePen = UniqueHandle<HPEN, GdiObjectTraits<HPEN>>;

// Memory device contexts of our own.
struct DcTraits {
  static bool IsValid(HDC dc) { return dc != nullptr; }
  static void Close(HDC dc) { ::DeleteDC(dc); }
};
using UniqueDc = UniqueHandle<HDC, DcTraits>;

// A window's or the screen's device context, released with the scope.
class ScopedGetDC {
 public:
  explicit ScopedGetDC(HWND window) : window_(window), dc_(::GetDC(window)) {}
  ~ScopedGetDC() {
    if (dc_ != nullptr) ::ReleaseDC(window_, dc_);
  }
  ScopedGetDC(const ScopedGetDC&) = delete;
  ScopedGetDC& operator=(const ScopedGetDC&) = delete;
  [[nodiscard]] HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An object selected into a device context for the scope; the one it replaced goes back.
class ScopedSelectObject {
 public:
  ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
  ~ScopedSelectObject() {
    if (previous_ != nullptr && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
  }
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

struct IconTraits {
  static bool IsValid(HICON icon) { return icon != nullptr; }
  static void Close(HICON icon) { ::DestroyIcon(icon); }
};
using UniqueIcon = UniqueHandle<HICON, IconTraits>;

struct MenuTraits {
  static bool IsValid(HMENU menu) { return menu != nullptr; }
  static void Close(HMENU menu) { ::DestroyMenu(menu); }
};
using UniqueMenu = UniqueHandle<HMENU, MenuTraits>;

struct HookTraits {
  static bool IsValid(HHOOK hook) { return hook != nullptr; }
  static void Close(HHOOK hook) { ::UnhookWindowsHookEx(hook); }
};
using UniqueHook = UniqueHandle<HHOOK, HookTraits>;

struct WindowTraits {
  static bool IsValid(HWND window) { return window != nullptr; }
  static void Close(HWND window) { ::DestroyWindow(window); }
};
using UniqueWindow = UniqueHandle<HWND, WindowTraits>;

struct WinEventHookTraits {
  static bool IsValid(HWINEVENTHOOK hook) { return hook != nullptr; }
  static void Close(HWINEVENTHOOK hook) { ::UnhookWinEvent(hook); }
};
using UniqueWinEventHook = UniqueHandle<HWINEVENTHOOK, WinEventHookTraits>;

// Libraries we loaded ourselves.
struct ModuleTraits {
  static bool IsValid(HMODULE module) { return module != nullptr; }
  static void Close(HMODULE module) { ::FreeLibrary(module); }
};
using UniqueModule = UniqueHandle<HMODULE, ModuleTraits>;

struct KeyTraits {
  static bool IsValid(HKEY key) { return key != nullptr; }
  static void Close(HKEY key) { ::RegCloseKey(key); }
};
using UniqueKey = UniqueHandle<HKEY, KeyTraits>;

// Memory the system allocated for us with LocalAlloc (converted SIDs and security descriptors).
struct LocalMemoryTraits {
  static bool IsValid(HLOCAL memory) { return memory != nullptr; }
  static void Close(HLOCAL memory) { ::LocalFree(memory); }
};
using UniqueLocalMemory = UniqueHandle<HLOCAL, LocalMemoryTraits>;

// One reference to a COM object, released with the scope; `p` is filled by the call that makes it.
template <typename T>
struct ComPtr {
  T* p = nullptr;
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
  [[nodiscard]] explicit operator bool() const { return p != nullptr; }
};

// COM on this thread for the scope. A thread that has it already, in the other model
// (RPC_E_CHANGED_MODE), is served as well and left as it was.
class ComApartment {
 public:
  explicit ComApartment(DWORD flags = COINIT_APARTMENTTHREADED) : result_(::CoInitializeEx(nullptr, flags)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT result_;
};

}  // namespace wrenfold::win32
