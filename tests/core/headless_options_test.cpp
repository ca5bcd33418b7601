// kolv2-headless --help, -h and --version: asked for alone they answer and touch nothing;
// with other arguments they are launcher command line like any other text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "app/Version.h"

namespace kolv2::test {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Outcome {
  int status = -1;
  std::string out;
};

// Runs kolv2-headless in `dir` with `script` on standard input.
Outcome Headless(const GameDir& dir, const std::vector<std::string>& arguments, const std::string& script) {
  const std::string scratch = dir.Root() + ".io";
  std::ofstream(scratch + ".in") << script;
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.Root().c_str()) != 0) _exit(126);
    if (!freopen((scratch + ".in").c_str(), "r", stdin) || !freopen((scratch + ".out").c_str(), "w", stdout))
      _exit(126);
    std::vector<char*> argv = {const_cast<char*>(KOLV2_HEADLESS)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(KOLV2_HEADLESS, argv.data());
    _exit(127);
  }
  Outcome run;
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::stringstream out;
  out << std::ifstream(scratch + ".out").rdbuf();
  run.out = out.str();
  std::remove((scratch + ".in").c_str());
  std::remove((scratch + ".out").c_str());
  return run;
}

// A game folder in which a normal start would change something: the launcher copies the intro
// at start-up, and the script switches to the modification.
void ReadyFolder(const GameDir& dir) {
  dir.File("mohaa.exe", "#!/bin/sh\n");
  chmod(dir.Path("mohaa.exe").c_str(), 0755);
  dir.File("main/custom.pk3");
  dir.File("main/video/intro.RoQ", "game movie");
}

TEST(HeadlessOptions, AloneTheyAnswerWithoutTouchingTheFolder) {
  const std::string usage = "Usage: kolv2-headless";
  const struct {
    const char* option;
    bool withGame;
    std::string first;
  } cases[] = {
      {"--help", true, usage},
      {"-h", true, usage},
      {"--version", true, std::string("kolv2-headless ") + KOLV2_VERSION_TEXT + "\n"},
      {"--help", false, usage},  // no game here: still no message about it
      {"--version", false, std::string("kolv2-headless ") + KOLV2_VERSION_TEXT + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + (c.withGame ? " in a game folder" : " in an empty folder"));
    GameDir dir;
    if (c.withGame) ReadyFolder(dir);
    const std::vector<std::string> before = dir.List();
    const Outcome run = Headless(dir, {c.option}, "mod\nanswer no\nexit\n");
    EXPECT_EQ(run.status, 0);
    if (c.first == usage) {
      // The contract's inputs and output lines are all there.
      EXPECT_THAT(run.out, AllOf(StartsWith(usage), HasSubstr("answer yes|no|cancel"), HasSubstr("only-activate"),
                                 HasSubstr("info-move X Y"), HasSubstr("start: <command line>"),
                                 HasSubstr("box <ok|yes-no-cancel> <none|critical|information>: <text>"),
                                 HasSubstr("mci: <command>"), HasSubstr("-kolvdev")));
    } else {
      EXPECT_EQ(run.out, c.first);
    }
    // The launcher did not run: no window, no game start.
    EXPECT_THAT(run.out, ::testing::Not(::testing::AnyOf(StartsWith("load MODL\n"), HasSubstr("\nstart: "))));
    EXPECT_EQ(dir.List(), before);
    EXPECT_FALSE(dir.Has("main/video/ORGintro.RoQ"));
  }
}

TEST(HeadlessOptions, WithOtherArgumentsTheyAreTheLaunchersCommandLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"--help", "x"}, {"x", "--version"}, {"--HELP"}, {"-H"}, {"--version", "--help"}};
  for (const auto& arguments : cases) {
    std::string joined;
    for (const std::string& a : arguments) joined += (joined.empty() ? "" : " ") + a;
    SCOPED_TRACE(joined);
    GameDir dir;
    ReadyFolder(dir);
    const Outcome run = Headless(dir, arguments, "mod\nanswer yes\nexit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out,
                AllOf(StartsWith("load MODL\n"), HasSubstr("start: " + dir.Root() + "/mohaa.exe " + joined + "\n")));
    EXPECT_TRUE(dir.Has("main/custom.hpa"));
  }
}

}  // namespace
}  // namespace kolv2::test
