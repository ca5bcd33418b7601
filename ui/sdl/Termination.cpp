#include "ui/sdl/Termination.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <initializer_list>

namespace kolv2::ui::sdl {
namespace {

volatile sig_atomic_t gSignal = 0;
volatile sig_atomic_t gBoxesOpen = 0;
pid_t gLauncher = 0;

extern "C" void OnTerminationSignal(int signal) {
  gSignal = signal;
  if (gBoxesOpen > 0) ::_exit(128 + signal);
}

// SDL shows a message box from a child process of its own, which holds the launcher's display
// connection, and with it the launcher's windows, for as long as it lives. It must end with
// the launcher: it asks for the same signal when its parent is gone.
extern "C" void OnForkInChild() {
  if (gBoxesOpen == 0) return;
#if defined(__linux__)
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
  if (::getppid() != gLauncher) ::_exit(128 + SIGTERM);
}

}  // namespace

void CatchTerminationSignals() {
  gLauncher = ::getpid();
  ::pthread_atfork(nullptr, nullptr, &OnForkInChild);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
  }
}

int TerminationSignal() { return gSignal; }

OpenBoxScope::OpenBoxScope() { gBoxesOpen = gBoxesOpen + 1; }
OpenBoxScope::~OpenBoxScope() { gBoxesOpen = gBoxesOpen - 1; }

}  // namespace kolv2::ui::sdl
