// The command pipe against the real API: a request crosses it to the window's thread and the
// answer comes back; the pipe is made as its security says; a name taken first is not served;
// the server stops while a client waits. Under Wine every process runs as the same user and the
// pipe's security is not enforced: who is refused is checked on the decisions (unit tests).
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "WinTestSupport.h"
#include "win32/CommandPipe.h"

namespace wrenfold {
namespace {

using win32::AskOverPipe;
using win32::CommandPipeServer;
using win32::ConnectCommandPipe;
using win32::PipeState;
using win32::UniqueKernelHandle;
using wintest::PumpUntil;

// A pipe name of our own for each test, so that a program running beside the tests is not touched.
std::wstring TestPipeName(const char* test) {
  return win32::OurCommandPipeName() + L"-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
         std::wstring(test, test + std::strlen(test));
}

// The program's application window as far as the pipe sees it: it hands kRequestMessage to the
// server, whose handler runs here, on the test's thread.
class CommandWindow {
 public:
  explicit CommandWindow(CommandPipeServer*& server) : server_(server) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &CommandWindow::Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"WrenfoldCommandPipeTest";
    ::RegisterClassW(&windowClass);
    window_ = ::CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~CommandWindow() { ::DestroyWindow(window_); }
  CommandWindow(const CommandWindow&) = delete;
  CommandWindow& operator=(const CommandWindow&) = delete;
  [[nodiscard]] HWND Handle() const { return window_; }

  CommandHandler handler;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CommandWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == CommandPipeServer::kRequestMessage && self->server_) {
      return self->server_->ServeWaiting(self->handler);
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  CommandPipeServer*& server_;
  HWND window_ = nullptr;
};

// A command start on a thread of its own: connects (waiting while the pipe is not there yet) and
// asks; what it got is read once `done`.
struct Sender {
  explicit Sender(std::wstring name, Command command, DWORD connectWaitMs = 10000) {
    thread = std::thread([this, name = std::move(name), command, connectWaitMs] {
      const ULONGLONG until = ::GetTickCount64() + connectWaitMs;
      for (;;) {
        auto connection = ConnectCommandPipe(name, win32::OurIdentity());
        state = connection.state;
        if (state == PipeState::Connected) {
          answer = AskOverPipe(connection.pipe.Get(), EncodeCommand(command), ::GetTickCount64() + 10000);
          break;
        }
        if (::GetTickCount64() >= until) break;
        ::Sleep(20);
      }
      done = true;
    });
  }
  ~Sender() {
    if (thread.joinable()) thread.join();
  }
  std::thread thread;
  std::atomic<bool> done = false;
  PipeState state = PipeState::Failed;
  std::optional<std::intptr_t> answer;
};

TEST(Win32CommandPipe, ARequestIsCarriedOutOnTheWindowsThreadAndAnsweredAfterAskAgain) {
  CommandPipeServer* serving = nullptr;
  CommandWindow window(serving);
  const auto name = TestPipeName("roundtrip");
  CommandPipeServer server(window.Handle(), name);
  serving = &server;
  std::vector<Command> seen;
  std::vector<DWORD> threads;
  window.handler = [&](const void* data, std::size_t size) {
    threads.push_back(::GetCurrentThreadId());
    const auto command = DecodeCommand(data, size);
    if (!command) return std::intptr_t{0};
    seen.push_back(*command);
    // Busy at first, as the program is while an operation on its held windows waits on the shell.
    return seen.size() == 1 ? kAnswerAskAgain : AnswerOf(2);
  };
  ASSERT_TRUE(server.Start());
  const Command command{Verb::Hide, {PatternKind::Exe, u"notepad.exe"}};
  Sender sender(name, command);
  ASSERT_TRUE(PumpUntil([&] { return sender.done.load(); }, 20000));
  sender.thread.join();
  EXPECT_EQ(sender.state, PipeState::Connected);
  EXPECT_EQ(sender.answer, AnswerOf(2));
  EXPECT_EQ(seen, (std::vector<Command>{command, command}));
  for (const DWORD thread : threads) EXPECT_EQ(thread, ::GetCurrentThreadId());

  // The pipe is free again for the next command start.
  Sender next(name, {Verb::RestoreAll, {}});
  ASSERT_TRUE(PumpUntil([&] { return next.done.load(); }, 20000));
  next.thread.join();
  EXPECT_EQ(next.answer, AnswerOf(2));
  server.Stop();
}

TEST(Win32CommandPipe, ThePipeIsMadeOnlyOnceStartedAndBelongsToTheUserAlone) {
  CommandPipeServer* serving = nullptr;
  CommandWindow window(serving);
  window.handler = [](const void*, std::size_t) { return AnswerOf(0); };
  const auto name = TestPipeName("security");
  CommandPipeServer server(window.Handle(), name);
  serving = &server;
  // Not there before the server is ready: a command start sees no program ready for commands.
  EXPECT_EQ(ConnectCommandPipe(name, win32::OurIdentity()).state, PipeState::Absent);
  ASSERT_TRUE(server.Start());
  PipeState state = PipeState::Failed;
  UniqueKernelHandle pipe;
  ASSERT_TRUE(PumpUntil(
      [&] {
        auto connection = ConnectCommandPipe(name, win32::OurIdentity());
        state = connection.state;
        pipe = std::move(connection.pipe);
        return state != PipeState::Absent;
      },
      10000));
  ASSERT_EQ(state, PipeState::Connected);

  // The descriptor the pipe was made with: owned by our user, who alone has access, labelled
  // medium with no write up.
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PACL sacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetSecurityInfo(pipe.Get(), SE_KERNEL_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION,
                              &owner, nullptr, &dacl, &sacl, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  const win32::UniqueLocalMemory ownedDescriptor(descriptor);
  const auto user = win32::OurIdentity().user;
  ASSERT_FALSE(user.empty());
  auto* ourSid = const_cast<std::uint8_t*>(user.data());
  ASSERT_NE(owner, nullptr);
  EXPECT_TRUE(::EqualSid(owner, ourSid));
  ASSERT_NE(dacl, nullptr);
  ASSERT_EQ(dacl->AceCount, 1);
  void* ace = nullptr;
  ASSERT_TRUE(::GetAce(dacl, 0, &ace));
  const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_TRUE(::EqualSid(const_cast<DWORD*>(&allowed->SidStart), ourSid));
  EXPECT_EQ(allowed->Mask & FILE_ALL_ACCESS, static_cast<DWORD>(FILE_ALL_ACCESS));
  ASSERT_NE(sacl, nullptr);
  ASSERT_EQ(sacl->AceCount, 1);
  ASSERT_TRUE(::GetAce(sacl, 0, &ace));
  const auto* label = static_cast<const SYSTEM_MANDATORY_LABEL_ACE*>(ace);
  EXPECT_EQ(label->Header.AceType, SYSTEM_MANDATORY_LABEL_ACE_TYPE);
  EXPECT_EQ(label->Mask, static_cast<DWORD>(SYSTEM_MANDATORY_LABEL_NO_WRITE_UP));
  auto* level = const_cast<DWORD*>(&label->SidStart);
  EXPECT_EQ(*::GetSidSubAuthority(level, *::GetSidSubAuthorityCount(level) - 1),
            static_cast<DWORD>(SECURITY_MANDATORY_MEDIUM_RID));

  // What a command start reads of its server when the server's process does not answer it (an
  // elevated program): the pipe's owner, our user, and the session of the pipe's server, ours.
  const auto told = win32::IdentityOfPipeServer(pipe.Get());
  EXPECT_EQ(told.user, user);
  EXPECT_EQ(told.session, win32::OurIdentity().session);
  pipe.Reset();
  server.Stop();
}

TEST(Win32CommandPipe, ANameTakenFirstIsNotServedUntilItIsFree) {
  CommandPipeServer* serving = nullptr;
  CommandWindow window(serving);
  int handled = 0;
  window.handler = [&](const void*, std::size_t) {
    ++handled;
    return AnswerOf(1);
  };
  const auto name = TestPipeName("taken");
  // Someone else made the pipe first. On Windows our FILE_FLAG_FIRST_PIPE_INSTANCE alone keeps us
  // out; this Wine ignores that flag and only refuses an instance beyond the first one's count,
  // so the squatter's pipe takes one instance.
  UniqueKernelHandle squatter(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE,
                                                 1, 4096, 4096, 0, nullptr));
  ASSERT_TRUE(squatter);
  CommandPipeServer server(window.Handle(), name);
  serving = &server;
  ASSERT_TRUE(server.Start());
  // A client reaches the squatter's pipe only; our handler never hears of it. (On Windows the
  // client would also refuse a squatter of another user; here every process is the same user.)
  Sender sender(name, {Verb::RestoreAll, {}}, 5000);
  ASSERT_TRUE(::ConnectNamedPipe(squatter.Get(), nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED);
  char request[64];
  DWORD read = 0;
  ASSERT_TRUE(::ReadFile(squatter.Get(), request, sizeof request, &read, nullptr));
  ::DisconnectNamedPipe(squatter.Get());  // unanswered: the sender ends without an answer
  ASSERT_TRUE(PumpUntil([&] { return sender.done.load(); }, 20000));
  sender.thread.join();
  EXPECT_EQ(sender.answer, std::nullopt);
  EXPECT_EQ(handled, 0);

  // Once the name is free, the server makes its pipe after all.
  squatter.Reset();
  Sender later(name, {Verb::RestoreAll, {}}, 20000);
  ASSERT_TRUE(PumpUntil([&] { return later.done.load(); }, 30000));
  later.thread.join();
  EXPECT_EQ(later.answer, AnswerOf(1));
  EXPECT_EQ(handled, 1);
  server.Stop();
}

TEST(Win32CommandPipe, StopsWhileARequestWaitsForTheWindowsThread) {
  CommandPipeServer* serving = nullptr;
  CommandWindow window(serving);
  int handled = 0;
  window.handler = [&](const void*, std::size_t) {
    ++handled;
    return AnswerOf(1);
  };
  const auto name = TestPipeName("stop");
  CommandPipeServer server(window.Handle(), name);
  serving = &server;
  ASSERT_TRUE(server.Start());
  // The request reaches the server's thread, which sends it to us; we do not pump, as the program
  // does not once its loop has ended.
  Sender sender(name, {Verb::RestoreAll, {}});
  const auto sentToUs = [] { return (HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; };
  const ULONGLONG until = ::GetTickCount64() + 10000;
  while (!sentToUs() && ::GetTickCount64() < until) ::Sleep(10);
  ASSERT_TRUE(sentToUs()) << "the request never reached the window's thread";
  const ULONGLONG before = ::GetTickCount64();
  server.Stop();  // handles the message it sent us, without running the command
  EXPECT_LT(::GetTickCount64() - before, 5000u);
  sender.thread.join();
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(sender.answer, std::nullopt);
}

}  // namespace
}  // namespace wrenfold
