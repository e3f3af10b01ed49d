#pragma once
// The command pipe over the Windows API: the program serves it, a command start talks over it.
// The decisions (its name, its security, who is let in, what is answered) are CommandChannel's.

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandChannel.h"
#include "win32/UniqueHandle.h"

namespace wrenfold::win32 {

// Who a process runs as: its token's user and its logon session; what the system would not tell
// stays empty.
[[nodiscard]] PeerIdentity IdentityOfProcess(DWORD processId);
[[nodiscard]] PeerIdentity OurIdentity();
// Who the client's end of a pipe says its server is: the pipe's owner and its server's session,
// neither of which opens the server's process.
[[nodiscard]] PeerIdentity IdentityOfPipeServer(HANDLE pipe);
// Our pipe's name, for our session and user; empty when the system would not say who we are.
[[nodiscard]] std::wstring OurCommandPipeName();
// Our user's SID as text ("S-1-5-21-..."); empty when it cannot be had.
[[nodiscard]] std::wstring OurUserSidText();

// The program's end of the pipe. A thread of its own waits for clients and reads their requests;
// only the window's thread carries a command out: the thread sends `kRequestMessage` to the window,
// whose procedure calls ServeWaiting, and writes the answer back when that returns. No window
// message comes from the client: the pipe is what crosses from an ordinary shell to a program
// running as administrator, and the request message is sent within our own process, at our own
// integrity level, so the window's message filter need not let it in.
class CommandPipeServer {
 public:
  static constexpr UINT kRequestMessage = WM_APP + 0x57;

  CommandPipeServer(HWND window, std::wstring name) : window_(window), name_(std::move(name)) {}
  ~CommandPipeServer() { Stop(); }
  CommandPipeServer(const CommandPipeServer&) = delete;
  CommandPipeServer& operator=(const CommandPipeServer&) = delete;

  // Starts the thread, which makes the pipe (with FILE_FLAG_FIRST_PIPE_INSTANCE: a pipe of that
  // name made first by anyone else is never joined) and serves it. False when the thread could not
  // be started. `readyDelayMs` holds the pipe back that long (the tests' slow start; 0 otherwise).
  [[nodiscard]] bool Start(DWORD readyDelayMs = 0);
  // Ends the thread, handling the messages it sends us while it finishes. On the window's thread.
  void Stop();

  // On the window's thread, for kRequestMessage: the request waiting, if any, goes to `handler`,
  // and its answer to the client. Returns the value for the window procedure.
  LRESULT ServeWaiting(const CommandHandler& handler);

 private:
  static DWORD WINAPI ThreadStart(void* self) noexcept;
  void Serve();
  [[nodiscard]] UniqueKernelHandle MakePipe() const;
  void ServeClient(HANDLE pipe, OVERLAPPED& io);
  [[nodiscard]] std::intptr_t Dispatch(const void* data, std::size_t size);

  HWND window_;
  std::wstring name_;
  DWORD readyDelayMs_ = 0;
  UniqueKernelHandle stop_;
  UniqueKernelHandle thread_;

  // The request handed to the window's thread, and its answer once there is one.
  struct Pending {
    std::vector<std::uint8_t> request;
    bool taken = false;
    std::optional<std::intptr_t> answer;
  };
  std::mutex mutex_;
  std::optional<Pending> pending_;
  bool stopping_ = false;
};

// A command start's end of the pipe.
enum class PipeState : std::uint8_t {
  Connected,  // to a server that runs as our user in our session
  Absent,     // no pipe of that name: no program ready for commands
  Busy,       // every instance taken: another command is being served
  Refused,    // made by a process that is not ours (`server` says why)
  Failed,
};
struct PipeConnection {
  PipeState state = PipeState::Failed;
  PeerVerdict server = PeerVerdict::Unknown;
  UniqueKernelHandle pipe;
};
[[nodiscard]] PipeConnection ConnectCommandPipe(const std::wstring& name, const PeerIdentity& ours);

// Sends the request and reads the answer, asking again while the program says so, until the
// deadline (GetTickCount64). The final answer; nothing without one (time up, or the pipe broke).
[[nodiscard]] std::optional<std::intptr_t> AskOverPipe(HANDLE pipe, const std::vector<std::uint8_t>& request,
                                                       ULONGLONG deadline);

}  // namespace wrenfold::win32
