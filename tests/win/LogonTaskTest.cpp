// The logon task against the real task scheduler, and the elevated copy that does a step on it:
// the real wrenfold.exe started with "runas" and its step's verb.
//
// This Wine (8.0) runs every process with an elevated token, so the port registers in-process
// here; the copy is tested on its own. Its scheduler keeps a task as its object model reads the
// XML, which has no triggers and no actions (both readers are stubs) and takes no run level but
// the least: the logon trigger, the highest run level, the user and the program a task starts are
// not kept. Those are read from the XML we hand over (tests/unit/LogonTaskTest.cpp); here, what
// the scheduler keeps: the task under its name, our author, and the settings.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <taskschd.h>

#include <functional>
#include <optional>
#include <string>

#include "WinTestSupport.h"
#include "app/LogonTaskDefinition.h"
#include "app/LogonTaskStep.h"
#include "win32/CommandPipe.h"
#include "win32/SingleInstance.h"
#include "win32/UniqueHandle.h"
#include "win32/Win32LogonTask.h"
#include "win32/Win32Text.h"

namespace wrenfold {
namespace {

using win32::ComPtr;

struct BstrTraits {
  static bool IsValid(BSTR text) { return text != nullptr; }
  static void Close(BSTR text) { ::SysFreeString(text); }
};
using UniqueBstr = win32::UniqueHandle<BSTR, BstrTraits>;

// The XML of the task of that name as the scheduler gives it back; empty when it has none.
std::wstring RegisteredTaskXml(const std::u16string& name) {
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::wstring xml;
  {
    ComPtr<ITaskService> service;
    ComPtr<ITaskFolder> root;
    ComPtr<IRegisteredTask> task;
    const VARIANT none{};  // VT_EMPTY
    const UniqueBstr rootName(::SysAllocString(L"\\"));
    const UniqueBstr taskName(::SysAllocString(win32::AsWide(name)));
    BSTR text = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                     reinterpret_cast<void**>(&service.p))) &&
        SUCCEEDED(service->Connect(none, none, none, none)) && SUCCEEDED(service->GetFolder(rootName.Get(), &root.p)) &&
        SUCCEEDED(root->GetTask(taskName.Get(), &task.p)) && SUCCEEDED(task->get_Xml(&text))) {
      const UniqueBstr owned(text);
      xml = text;
    }
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  return xml;
}

std::u16string OurTaskName() {
  const auto sid = win32::OurUserSidText();
  return LogonTaskName(std::u16string(sid.begin(), sid.end()));
}

TEST(Win32LogonTask, RegistersATaskTheSchedulerReadsBackAndRemovesIt) {
  ASSERT_FALSE(win32::OurUserSidText().empty());
  win32::Win32LogonTask task;
  // None there to begin with, and removing none is done.
  ASSERT_EQ(task.Remove(), ElevatedStep::Done);
  EXPECT_FALSE(task.Exists());
  EXPECT_EQ(task.Remove(), ElevatedStep::Done);

  ASSERT_EQ(task.Register("C:\\Program Files\\Tools & Games\\wrenfold.exe"), ElevatedStep::Done);
  EXPECT_TRUE(task.Exists());
  const auto xml = RegisteredTaskXml(OurTaskName());
  ASSERT_FALSE(xml.empty());
  const wchar_t* const kept[] = {
      L"<Author>Wrenfold</Author>",
      L"<MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>",
      L"<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>",
      L"<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>",
      L"<StartWhenAvailable>true</StartWhenAvailable>",
      L"<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>",
      L"<Priority>4</Priority>",
      L"<Enabled>true</Enabled>",
  };
  for (const wchar_t* element : kept) {
    EXPECT_NE(xml.find(element), std::wstring::npos) << win32::Narrow(element) << " in\n" << win32::Narrow(xml);
  }

  // Registering again replaces the task: the program moved.
  EXPECT_EQ(task.Register("D:\\Wrenfold\\wrenfold.exe"), ElevatedStep::Done);
  EXPECT_TRUE(task.Exists());

  EXPECT_EQ(task.Remove(), ElevatedStep::Done);
  EXPECT_FALSE(task.Exists());
  EXPECT_TRUE(RegisteredTaskXml(OurTaskName()).empty());
  EXPECT_EQ(task.Remove(), ElevatedStep::Done);
}

// The real program, started as the port starts its copy, while this process holds the program's
// single-instance mutex: a copy that went the ordinary way would find "another instance", wake it
// and end with 0, and the task would not be there.
TEST(Win32LogonTask, TheElevatedCopyDoesItsStepOnlyAndSaysHowItWent) {
  const win32::SingleInstance running;
  ASSERT_TRUE(running.First()) << "a Wrenfold runs in this prefix";
  const auto sid = win32::OurUserSidText();
  const std::u16string user(sid.begin(), sid.end());
  const std::wstring program = win32::Widen(wintest::BinFolder() + "wrenfold.exe");
  ASSERT_EQ(win32::RemoveLogonTaskHere(sid), ElevatedStep::Done);

  struct Case {
    const char* what;
    std::wstring program;
    std::u16string arguments;
    ElevatedStep outcome;
    bool thereAfter;
  };
  const Case cases[] = {
      {"register", program,
       LogonTaskStepArguments({LogonTaskStep::Action::Register, user, u"C:\\Wrenfold\\wrenfold.exe"}),
       ElevatedStep::Done, true},
      {"register again", program,
       LogonTaskStepArguments({LogonTaskStep::Action::Register, user, u"C:\\Tools & Games\\wrenfold.exe"}),
       ElevatedStep::Done, true},
      {"remove", program, LogonTaskStepArguments({LogonTaskStep::Action::Remove, user, {}}), ElevatedStep::Done,
       false},
      {"remove none", program, LogonTaskStepArguments({LogonTaskStep::Action::Remove, user, {}}), ElevatedStep::Done,
       false},
      {"a step without the program's path", program, std::u16string(kRegisterLogonTaskVerb) + u" " + user,
       ElevatedStep::Failed, false},
      {"no such program", program + L".missing",
       LogonTaskStepArguments({LogonTaskStep::Action::Register, user, u"C:\\Wrenfold\\wrenfold.exe"}),
       ElevatedStep::Failed, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win32::RunElevatedCopy(c.program, win32::WideOf(c.arguments)), c.outcome) << c.what;
    EXPECT_EQ(win32::LogonTaskExists(sid), c.thereAfter) << c.what;
  }
  ASSERT_EQ(win32::RemoveLogonTaskHere(sid), ElevatedStep::Done);
}

// The program's messages go on while it waits for the copy: one of them may ask for another step,
// which must not put up a second consent prompt.
TEST(Win32LogonTask, AStepAskedForWhileACopyRunsIsNotStarted) {
  static std::function<void()> onMessage;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_APP && onMessage) onMessage();
    return ::DefWindowProcW(window, message, wParam, lParam);
  };
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"WrenfoldLogonTaskTest";
  ::RegisterClassW(&windowClass);
  const win32::UniqueWindow window(::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                                     nullptr, windowClass.hInstance, nullptr));
  ASSERT_TRUE(window);
  const auto sid = win32::OurUserSidText();
  const std::wstring program = win32::Widen(wintest::BinFolder() + "wrenfold.exe");
  const std::wstring remove =
      win32::WideOf(LogonTaskStepArguments({LogonTaskStep::Action::Remove, std::u16string(sid.begin(), sid.end()), {}}));
  std::optional<ElevatedStep> nested;
  onMessage = [&] { nested = win32::RunElevatedCopy(program, remove); };
  // Waiting in the queue already: handled as soon as the wait for the copy begins.
  ::PostMessageW(window.Get(), WM_APP, 0, 0);
  EXPECT_EQ(win32::RunElevatedCopy(program, remove), ElevatedStep::Done);
  onMessage = nullptr;
  EXPECT_EQ(nested, ElevatedStep::Failed);
  // Once it is over, the next one runs.
  EXPECT_EQ(win32::RunElevatedCopy(program, remove), ElevatedStep::Done);
}

}  // namespace
}  // namespace wrenfold
