#include "ui/sdl/Browser.h"

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kolv2::ui::sdl {

void OpenInBrowser(const std::string& address) {
  // The argument vector is built before forking: the child only calls fork, exec and _exit.
  std::string program = "xdg-open";
  std::string argument = address;
  char* const argv[] = {program.data(), argument.data(), nullptr};
  const pid_t child = ::fork();
  if (child < 0) return;
  if (child == 0) {
    // Double fork: the opener is adopted by init, so the launcher never waits for it and
    // never leaves a zombie behind.
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::execvp(argv[0], argv);
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace kolv2::ui::sdl
