#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "engine/CommandLine.h"
#include "engine/Platform.h"

namespace kolv2 {
namespace {

// Runs the game without a shell. A Windows game that the kernel refuses to execute is handed
// to wine, found on PATH. The launcher neither waits for the game nor keeps it as a child:
// an intermediate process starts it and exits at once.
class PosixProcessStarter : public ProcessStarter {
 public:
  void Start(const GameStart& start) override {
    std::vector<std::string> arguments = SplitCommandLine(start.arguments);
    std::vector<std::string> direct = {start.program};
    direct.insert(direct.end(), arguments.begin(), arguments.end());
    std::vector<std::string> throughWine = {"wine", start.program};
    throughWine.insert(throughWine.end(), arguments.begin(), arguments.end());
    std::vector<char*> directArgv = Argv(direct);
    std::vector<char*> wineArgv = Argv(throughWine);

    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return;
    if (child == 0) {
      const pid_t game = fork();
      if (game == 0) {
        execv(start.program.c_str(), directArgv.data());
        if (errno == ENOEXEC || errno == EACCES) execvp("wine", wineArgv.data());
        _exit(127);
      }
      _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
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
