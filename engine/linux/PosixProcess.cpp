#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "engine/CommandLine.h"
#include "engine/Platform.h"

namespace kolv2 {
namespace {

// What the processes between fork and exec send back when the start failed. Nothing comes
// back from a start that happened: the report pipe closes on exec.
struct FailureReport {
  enum Stage : int { kNullDevice = 1, kFork, kRun, kRunThroughWine } stage;
  int error;      // errno of the failed call (of the direct run for kRunThroughWine)
  int wineError;  // errno of the run through wine
};

std::string ErrorText(int error) { return std::error_code(error, std::generic_category()).message(); }

std::string Reason(const FailureReport& report) {
  switch (report.stage) {
    case FailureReport::kNullDevice: return "the null device could not be opened: " + ErrorText(report.error);
    case FailureReport::kRunThroughWine:
      if (report.wineError == ENOENT) return ErrorText(report.error) + ", and wine was not found on PATH";
      return ErrorText(report.error) + ", and wine could not be run: " + ErrorText(report.wineError);
    case FailureReport::kFork:
    case FailureReport::kRun: break;
  }
  return ErrorText(report.error);
}

// Between fork and exec only async-signal-safe calls: the window back end runs threads.
[[noreturn]] void Report(int pipe, FailureReport report) {
  ssize_t written;
  do {
    written = write(pipe, &report, sizeof(report));
  } while (written < 0 && errno == EINTR);
  _exit(127);
}

void CloseRange(unsigned first, unsigned last) {
  if (first > last) return;
  if (close_range(first, last, 0) == 0) return;
  // Kernels before 5.9: one by one, up to the descriptor limit.
  rlimit limit{};
  rlim_t end = 65536;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) end = limit.rlim_cur;
  if (end > static_cast<rlim_t>(last) + 1) end = static_cast<rlim_t>(last) + 1;
  for (rlim_t fd = first; fd < end; ++fd) close(static_cast<int>(fd));
}

// The game gets the null device for its standard streams and no other descriptor of ours but
// the report pipe, which closes on exec. Then the default for SIGPIPE, which the scripted
// front end ignores for itself.
void DetachFromTheLauncher(int& reportPipe) {
  if (reportPipe <= STDERR_FILENO) {
    const int moved = fcntl(reportPipe, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) Report(reportPipe, {FailureReport::kRun, errno, 0});
    reportPipe = moved;
  }
  const int null = open("/dev/null", O_RDWR);
  if (null < 0) Report(reportPipe, {FailureReport::kNullDevice, errno, 0});
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (null != fd && dup2(null, fd) < 0) Report(reportPipe, {FailureReport::kNullDevice, errno, 0});
  const unsigned pipeFd = static_cast<unsigned>(reportPipe);
  CloseRange(STDERR_FILENO + 1, pipeFd - 1);
  CloseRange(pipeFd + 1, ~0U);
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &defaultAction, nullptr);
}

// The path to hand to exec for `program`. A full path that the kernel would refuse as too long
// (a game folder deeper than PATH_MAX) is handed over relative to the current directory when
// the program lies right in it, as the game does in its game folder. Every other path stays
// full: a game that is a script sees the path it was started by as its own name.
std::string ExecPath(const std::string& program) {
  if (program.size() < PATH_MAX) return program;
  const size_t slash = program.rfind('/');
  if (slash == std::string::npos || slash + 1 == program.size()) return program;
  const std::string here = CurrentDirectory();  // "" for the root, like the folder part of "/x"
  if (here.size() != slash || program.compare(0, slash, here) != 0) return program;
  return "./" + program.substr(slash + 1);
}

// Runs the game without a shell. A Windows game that the kernel refuses to execute is handed
// to wine, found on PATH. The launcher neither waits for the game nor keeps it as a child:
// an intermediate process starts it and exits at once.
class PosixProcessStarter : public ProcessStarter {
 public:
  bool Start(const GameStart& start, std::string& reason) override {
    std::vector<std::string> arguments = SplitCommandLine(start.arguments);
    const std::string execPath = ExecPath(start.program);
    std::vector<std::string> direct = {start.program};
    direct.insert(direct.end(), arguments.begin(), arguments.end());
    // Wine opens the program by the name it is given: the same name as exec gets.
    std::vector<std::string> throughWine = {"wine", execPath};
    throughWine.insert(throughWine.end(), arguments.begin(), arguments.end());
    std::vector<char*> directArgv = Argv(direct);
    std::vector<char*> wineArgv = Argv(throughWine);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
      reason = ErrorText(errno);
      return false;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
      reason = ErrorText(errno);
      close(report[0]);
      close(report[1]);
      return false;
    }
    if (child == 0) {
      close(report[0]);
      int reportPipe = report[1];
      DetachFromTheLauncher(reportPipe);
      const pid_t game = fork();
      if (game < 0) Report(reportPipe, {FailureReport::kFork, errno, 0});
      if (game == 0) {
        execv(execPath.c_str(), directArgv.data());
        const int error = errno;
        if (error != ENOEXEC && error != EACCES) Report(reportPipe, {FailureReport::kRun, error, 0});
        execvp("wine", wineArgv.data());
        Report(reportPipe, {FailureReport::kRunThroughWine, error, errno});
      }
      _exit(0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) {
        status = 0;  // reaped elsewhere: the report pipe still tells
        break;
      }
    }
    // Empty at the end: the game's exec closed the pipe.
    FailureReport failure{};
    size_t received = 0;
    while (received < sizeof(failure)) {
      const ssize_t got = read(report[0], reinterpret_cast<char*>(&failure) + received, sizeof(failure) - received);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      received += static_cast<size_t>(got);
    }
    close(report[0]);
    const bool childDone = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (received == 0 && childDone) return true;
    reason = received == sizeof(failure) ? Reason(failure) : "the start was interrupted";
    return false;
  }

 private:
  static std::vector<char*> Argv(std::vector<std::string>& strings) {
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    return argv;
  }
};

}  // namespace

std::unique_ptr<ProcessStarter> MakeProcessStarter() { return std::make_unique<PosixProcessStarter>(); }

}  // namespace kolv2
