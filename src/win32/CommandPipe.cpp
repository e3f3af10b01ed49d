#include "win32/CommandPipe.h"

#include <aclapi.h>
#include <sddl.h>

#include <array>
#include <string>

#include "platform/Trace.h"

namespace wrenfold::win32 {
namespace {

constexpr DWORD kBufferSize = 4096;
// A client has this long to send its next request or take its answer before its connection is
// closed, so that no one can hold the single instance of the pipe for good.
constexpr DWORD kClientIdleMs = 5000;
// What the pipe thread waits for the window's thread to carry a command out.
constexpr UINT kDispatchWaitMs = 30000;
// On our way out, a client has this long to take its last answer before the pipe goes: closing
// our end would throw away what it has not read yet.
constexpr DWORD kLastAnswerMs = 1000;
// A pipe we could not make (its name taken) is tried again this often.
constexpr DWORD kRetryMakeMs = 5000;
constexpr DWORD kAskAgainMs = 100;

std::vector<std::uint8_t> UserSidOf(HANDLE process) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
  const UniqueKernelHandle owned(token);
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
  const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
  if (!::IsValidSid(user->User.Sid)) return {};
  const auto* sid = static_cast<const std::uint8_t*>(user->User.Sid);
  return {sid, sid + ::GetLengthSid(user->User.Sid)};
}

enum class IoResult : std::uint8_t { Done, Failed, Stopped, TimedOut };

// Waits for an overlapped operation that `started` began (its return value), for the stop event
// (may be null) or for the time. An operation that did not complete is cancelled and waited for,
// so that its OVERLAPPED and buffer are free again when this returns.
IoResult Complete(HANDLE file, OVERLAPPED& io, BOOL started, DWORD& bytes, HANDLE stop, DWORD waitMs) {
  bytes = 0;
  if (!started && ::GetLastError() != ERROR_IO_PENDING) return IoResult::Failed;
  const HANDLE events[] = {io.hEvent, stop};
  const DWORD waited = ::WaitForMultipleObjects(stop ? 2 : 1, events, FALSE, waitMs);
  if (waited != WAIT_OBJECT_0) ::CancelIoEx(file, &io);
  // Waits for the end of a cancelled operation too; one that completed meanwhile counts as done.
  if (::GetOverlappedResult(file, &io, &bytes, TRUE)) return IoResult::Done;
  if (waited == WAIT_OBJECT_0) return IoResult::Failed;
  return waited == WAIT_OBJECT_0 + 1 ? IoResult::Stopped : IoResult::TimedOut;
}

}  // namespace

PeerIdentity IdentityOfProcess(DWORD processId) {
  PeerIdentity identity;
  if (DWORD session = 0; ::ProcessIdToSessionId(processId, &session)) identity.session = session;
  // The limited right is granted for most processes of the user, elevated ones included.
  const UniqueKernelHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (process) identity.user = UserSidOf(process.Get());
  return identity;
}

PeerIdentity OurIdentity() {
  PeerIdentity identity;
  if (DWORD session = 0; ::ProcessIdToSessionId(::GetCurrentProcessId(), &session)) identity.session = session;
  identity.user = UserSidOf(::GetCurrentProcess());
  return identity;
}

PeerIdentity IdentityOfPipeServer(HANDLE pipe) {
  PeerIdentity identity;
  if (ULONG session = 0; ::GetNamedPipeServerSessionId(pipe, &session)) identity.session = session;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
    return identity;
  }
  const UniqueLocalMemory ownedDescriptor(descriptor);
  if (owner != nullptr && ::IsValidSid(owner)) {
    const auto* sid = static_cast<const std::uint8_t*>(owner);
    identity.user.assign(sid, sid + ::GetLengthSid(owner));
  }
  return identity;
}

std::wstring OurUserSidText() {
  auto user = UserSidOf(::GetCurrentProcess());
  if (user.empty()) return {};
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(user.data(), &text)) return {};
  const UniqueLocalMemory owned(text);
  return text;
}

std::wstring OurCommandPipeName() {
  DWORD session = 0;
  const auto sid = OurUserSidText();
  if (sid.empty() || !::ProcessIdToSessionId(::GetCurrentProcessId(), &session)) return {};
  const auto name = CommandPipeName(session, std::u16string(sid.begin(), sid.end()));
  return {name.begin(), name.end()};
}

// The server.

bool CommandPipeServer::Start(DWORD readyDelayMs) {
  if (thread_) return true;
  if (name_.empty()) return false;
  readyDelayMs_ = readyDelayMs;
  stop_.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!stop_) return false;
  stopping_ = false;
  // A small stack: the thread only waits and copies bytes.
  thread_.Reset(::CreateThread(nullptr, 64 * 1024, &CommandPipeServer::ThreadStart, this,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  return static_cast<bool>(thread_);
}

void CommandPipeServer::Stop() {
  if (!thread_) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ::SetEvent(stop_.Get());
  // The thread may be waiting for our answer to its message: messages sent to us are handled
  // while we wait for it to end, those already seen in the queue among them.
  const HANDLE thread = thread_.Get();
  do {
    MSG message{};
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  } while (::MsgWaitForMultipleObjectsEx(1, &thread, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE) ==
           WAIT_OBJECT_0 + 1);
  thread_.Reset();
  stop_.Reset();
}

DWORD WINAPI CommandPipeServer::ThreadStart(void* self) noexcept {
  try {
    static_cast<CommandPipeServer*>(self)->Serve();
  } catch (...) {
    Trace("command pipe thread failed");
  }
  return 0;
}

UniqueKernelHandle CommandPipeServer::MakePipe() const {
  const auto sid = OurUserSidText();
  if (sid.empty()) return {};
  const auto security = CommandPipeSecurity(std::u16string(sid.begin(), sid.end()));
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(reinterpret_cast<const wchar_t*>(security.c_str()),
                                                              SDDL_REVISION_1, &descriptor, nullptr)) {
    return {};
  }
  const UniqueLocalMemory ownedDescriptor(descriptor);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  // One instance: commands are carried out one after another anyway. First instance: should the
  // name exist already, someone else made it, and we must not serve beside them.
  return UniqueKernelHandle(::CreateNamedPipeW(
      name_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, kBufferSize, kBufferSize,
      0, &attributes));
}

void CommandPipeServer::Serve() {
  const HANDLE stop = stop_.Get();
  if (readyDelayMs_ > 0 && ::WaitForSingleObject(stop, readyDelayMs_) == WAIT_OBJECT_0) return;
  UniqueKernelHandle pipe;
  for (;;) {
    pipe = MakePipe();
    if (pipe) break;
    const DWORD error = ::GetLastError();
    Trace([&] { return "command pipe not made, error " + std::to_string(error); });
    if (::WaitForSingleObject(stop, kRetryMakeMs) == WAIT_OBJECT_0) return;
  }
  Trace("command pipe ready");
  const UniqueKernelHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) return;
  for (;;) {
    OVERLAPPED io{};
    io.hEvent = event.Get();
    ::ResetEvent(io.hEvent);
    DWORD bytes = 0;
    const BOOL started = ::ConnectNamedPipe(pipe.Get(), &io);
    // A client that came between our making the pipe and our call is connected already.
    const bool connected = (!started && ::GetLastError() == ERROR_PIPE_CONNECTED) ||
                           Complete(pipe.Get(), io, started, bytes, stop, INFINITE) == IoResult::Done;
    if (::WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) return;
    if (connected) ServeClient(pipe.Get(), io);
    ::DisconnectNamedPipe(pipe.Get());
    // A connection that failed (its client gone at once) is not retried in a tight loop.
    if (!connected && ::WaitForSingleObject(stop, 50) == WAIT_OBJECT_0) return;
  }
}

void CommandPipeServer::ServeClient(HANDLE pipe, OVERLAPPED& io) {
  const HANDLE stop = stop_.Get();
  ULONG clientId = 0;
  const PeerVerdict verdict = ::GetNamedPipeClientProcessId(pipe, &clientId)
                                  ? JudgePeer(OurIdentity(), IdentityOfProcess(clientId))
                                  : PeerVerdict::Unknown;
  if (verdict != PeerVerdict::Accepted) {
    Trace([&] { return "command pipe refused process " + std::to_string(clientId); });
    return;
  }
  // Requests until the client closes its end or stays silent.
  std::vector<std::uint8_t> request(kMaxRequestSize + 1);
  for (;;) {
    request.resize(kMaxRequestSize + 1);
    ::ResetEvent(io.hEvent);
    DWORD bytes = 0;
    const BOOL read = ::ReadFile(pipe, request.data(), static_cast<DWORD>(request.size()), nullptr, &io);
    // A message longer than any command fails with ERROR_MORE_DATA: the client goes.
    const IoResult got = Complete(pipe, io, read, bytes, stop, kClientIdleMs);
    if (got == IoResult::Stopped) {
      // The client ends its connection once it has read our answer: that is what we wait for.
      ::ResetEvent(io.hEvent);
      const BOOL last = ::ReadFile(pipe, request.data(), static_cast<DWORD>(request.size()), nullptr, &io);
      if (Complete(pipe, io, last, bytes, nullptr, kLastAnswerMs) == IoResult::Done) {
        Trace("command pipe: a request after the end was left unanswered");
      }
      return;
    }
    if (got != IoResult::Done) return;
    request.resize(bytes);
    const auto answer = AnswerRequest(verdict, request, [this](const void* data, std::size_t size) {
      return Dispatch(data, size);
    });
    if (!answer) return;
    ::ResetEvent(io.hEvent);
    const BOOL written = ::WriteFile(pipe, answer->data(), static_cast<DWORD>(answer->size()), nullptr, &io);
    if (Complete(pipe, io, written, bytes, stop, kClientIdleMs) != IoResult::Done) return;
  }
}

std::intptr_t CommandPipeServer::Dispatch(const void* data, std::size_t size) {
  {
    const std::lock_guard lock(mutex_);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    pending_ = Pending{std::vector<std::uint8_t>(bytes, bytes + size)};
  }
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(window_, kRequestMessage, 0, 0, SMTO_NORMAL, kDispatchWaitMs, &result);
  const std::lock_guard lock(mutex_);
  // Not carried out (the window gone, or hung): no answer of the program's, which the client
  // reports as none.
  const std::intptr_t answer = pending_ && pending_->answer ? *pending_->answer : 0;
  pending_.reset();
  return answer;
}

LRESULT CommandPipeServer::ServeWaiting(const CommandHandler& handler) {
  std::vector<std::uint8_t> request;
  {
    const std::lock_guard lock(mutex_);
    if (!pending_ || pending_->taken) return 0;
    pending_->taken = true;
    if (stopping_) {
      // On our way out: no command is started any more.
      pending_->answer = kAnswerAskAgain;
      return 0;
    }
    request = pending_->request;
  }
  // Without the lock: the command may wait on the shell, and messages sent to us meanwhile are
  // handled, another of ours among them.
  const std::intptr_t answer = handler(request.data(), request.size());
  const std::lock_guard lock(mutex_);
  if (pending_) pending_->answer = answer;
  return 0;
}

// The client.

PipeConnection ConnectCommandPipe(const std::wstring& name, const PeerIdentity& ours) {
  PipeConnection connection;
  // Identification only: a server that is not ours cannot act as us with our connection.
  connection.pipe.Reset(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
  if (!connection.pipe) {
    switch (::GetLastError()) {
      case ERROR_FILE_NOT_FOUND: connection.state = PipeState::Absent; break;
      case ERROR_PIPE_BUSY: connection.state = PipeState::Busy; break;
      // Our own program's pipe admits us: one that does not was made by someone else.
      case ERROR_ACCESS_DENIED: connection.state = PipeState::Refused; break;
      default: connection.state = PipeState::Failed; break;
    }
    return connection;
  }
  DWORD mode = PIPE_READMODE_MESSAGE;
  ULONG serverId = 0;
  if (!::SetNamedPipeHandleState(connection.pipe.Get(), &mode, nullptr, nullptr) ||
      !::GetNamedPipeServerProcessId(connection.pipe.Get(), &serverId)) {
    connection.pipe.Reset();
    connection.state = PipeState::Failed;
    return connection;
  }
  // An elevated program's process may not answer us: its pipe speaks for it then.
  connection.server =
      JudgePeer(ours, ServerIdentity(IdentityOfProcess(serverId), IdentityOfPipeServer(connection.pipe.Get())));
  if (connection.server != PeerVerdict::Accepted) {
    connection.pipe.Reset();
    connection.state = PipeState::Refused;
    return connection;
  }
  connection.state = PipeState::Connected;
  return connection;
}

std::optional<std::intptr_t> AskOverPipe(HANDLE pipe, const std::vector<std::uint8_t>& request, ULONGLONG deadline) {
  const UniqueKernelHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) return std::nullopt;
  const auto left = [deadline] {
    const ULONGLONG now = ::GetTickCount64();
    return now >= deadline ? DWORD{0} : static_cast<DWORD>(deadline - now);
  };
  for (;;) {
    OVERLAPPED io{};
    io.hEvent = event.Get();
    DWORD bytes = 0;
    const BOOL written = ::WriteFile(pipe, request.data(), static_cast<DWORD>(request.size()), nullptr, &io);
    if (Complete(pipe, io, written, bytes, nullptr, left()) != IoResult::Done) return std::nullopt;
    std::array<std::uint8_t, kAnswerSize + 1> answer{};
    ::ResetEvent(io.hEvent);
    const BOOL read = ::ReadFile(pipe, answer.data(), static_cast<DWORD>(answer.size()), nullptr, &io);
    if (Complete(pipe, io, read, bytes, nullptr, left()) != IoResult::Done) return std::nullopt;
    const auto value = DecodeAnswer(answer.data(), bytes);
    if (!value) return std::nullopt;
    if (*value != kAnswerAskAgain) return value;
    // Busy with its held windows: in a moment.
    if (left() <= kAskAgainMs) return std::nullopt;
    ::Sleep(kAskAgainMs);
  }
}

}  // namespace wrenfold::win32
