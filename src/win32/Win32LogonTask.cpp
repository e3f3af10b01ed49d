#include "win32/Win32LogonTask.h"

#include <objbase.h>
#include <shellapi.h>
#include <taskschd.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "app/LogonTaskDefinition.h"
#include "app/LogonTaskStep.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "win32/CommandPipe.h"
#include "win32/MessageLoop.h"
#include "win32/ProgramPath.h"
#include "win32/UniqueHandle.h"
#include "win32/Win32Text.h"

namespace wrenfold::win32 {
namespace {

// What the scheduler answers for a task of a name it does not have.
constexpr HRESULT kNoSuchTask = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

std::u16string Utf16Of(const std::wstring& text) { return {text.begin(), text.end()}; }

// COM's strings (BSTR) from oleaut32.dll, loaded from the system's folder when first needed and
// kept: it is not imported, since the loader would look for a DLL that is not one of the system's
// known DLLs beside the program first.
struct BstrLibrary {
  using AllocFunction = BSTR(WINAPI*)(const OLECHAR*, UINT);
  using FreeFunction = void(WINAPI*)(BSTR);
  AllocFunction alloc = nullptr;
  FreeFunction free = nullptr;
};

const BstrLibrary& Bstrs() {
  static const BstrLibrary library = [] {
    BstrLibrary found;
    const HMODULE module = ::LoadLibraryExW(L"oleaut32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return found;
    found.alloc = reinterpret_cast<BstrLibrary::AllocFunction>(
        reinterpret_cast<void*>(::GetProcAddress(module, "SysAllocStringLen")));
    found.free =
        reinterpret_cast<BstrLibrary::FreeFunction>(reinterpret_cast<void*>(::GetProcAddress(module, "SysFreeString")));
    if (found.alloc == nullptr || found.free == nullptr) found = {};
    return found;
  }();
  return library;
}

struct BstrTraits {
  static bool IsValid(BSTR text) { return text != nullptr; }
  static void Close(BSTR text) { Bstrs().free(text); }
};
using UniqueBstr = UniqueHandle<BSTR, BstrTraits>;

// Null when the library is missing or out of memory; every caller then fails as the scheduler would.
UniqueBstr Bstr(const std::u16string& text) {
  if (Bstrs().alloc == nullptr) return {};
  return UniqueBstr(Bstrs().alloc(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size())));
}

std::string Hex(HRESULT result) { return HexDigits(static_cast<unsigned long>(result), 8); }

// The elevated copy starts without COM; the program's thread has it already.
constexpr DWORD kComFlags = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE;

// The scheduler's root folder, connected as ourselves.
class SchedulerRoot {
 public:
  SchedulerRoot() {
    HRESULT result = ::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                        reinterpret_cast<void**>(&service_.p));
    const VARIANT none{};  // VT_EMPTY
    if (SUCCEEDED(result)) result = service_->Connect(none, none, none, none);
    const UniqueBstr root = Bstr(u"\\");
    if (SUCCEEDED(result)) result = root ? service_->GetFolder(root.Get(), &folder_.p) : E_OUTOFMEMORY;
    if (FAILED(result)) Trace([&] { return "task scheduler not reached, " + Hex(result); });
  }
  [[nodiscard]] explicit operator bool() const { return static_cast<bool>(folder_); }
  ITaskFolder* operator->() const { return folder_.p; }

 private:
  ComApartment com_{kComFlags};
  ComPtr<ITaskService> service_;
  ComPtr<ITaskFolder> folder_;
};

// The copy's start and its end, on a thread of its own.
struct CopyRun {
  const std::wstring* programPath;
  const std::wstring* arguments;
  HWND owner;
  bool started = false;
  DWORD startError = 0;
  std::optional<std::uint32_t> exitCode;
};

// Starts the copy: the shell's call lasts until the user has answered the consent prompt.
bool StartCopy(CopyRun& run, HANDLE& process) {
  // The shell may hand the start to its extensions, which want COM on the calling thread.
  const ComApartment com(kComFlags);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // The process, to wait for; no error box of the shell's, since the caller says how it went.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.hwnd = run.owner;
  info.lpVerb = L"runas";
  info.lpFile = run.programPath->c_str();
  info.lpParameters = run.arguments->c_str();
  info.nShow = SW_HIDE;
  if (!::ShellExecuteExW(&info)) {
    run.startError = ::GetLastError();
    return false;
  }
  process = info.hProcess;
  return true;
}

DWORD WINAPI RunCopy(void* parameter) noexcept {
  auto& run = *static_cast<CopyRun*>(parameter);
  HANDLE started = nullptr;
  run.started = StartCopy(run, started);
  const UniqueKernelHandle process(started);
  DWORD code = 0;
  if (process && ::WaitForSingleObject(process.Get(), INFINITE) == WAIT_OBJECT_0 &&
      ::GetExitCodeProcess(process.Get(), &code)) {
    run.exitCode = code;
  }
  return 0;
}

}  // namespace

bool ProcessIsElevated() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  const UniqueKernelHandle owned(token);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  return ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated != 0;
}

bool LogonTaskExists(const std::wstring& userSid) {
  const SchedulerRoot root;
  if (!root) return false;
  const UniqueBstr name = Bstr(LogonTaskName(Utf16Of(userSid)));
  if (!name) return false;
  ComPtr<IRegisteredTask> task;
  const HRESULT result = root->GetTask(name.Get(), &task.p);
  // A task we may not read is there all the same.
  return SUCCEEDED(result) || result == E_ACCESSDENIED;
}

ElevatedStep RegisterLogonTaskHere(const std::wstring& userSid, const std::wstring& exePath) {
  const SchedulerRoot root;
  if (!root) return ElevatedStep::Failed;
  const auto sid = Utf16Of(userSid);
  const UniqueBstr name = Bstr(LogonTaskName(sid));
  const UniqueBstr xml = Bstr(LogonTaskXml(sid, Utf16Of(exePath)));
  const UniqueBstr sddl = Bstr(LogonTaskSecurity(sid));
  if (!name || !xml || !sddl) return ElevatedStep::Failed;
  const VARIANT none{};  // VT_EMPTY
  VARIANT security{};
  security.vt = VT_BSTR;
  security.bstrVal = sddl.Get();  // borrowed: the variant is not cleared
  // The user named in the definition, with the token of their logon: no password is kept.
  ComPtr<IRegisteredTask> task;
  const HRESULT result = root->RegisterTask(name.Get(), xml.Get(), TASK_CREATE_OR_UPDATE, none, none,
                                            TASK_LOGON_INTERACTIVE_TOKEN, security, &task.p);
  Trace([&] { return "logon task register " + Hex(result); });
  return SUCCEEDED(result) ? ElevatedStep::Done : ElevatedStep::Failed;
}

ElevatedStep RemoveLogonTaskHere(const std::wstring& userSid) {
  const SchedulerRoot root;
  if (!root) return ElevatedStep::Failed;
  const UniqueBstr name = Bstr(LogonTaskName(Utf16Of(userSid)));
  if (!name) return ElevatedStep::Failed;
  const HRESULT result = root->DeleteTask(name.Get(), 0);
  Trace([&] { return "logon task remove " + Hex(result); });
  return SUCCEEDED(result) || result == kNoSuchTask ? ElevatedStep::Done : ElevatedStep::Failed;
}

ElevatedStep RunElevatedCopy(const std::wstring& programPath, const std::wstring& arguments) {
  // One copy at a time: the messages that go on while we wait may ask again (Save pressed twice),
  // and a second consent prompt must not follow the first.
  static std::atomic<bool> running = false;
  if (running.exchange(true)) {
    Trace("elevated copy asked while another runs");
    return ElevatedStep::Failed;
  }
  struct Over {
    ~Over() { running = false; }
  } over;
  CopyRun run{&programPath, &arguments, ::GetActiveWindow()};
  const UniqueKernelHandle thread(::CreateThread(nullptr, 0, &RunCopy, &run, 0, nullptr));
  if (!thread) return ElevatedStep::Failed;
  // Until the thread is done `run` is its: the wait has no time limit (the user may take a while
  // to answer the prompt, and the copy's step is short).
  (void)WaitHandlingMessages(thread.Get());
  Trace([&] {
    return "elevated copy started=" + std::to_string(run.started) + " error=" + std::to_string(run.startError) +
           " exit=" + (run.exitCode ? std::to_string(*run.exitCode) : std::string("none"));
  });
  return OutcomeOfCopy(run.started, run.startError, run.exitCode);
}

std::optional<int> RunLogonTaskStep(const wchar_t* commandLine) {
  const auto request = ParseLogonTaskStep(reinterpret_cast<const char16_t*>(commandLine));
  if (!request.isStep) return std::nullopt;
  if (!request.step) {
    Trace("logon task step unreadable");
    return static_cast<int>(LogonTaskStepExit::Unreadable);
  }
  const auto& step = *request.step;
  const auto done = step.action == LogonTaskStep::Action::Register
                        ? RegisterLogonTaskHere(WideOf(step.userSid), WideOf(step.exePath))
                        : RemoveLogonTaskHere(WideOf(step.userSid));
  return static_cast<int>(ExitOfStep(done));
}

Win32LogonTask::Win32LogonTask() : programPath_(StartedProgramPath()), userSid_(OurUserSidText()) {}

bool Win32LogonTask::Exists() const { return !userSid_.empty() && LogonTaskExists(userSid_); }

ElevatedStep Win32LogonTask::Register(const std::string& exePath) {
  if (userSid_.empty() || exePath.empty()) return ElevatedStep::Failed;
  const std::wstring exe = Widen(exePath);
  if (ProcessIsElevated()) return RegisterLogonTaskHere(userSid_, exe);
  const LogonTaskStep step{LogonTaskStep::Action::Register, Utf16Of(userSid_), Utf16Of(exe)};
  return RunElevatedCopy(programPath_, WideOf(LogonTaskStepArguments(step)));
}

ElevatedStep Win32LogonTask::Remove() {
  if (userSid_.empty()) return ElevatedStep::Failed;
  if (ProcessIsElevated()) return RemoveLogonTaskHere(userSid_);
  // No consent prompt for nothing.
  if (!LogonTaskExists(userSid_)) return ElevatedStep::Done;
  const LogonTaskStep step{LogonTaskStep::Action::Remove, Utf16Of(userSid_), {}};
  return RunElevatedCopy(programPath_, WideOf(LogonTaskStepArguments(step)));
}

}  // namespace wrenfold::win32
