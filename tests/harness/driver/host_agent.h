// The agent library (host_agent.dll, beside the test) loaded into a running
// host, and calls of its exports there: what only code inside the host's
// process can do or see.
#pragma once
#include <windows.h>

#include <string>

namespace pelltest {

class HostAgent {
 public:
  HostAgent() = default;
  ~HostAgent();
  HostAgent(const HostAgent&) = delete;
  HostAgent& operator=(const HostAgent&) = delete;

  // Loads the agent into the process; empty when it worked, else what failed.
  // `window`, the host's main window, is waited on to be idle before each
  // call (see RunRemote).
  std::string LoadInto(DWORD pid, HWND window);

  // A drop of one file onto the window, built and posted inside the host.
  bool Drop(HWND target, const std::string& path);
  // The process's open handles and committed private memory; -1 when they
  // cannot be read.
  long Handles();
  long PrivateKiB();

 private:
  // Runs the export in the host on a thread of its own, with `arg` in the
  // shared block; the thread's exit code, 0 when it did not run or end.
  DWORD Call(const char* name, const std::string& arg);
  DWORD RunRemote(LPTHREAD_START_ROUTINE start);
  void WaitIdle();

  HANDLE process_ = nullptr;
  HMODULE local_ = nullptr;  // the same library here, for its exports' offsets
  void* block_ = nullptr;    // argument block in the host
  BYTE* remote_ = nullptr;   // the library's base in the host
  HWND window_ = nullptr;
};

}  // namespace pelltest
