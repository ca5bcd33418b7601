#pragma once

namespace kolv2::ui::sdl {

// A termination request (SIGTERM, SIGHUP, SIGINT: a log-out, a kill, Ctrl+C) is not a player
// closing the window. The launcher ends promptly: its windows close without any question or
// message, the game folder stays as the last switch left it.

// Installs the handlers; call it once, before anything starts a thread or a process. A signal
// that the launcher was started with ignored (nohup) stays ignored.
void CatchTerminationSignals();

// The signal that asked the launcher to end, or 0 while none has.
int TerminationSignal();

// Marks a message box as open for as long as it lives. The box's own loop cannot be left from
// outside, so a request that arrives meanwhile ends the process at once, with status
// 128 + signal, and the box with it; the box only waits, so nothing half done is left behind.
class OpenBoxScope {
 public:
  OpenBoxScope();
  ~OpenBoxScope();
  OpenBoxScope(const OpenBoxScope&) = delete;
  OpenBoxScope& operator=(const OpenBoxScope&) = delete;
};

}  // namespace kolv2::ui::sdl
