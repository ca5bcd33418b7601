// kolv2-headless as an admin scripts it: a game folder, a script on standard input, the lines
// it prints, and a stub game that records how it was started.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "TestSupport.h"
#include "app/Version.h"

namespace kolv2::test {
namespace {

// What the version line of the information window prints.
std::string VersionLine() { return std::string("text KOLVver: Launcher ver ") + kShownVersion; }

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct Outcome {
  int status = -1;
  std::vector<std::string> out;
  std::string err;
};

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Where kolv2-headless writes its standard output.
enum class Output { File, Full, Closed, BrokenPipe };

// How kolv2-headless is run besides its script and arguments.
struct Setting {
  Output output = Output::File;
  bool inputClosed = false;
  const char* path = nullptr;  // PATH, when not the test's own
};

// Runs kolv2-headless in the game folder with `script` on its standard input.
Outcome Headless(const GameDir& dir, const std::string& script, const std::vector<std::string>& arguments = {},
                 const Setting& setting = {}) {
  const std::string scratch = dir.Root() + "/../" + std::filesystem::path(dir.Root()).filename().string();
  std::ofstream(scratch + ".in") << script;
  int broken[2] = {-1, -1};
  if (setting.output == Output::BrokenPipe && pipe(broken) == 0) close(broken[0]);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.Root().c_str()) != 0) _exit(126);
    freopen((scratch + ".in").c_str(), "r", stdin);
    freopen((scratch + ".err").c_str(), "w", stderr);
    switch (setting.output) {
      case Output::File: freopen((scratch + ".out").c_str(), "w", stdout); break;
      case Output::Full: freopen("/dev/full", "w", stdout); break;
      case Output::Closed: close(STDOUT_FILENO); break;
      case Output::BrokenPipe: dup2(broken[1], STDOUT_FILENO); break;
    }
    if (setting.inputClosed) close(STDIN_FILENO);
    if (setting.path) setenv("PATH", setting.path, 1);
    std::vector<char*> argv = {const_cast<char*>(KOLV2_HEADLESS)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(KOLV2_HEADLESS, argv.data());
    _exit(127);
  }
  if (broken[1] >= 0) close(broken[1]);
  Outcome run;
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadLines(scratch + ".out");
  std::ifstream err(scratch + ".err");
  run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  for (const char* suffix : {".in", ".out", ".err"}) std::remove((scratch + suffix).c_str());
  return run;
}

// A stub game that writes each argument in brackets to game.log in its folder.
void StubGame(const GameDir& dir) {
  dir.File("mohaa.exe",
           "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > game.tmp; echo >> game.tmp; "
           "cat game.tmp >> game.log; rm game.tmp\n");
  chmod(dir.Path("mohaa.exe").c_str(), 0755);
}

std::vector<std::string> WaitForGameLog(const GameDir& dir, size_t lines) {
  dir.WaitForLines("game.log", lines);
  return ReadLines(dir.Root() + "/game.log");
}

std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

TEST(Headless, ModPlaySwitchesTheFolderAndStartsTheGame) {
  GameDir dir;
  StubGame(dir);
  dir.File("main/custom.pk3");
  dir.File("main/zzz_kolv2_pak1.hpa");
  dir.File("main/video/intro.RoQ", "game movie");
  dir.File("main/video/KOLVintro.RoQ", "kolv movie, longer");
  const Outcome run = Headless(dir, "# prepare the folder\n\nmod\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string game = dir.Root() + "/mohaa.exe";
  EXPECT_THAT(Matching(run.out, "start: "), ElementsAre("start: " + game + " +set developer 0 +set cl_playintro 1"));
  EXPECT_THAT(Matching(run.out, "show A"), ElementsAre("show A3"));
  EXPECT_THAT(Matching(run.out, "hide A"), ElementsAre("hide A3"));
  // The end of input closes the window: no question, the advisory message, nothing restored.
  ASSERT_GE(run.out.size(), 6u);
  EXPECT_THAT(std::vector<std::string>(run.out.end() - 6, run.out.end()),
              ElementsAre("mci: stop TheSong", "mci: close TheSong wait", "destroy MODL", "mci: stop TheSong",
                          "mci: close TheSong wait",
                          "box ok information: Best practice is to use the [exit] option when you terminate the "
                          "launcher!"));
  EXPECT_THAT(dir.List(), ElementsAre("custom.hpa", "video/", "zzz_kolv2_pak1.pk3"));
  EXPECT_THAT(WaitForGameLog(dir, 1), ElementsAre("[+set][developer][0][+set][cl_playintro][1]"));
}

TEST(Headless, ExitAnsweredNoRestoresEveryParkedName) {
  GameDir dir;
  StubGame(dir);
  dir.File("main/custom.pk3");
  dir.File("main/zzz_kolv2_pak1.pk3");
  const Outcome run = Headless(dir, "only-activate\nstandard\nanswer no\nexit\nmod\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(Matching(run.out, "box "),
              ElementsAre(HasSubstr("box yes-no-cancel none: Do you want to leave files and folders as last "
                                    "selected, press [yes], this means that they\\nwill not")));
  EXPECT_EQ(run.out.front(), "load MODL");
  EXPECT_THAT(Matching(run.out, "box ")[0], HasSubstr("terminating.\\n\\nThe current active game is original MOHAA"));
  EXPECT_THAT(Matching(run.out, "show A"), ElementsAre("show AcT", "show A2"));
  EXPECT_THAT(Matching(run.out, "Check1"), ElementsAre("Check1 ticked"));
  EXPECT_THAT(dir.List(), ElementsAre("custom.pk3", "zzz_kolv2_pak1.pk3"));
  EXPECT_TRUE(Matching(run.out, "start: ").empty());
  EXPECT_EQ(run.out.back(), "mci: close TheSong wait");  // the program ended; "mod" was never read
}

TEST(Headless, WithoutTheGameOnlyTheMessage) {
  GameDir dir;
  const Outcome run = Headless(dir, "mod\n", {"-kolvdev"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, ElementsAre("box ok critical: Mohaa.exe not found! Application terminated!"));
}

TEST(Headless, DeveloperModeStartsWithoutAWindowAndArgumentsReachTheGame) {
  GameDir dir;
  StubGame(dir);
  dir.File("main/custom.pk3");
  Outcome run = Headless(dir, "", {" -KolvDev "});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, ElementsAre("load MODL",
                                   "start: " + dir.Root() +
                                       "/mohaa.exe +set developer 1 +set quietharborlamp 1 +set cheats 1 +set "
                                       "ui_console 1",
                                   "mci: stop TheSong", "mci: close TheSong wait", "destroy MODL", "mci: stop TheSong",
                                   "mci: close TheSong wait"));
  EXPECT_THAT(dir.List(), ElementsAre("custom.hpa"));
  WaitForGameLog(dir, 1);

  // Each argument reaches the game as it was given, quoted in the command line where needed.
  run = Headless(dir, "standard\nanswer yes\nexit\n", {"+set", "name", "John Doe", "+say", "\"hi\" \\o/"});
  EXPECT_THAT(Matching(run.out, "start: "),
              ElementsAre("start: " + dir.Root() + "/mohaa.exe +set name \"John Doe\" +say \"\\\"hi\\\" \\o/\""));
  EXPECT_THAT(WaitForGameLog(dir, 2)[1], "[+set][name][John Doe][+say][\"hi\" \\o/]");
}

// A game that cannot be started (no execute bit and no wine on PATH) prints no start line but
// a critical box naming the game and the reason; the script goes on.
TEST(Headless, AStartThatFailsIsABoxAndTheScriptGoesOn) {
  GameDir dir;
  dir.File("mohaa.exe", "#!/bin/sh\ntouch ran\n");
  dir.File("main/custom.pk3");
  dir.Folder("bin");
  Setting noWine;
  const std::string path = dir.Root() + "/bin";
  noWine.path = path.c_str();
  const Outcome run = Headless(dir, "mod\nanswer no\nexit\n", {}, noWine);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(Matching(run.out, "start:").empty());
  EXPECT_THAT(Matching(run.out, "box "),
              ElementsAre("box ok critical: The game could not be started!\\n" + dir.Root() +
                              "/mohaa.exe\\nPermission denied, and wine was not found on PATH",
                          HasSubstr("box yes-no-cancel none: Do you want to leave files")));
  EXPECT_THAT(dir.List(), ElementsAre("custom.pk3"));  // parked by Mod Play, back after the exit
  EXPECT_FALSE(dir.Has("ran"));

  // The developer start says it the same way, then ends as after a start.
  const Outcome developer = Headless(dir, "", {"-kolvdev"}, noWine);
  EXPECT_EQ(developer.status, 0);
  EXPECT_TRUE(Matching(developer.out, "start:").empty());
  EXPECT_THAT(Matching(developer.out, "box "),
              ElementsAre(HasSubstr("box ok critical: The game could not be started!")));
  EXPECT_THAT(Matching(developer.out, "destroy "), ElementsAre("destroy MODL"));
  EXPECT_THAT(dir.List(), ElementsAre("custom.hpa"));
  EXPECT_FALSE(dir.Has("ran"));
}

// The started game reads and writes the null device: it can neither take the script's lines
// nor hold the caller's output open.
TEST(Headless, TheGameHoldsNoneOfTheScriptsStreams) {
  GameDir dir;
  dir.File("mohaa.exe",
           "#!/bin/sh\nfds=$(for fd in 0 1 2; do readlink /proc/$$/fd/$fd; done)\n"
           "echo \"$fds\" > fds.tmp; mv fds.tmp fds.log\n");
  chmod(dir.Path("mohaa.exe").c_str(), 0755);
  const Outcome run = Headless(dir, "mod\nanswer no\nexit\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(Matching(run.out, "box yes-no-cancel"), ElementsAre(HasSubstr("Do you want to leave files")));
  dir.WaitForLines("fds.log", 3);
  EXPECT_THAT(ReadLines(dir.Root() + "/fds.log"), ElementsAre("/dev/null", "/dev/null", "/dev/null"));
}

// Output that cannot be written does not stop the script, but the end says so on standard error
// with status 1. A closed standard stream is never taken over by a file of the game folder.
TEST(Headless, OutputThatCannotBeWrittenEndsWithStatusOne) {
  struct Case {
    const char* name;
    Output output;
  };
  for (const Case& c : {Case{"/dev/full", Output::Full}, Case{"closed", Output::Closed},
                        Case{"pipe without reader", Output::BrokenPipe}}) {
    SCOPED_TRACE(c.name);
    GameDir dir;
    StubGame(dir);
    dir.File("main/custom.pk3");
    dir.File("main/video/intro.RoQ", "game movie");
    dir.File("main/video/KOLVintro.RoQ", "kolv movie, longer");
    Setting setting;
    setting.output = c.output;
    const Outcome run = Headless(dir, "mod\nexit\nanswer no\nexit\n", {}, setting);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kolv2-headless: standard output could not be written\n");
    EXPECT_THAT(dir.List(), ElementsAre("custom.pk3", "video/"));  // switched, then restored by the exit
    EXPECT_EQ(dir.Read("main/video/intro.RoQ"), "game movie");
    EXPECT_EQ(dir.Read("main/video/ORGintro.RoQ"), "game movie");
    EXPECT_EQ(WaitForGameLog(dir, 1).size(), 1u);
    // The usage and the version are output too.
    for (const char* option : {"--help", "-h", "--version"}) {
      SCOPED_TRACE(option);
      const Outcome answer = Headless(dir, "", {option}, setting);
      EXPECT_EQ(answer.status, 1);
      EXPECT_EQ(answer.err, "kolv2-headless: standard output could not be written\n");
    }
  }
}

TEST(Headless, AClosedInputIsAnEmptyScript) {
  GameDir dir;
  StubGame(dir);
  dir.File("main/video/intro.RoQ", "game movie");
  Setting setting;
  setting.inputClosed = true;
  const Outcome run = Headless(dir, "mod\n", {}, setting);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_THAT(Matching(run.out, "destroy "), ElementsAre("destroy MODL"));
  EXPECT_TRUE(Matching(run.out, "start:").empty());
  EXPECT_EQ(dir.Read("main/video/ORGintro.RoQ"), "game movie");
}

// Control characters in arguments and names never split a line: CR LF is written as \n (as in
// box texts), every other control character as \x and two hex digits.
TEST(Headless, EveryLineStaysOneLine) {
  GameDir dir;
  StubGame(dir);
  const Outcome run = Headless(dir, "standard\nmo\x1b[1md\rx\n", {"+say", "one\ntwo", "tab\there\r\n\x7f"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(Matching(run.out, "start: "),
              ElementsAre("start: " + dir.Root() + "/mohaa.exe +say one\\x0atwo \"tab\\x09here\\n\\x7f\""));
  EXPECT_EQ(run.err, "line 2: unknown input: mo\\x1b[1md\\x0dx\n");
  EXPECT_THAT(WaitForGameLog(dir, 3), ElementsAre("[+say][one", "two][tab\there\r", "\x7f]"));
}

TEST(Headless, UnknownLinesAreReportedAndSkipped) {
  GameDir dir;
  StubGame(dir);
  const Outcome run = Headless(dir, "hello\nmove 1\nanswer maybe\ninfo\ninfo-click\ninfo-move 470 585\ninfo-click\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "line 1: unknown input: hello\nline 2: unknown input: move 1\nline 3: unknown answer: answer maybe\n");
  EXPECT_THAT(Matching(run.out, "text "), ElementsAre(VersionLine()));
  EXPECT_THAT(Matching(run.out, "hide INFO"), ElementsAre("hide INFO"));  // only its Exit hides it
  EXPECT_THAT(Matching(run.out, "destroy "), ElementsAre("destroy INFO", "destroy MODL"));
}

// Numbers that fit an int but not as twips move the pointer far away; numbers that do not fit
// an int are reported like any unknown line. Either way the script goes on to its end.
TEST(Headless, NoCoordinateStopsTheScript) {
  GameDir dir;
  StubGame(dir);
  dir.File("main/custom.pk3");
  const Outcome run = Headless(dir,
                               "move 143165577 20\n"
                               "move 2147483647 -2147483648\n"
                               "move 286331162 286331162\n"
                               "click\n"
                               "move 2147483648 1\n"
                               "move 1 -2147483649\n"
                               "move 99999999999999999999 1\n"
                               "info\n"
                               "info-move 286331346 286331698\n"
                               "info-click\n"
                               "info-move -2147483648 2147483647\n"
                               "info-move 0 4294967296\n"
                               "only-activate\nmod\nanswer no\nexit\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "line 5: unknown input: move 2147483648 1\n"
            "line 6: unknown input: move 1 -2147483649\n"
            "line 7: unknown input: move 99999999999999999999 1\n"
            "line 12: unknown input: info-move 0 4294967296\n");
  EXPECT_TRUE(Matching(run.out, "open: ").empty());
  EXPECT_THAT(Matching(run.out, "show A"), ElementsAre("show AcT", "show A1"));
  EXPECT_THAT(Matching(run.out, "destroy "), ElementsAre("destroy INFO", "destroy MODL"));
  EXPECT_THAT(dir.List(), ElementsAre("custom.pk3"));  // switched, then put back by the exit
}

}  // namespace
}  // namespace kolv2::test
