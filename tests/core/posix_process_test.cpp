// Starting the game on POSIX: a start that fails says why, a started game holds nothing of the
// launcher's, and the launcher's own command line keeps its arguments apart.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "TestSupport.h"
#include "engine/CommandLine.h"

namespace kolv2::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

void Executable(const GameDir& dir, const std::string& relative, const std::string& text) {
  dir.File(relative, text);
  chmod(dir.Path(relative).c_str(), 0755);
}

// Sets PATH for the life of the scope.
class PathScope {
 public:
  explicit PathScope(const std::string& path) : old_(getenv("PATH") ? getenv("PATH") : "") {
    setenv("PATH", path.c_str(), 1);
  }
  ~PathScope() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

TEST(ProcessStart, AStartThatCannotHappenSaysWhy) {
  struct Case {
    const char* name;
    const char* game;  // mohaa.exe's bytes; nullptr: no such file
    mode_t mode;
    const char* wine;  // bin/wine's bytes; nullptr: no wine on PATH
    mode_t wineMode;
    const char* reason;
  };
  const Case cases[] = {
      {"no execute bit, no wine", "#!/bin/sh\ntouch ran\n", 0644, nullptr, 0,
       "Permission denied, and wine was not found on PATH"},
      {"no Linux program, no wine", "MZ not a Linux program", 0755, nullptr, 0,
       "Exec format error, and wine was not found on PATH"},
      {"wine that cannot run", "MZ", 0644, "#!/bin/sh\ntouch ran\n", 0644,
       "Permission denied, and wine could not be run: Permission denied"},
      {"the game is gone", nullptr, 0, "#!/bin/sh\ntouch ran\n", 0755, "No such file or directory"},
      {"an interpreter that is missing", "#!/no/such/shell\ntouch ran\n", 0755, "#!/bin/sh\ntouch ran\n", 0755,
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir dir;
    dir.Folder("bin");
    if (c.game) {
      dir.File("mohaa.exe", c.game);
      chmod(dir.Path("mohaa.exe").c_str(), c.mode);
    }
    if (c.wine) {
      dir.File("bin/wine", c.wine);
      chmod(dir.Path("bin/wine").c_str(), c.wineMode);
    }
    const std::string before = CurrentDirectory();
    ASSERT_EQ(chdir(dir.Root().c_str()), 0);
    GameStart start;
    start.program = dir.Root() + "/mohaa.exe";
    start.arguments = "+set developer 0";
    std::string reason;
    bool started = false;
    {
      PathScope path(dir.Root() + "/bin");
      started = MakeProcessStarter()->Start(start, reason);
    }
    ASSERT_EQ(chdir(before.c_str()), 0);
    EXPECT_FALSE(started);
    EXPECT_EQ(reason, c.reason);
    usleep(100 * 1000);  // a start that happened would have run by now; none may have
    EXPECT_FALSE(dir.Has("ran"));
  }
}

// The launcher runs with pipes for its standard streams (a script piped in, `out=$(...)`) and
// one more open pipe of its caller. The game may hold none of them: it reads and writes the
// null device.
TEST(ProcessStart, TheGameHoldsNoneOfTheLaunchersStreams) {
  GameDir dir;
  // Every descriptor the game holds, then its standard ones, read before it opens its log.
  Executable(dir, "mohaa.exe",
             "#!/bin/sh\n"
             "held=$(for fd in /proc/$$/fd/*; do readlink \"$fd\"; done)\n"
             "std=$(for fd in 0 1 2; do echo \"$fd $(readlink /proc/$$/fd/$fd)\"; done)\n"
             "ignored=$(grep SigIgn /proc/$$/status)\n"
             "printf '%s\\n%s\\n%s\\n' \"$held\" \"$std\" \"$ignored\" > fds.tmp; mv fds.tmp fds.log\n");
  int input[2], output[2], extra[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(output), 0);
  ASSERT_EQ(pipe(extra), 0);
  struct stat inputPipe {
  }, outputPipe{}, extraPipe{};
  fstat(input[0], &inputPipe);
  fstat(output[1], &outputPipe);
  fstat(extra[1], &extraPipe);

  const pid_t launcher = fork();
  if (launcher == 0) {
    if (chdir(dir.Root().c_str()) != 0) _exit(2);
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    dup2(output[1], STDERR_FILENO);
    signal(SIGPIPE, SIG_IGN);  // as the scripted front end does for itself
    GameStart start;
    start.program = dir.Root() + "/mohaa.exe";
    std::string reason;
    _exit(MakeProcessStarter()->Start(start, reason) ? 0 : 1);
  }
  int status = 0;
  waitpid(launcher, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::vector<std::string> lines;
  std::istringstream log(dir.WaitForLines("fds.log", 4));
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(lines.end() - 4, lines.end() - 1),
              ElementsAre("0 /dev/null", "1 /dev/null", "2 /dev/null"));
  // The game gets the default for SIGPIPE back.
  const unsigned long long ignored = std::stoull(lines.back().substr(lines.back().find(':') + 1), nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << lines.back();
  for (const struct stat* held : {&inputPipe, &outputPipe, &extraPipe})
    EXPECT_THAT(lines, Not(Contains("pipe:[" + std::to_string(held->st_ino) + "]")));
  for (int fd : {input[0], input[1], output[0], output[1], extra[0], extra[1]}) close(fd);
}

// The launcher's command line on POSIX is its arguments, each quoted by the Windows rules
// where that is needed, so the game gets exactly what was typed.
TEST(LauncherCommandLine, QuotesEachArgumentThatNeedsIt) {
  struct Case {
    std::vector<std::string> arguments;
    const char* commandLine;
  };
  const Case cases[] = {
      {{}, ""},
      {{"-kolvdev"}, "-kolvdev"},
      {{"+set", "name", "John Doe"}, "+set name \"John Doe\""},
      {{"+say", "\"hi\" there"}, "+say \"\\\"hi\\\" there\""},
      {{"+say", "\"hi\""}, "+say \"\\\"hi\\\"\""},
      {{"a\\b", "c d\\", "e\\\"f"}, "a\\b \"c d\\\\\" \"e\\\\\\\"f\""},
      {{"", "+map", "dm1"}, "\"\" +map dm1"},
      {{"tab\there", "new\nline"}, "\"tab\there\" new\nline"},
      {{"-kolvdev", "x"}, "-kolvdev x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    std::vector<char*> argv = {const_cast<char*>("kolv2")};
    for (const std::string& argument : c.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string commandLine = LauncherCommandLine(static_cast<int>(argv.size() - 1), argv.data());
    EXPECT_EQ(commandLine, c.commandLine);
    EXPECT_EQ(SplitCommandLine(commandLine), c.arguments);
  }
}

// A lone argument that only blanks around it (or being blank) would make quoted is passed as
// typed: start-up trims it anyway, so " -KOLVDEV " stays the developer switch and a blank one
// no command line.
TEST(LauncherCommandLine, ALoneArgumentKeepsItsBlanksForTrimming) {
  for (const char* argument : {" -KOLVDEV ", "\t-kolvdev", "+map  ", "", "  "}) {
    SCOPED_TRACE(std::string("argument \"") + argument + "\"");
    std::vector<char*> argv = {const_cast<char*>("kolv2"), const_cast<char*>(argument), nullptr};
    EXPECT_EQ(LauncherCommandLine(2, argv.data()), argument);
  }
  std::vector<char*> argv = {const_cast<char*>("kolv2"), const_cast<char*>(" two words "), nullptr};
  EXPECT_EQ(LauncherCommandLine(2, argv.data()), "\" two words \"");
}

}  // namespace
}  // namespace kolv2::test
