// kolv2-headless's own options: --help, -h, --version and -V answer and touch nothing; an
// unknown option is a usage error that touches nothing; "--" ends the options.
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
  std::string err;
};

// Runs kolv2-headless in `dir` with `script` on standard input.
Outcome Headless(const GameDir& dir, const std::vector<std::string>& arguments, const std::string& script) {
  const std::string scratch = dir.Root() + ".io";
  std::ofstream(scratch + ".in") << script;
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.Root().c_str()) != 0) _exit(126);
    if (!freopen((scratch + ".in").c_str(), "r", stdin) || !freopen((scratch + ".out").c_str(), "w", stdout) ||
        !freopen((scratch + ".err").c_str(), "w", stderr))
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
  std::stringstream err;
  err << std::ifstream(scratch + ".err").rdbuf();
  run.err = err.str();
  for (const char* suffix : {".in", ".out", ".err"}) std::remove((scratch + suffix).c_str());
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
      {"-V", true, std::string("kolv2-headless ") + KOLV2_VERSION_TEXT + "\n"},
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

// Every argument before "--" that begins with "--" is an option; one that is not known, and a
// leading one that begins with "-" and is neither -h, -V nor -kolvdev, is a usage error: the
// usage on standard error, status 2, nothing read, changed or started. Game arguments that begin
// with "-" follow a game word or "--".
TEST(HeadlessOptions, OptionsAreKnownOrAUsageErrorAndDoubleDashEndsThem) {
  const std::string usage = "Usage: kolv2-headless";
  const std::string version = std::string("kolv2-headless ") + KOLV2_VERSION_TEXT + "\n";
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string answer;      // usage, version, or the game's arguments when the launcher ran
    std::string error = {};  // the first line on standard error of a usage error
  } cases[] = {
      {{"--dry-rn"}, 2, usage, "kolv2-headless: unknown option --dry-rn"},
      {{"--HELP"}, 2, usage, "kolv2-headless: unknown option --HELP"},
      {{"+set", "name", "x", "--fullscreen"}, 2, usage, "kolv2-headless: unknown option --fullscreen"},
      {{"-V", "--bogus=1"}, 2, usage, "kolv2-headless: unknown option --bogus=1"},
      {{"-H"}, 2, usage, "kolv2-headless: unknown option -H (game arguments that begin with - go after --)"},
      {{"-x", "+set", "a", "1"},
       2,
       usage,
       "kolv2-headless: unknown option -x (game arguments that begin with - go after --)"},
      {{"--format=json"}, 2, usage, "kolv2-headless: --format goes with --status only"},
      {{"--status", "--format=xml"}, 2, usage, "kolv2-headless: unknown format xml: --format=text or --format=json"},
      {{"--status", "--dry-run"},
       2,
       usage,
       "kolv2-headless: --status takes no script options and no launcher arguments"},
      {{"--status", "+set"}, 2, usage, "kolv2-headless: --status takes no script options and no launcher arguments"},
      {{"--help", "x"}, 0, usage},
      {{"x", "--version"}, 0, version},
      {{"+set", "sensitivity", "-2"}, 0, "+set sensitivity -2"},
      {{"--", "--fullscreen", "-x", "--"}, 0, "--fullscreen -x --"},
      {{"+set", "a", "1", "--", "--help"}, 0, "+set a 1 --help"},
      {{"-kolvdev", "+set", "a", "-1"}, 0, "-kolvdev +set a -1"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.arguments) joined += (joined.empty() ? "" : " ") + a;
    SCOPED_TRACE(joined);
    GameDir dir;
    ReadyFolder(dir);
    const std::vector<std::string> before = dir.List();
    const Outcome run = Headless(dir, c.arguments, "mod\nanswer yes\nexit\n");
    EXPECT_EQ(run.status, c.status);
    if (c.status == 2) {
      EXPECT_EQ(run.out, "");
      EXPECT_THAT(run.err, AllOf(StartsWith(c.error + "\n\n" + usage), HasSubstr("--dry-run"), HasSubstr("--status")));
    } else if (c.answer == usage || c.answer == version) {
      EXPECT_THAT(run.out, StartsWith(c.answer));
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.err, "");
      EXPECT_THAT(run.out, AllOf(StartsWith("load MODL\n"),
                                 HasSubstr("start: " + dir.Root() + "/mohaa.exe " + c.answer + "\n")));
      EXPECT_TRUE(dir.Has("main/custom.hpa"));
      continue;
    }
    EXPECT_EQ(dir.List(), before);
    EXPECT_FALSE(dir.Has("main/video/ORGintro.RoQ"));
  }
}

// The developer switch alone stays the developer switch beside an option, and a dry run of it
// plans the switch and the start without making either.
TEST(HeadlessOptions, OptionsLeaveTheDeveloperSwitchAlone) {
  GameDir dir;
  ReadyFolder(dir);
  const Outcome run = Headless(dir, {"--dry-run", " -KolvDev "}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, AllOf(HasSubstr("\nwould rename main/custom.pk3 -> main/custom.hpa\n"),
                             HasSubstr("\nwould start: " + dir.Root() +
                                       "/mohaa.exe +set developer 1 +set "
                                       "quietharborlamp 1 +set cheats 1 +set "
                                       "ui_console 1\n")));
  EXPECT_TRUE(dir.Has("main/custom.pk3"));
  EXPECT_FALSE(dir.Has("main/video/ORGintro.RoQ"));
}

}  // namespace
}  // namespace kolv2::test
