// kolv2-headless as an admin scripts it: a game folder, a script on standard input, the lines
// it prints, and a stub game that records how it was started.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "app/Version.h"
#include "ui/headless/HeadlessToolkit.h"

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
  EXPECT_EQ(run.status, 3);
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
  EXPECT_EQ(run.status, 5);  // a step failed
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
  EXPECT_EQ(developer.status, 5);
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
  EXPECT_EQ(run.status, 6);  // an unknown line
  EXPECT_THAT(Matching(run.out, "start: "),
              ElementsAre("start: " + dir.Root() + "/mohaa.exe +say one\\x0atwo \"tab\\x09here\\n\\x7f\""));
  EXPECT_EQ(run.err, "line 2: unknown input: mo\\x1b[1md\\x0dx\n");
  EXPECT_THAT(WaitForGameLog(dir, 3), ElementsAre("[+say][one", "two][tab\there\r", "\x7f]"));
}

TEST(Headless, UnknownLinesAreReportedAndSkipped) {
  GameDir dir;
  StubGame(dir);
  const Outcome run = Headless(dir, "hello\nmove 1\nanswer maybe\ninfo\ninfo-click\ninfo-move 470 585\ninfo-click\n");
  EXPECT_EQ(run.status, 6);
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
  EXPECT_EQ(run.status, 6);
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

// The exit status tells a script what happened, the output lines staying as they are: a
// failure message (wherever it is shown) or a failed start is a failed step, an unknown line
// is bad input, and a failed step outweighs bad input.
TEST(Headless, TheExitStatusSaysWhatHappened) {
  const std::string clash =
      "box ok none: Please check for other programs using Mohaa files/folders and terminate them before "
      "launch!\\nmain/user_map.pk3 could not be renamed to user_map.hpa: main/user_map.HPA already exists. The "
      "archive user_map is there twice, active (.pk3) and parked (.hpa): keep the one you want, delete the other or "
      "move it out of the folder, then try again";
  const struct {
    const char* name;
    bool clash;
    const char* script;
    int status;
    bool clashBox;
  } cases[] = {
      {"all went well", false, "only-activate\nmod\nanswer yes\nexit\n", 0, false},
      {"Mod Play stopped at a clash", true, "mod\nanswer yes\nexit\n", 5, true},
      {"the clash and an unknown line", true, "mod\nhello\nanswer yes\nexit\n", 5, true},
      {"an unknown line only", false, "only-activate\nmod now\nmod\nanswer yes\nexit\n", 6, false},
      {"the restore on exit met the clash", true, "answer no\nexit\n", 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir dir;
    StubGame(dir);
    dir.File("main/zzz_kolv2_pak1.hpa");
    dir.File("main/user_map.pk3", "new download");
    if (c.clash) dir.File("main/user_map.HPA", "parked before");
    const Outcome run = Headless(dir, c.script);
    EXPECT_EQ(run.status, c.status);
    if (c.clashBox) {
      const std::vector<std::string> boxes = Matching(run.out, "box ok");
      ASSERT_EQ(boxes.size(), 1u);
      if (c.script[0] == 'm') {
        EXPECT_EQ(boxes[0], clash);
      } else {  // the restore brings parked archives back: the other name is in the way
        EXPECT_THAT(boxes[0], HasSubstr("!\\nmain/user_map.HPA could not be renamed to user_map.pk3: "
                                        "main/user_map.pk3 already exists. The archive user_map is there twice"));
      }
      EXPECT_EQ(dir.Read("main/user_map.pk3"), "new download");
      EXPECT_EQ(dir.Read("main/user_map.HPA"), "parked before");
    }
    EXPECT_TRUE(Matching(run.out, "start:").empty());
  }
}

// An input that takes no words does nothing when words follow it, nor does an answer with more
// than one word; each such line is reported with its number.
TEST(Headless, ExtraWordsMakeALineUnknown) {
  const struct {
    const char* line;
    const char* kind;
  } cases[] = {
      {"mod now", "unknown input"},      {"standard\tplease", "unknown input"}, {"only-activate 1", "unknown input"},
      {"exit now", "unknown input"},     {"info x", "unknown input"},           {"close it", "unknown input"},
      {"click 1", "unknown input"},      {"space bar", "unknown input"},        {"info-click x", "unknown input"},
      {"info-close x", "unknown input"}, {"answer yes no", "unknown answer"},   {"answer no  please", "unknown answer"},
      {"answer", "unknown input"},       {"move 3 4 5", "unknown input"},       {"info-move 1 2 x", "unknown input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    GameDir dir;
    StubGame(dir);
    dir.File("main/custom.pk3");
    // Ticked first, so that a Mod Play that ran would park the archive without starting; an
    // answer that counted would restore it at the exit.
    const Outcome run = Headless(dir, std::string("only-activate\nmod\n") + c.line + "\nexit\n");
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(run.err, "line 3: " + std::string(c.kind) + ": " + ui::OneLine(c.line) + "\n");
    EXPECT_THAT(Matching(run.out, "Check1"), ElementsAre("Check1 ticked"));
    EXPECT_THAT(Matching(run.out, "show A"), ElementsAre("show AcT", "show A1"));
    EXPECT_TRUE(Matching(run.out, "show INFO").empty());
    EXPECT_THAT(dir.List(), ElementsAre("custom.hpa"));  // the exit was cancelled: nothing restored
  }
}

// Every entry below a folder with its bytes, sorted: what "nothing changed" compares.
std::vector<std::string> Snapshot(const GameDir& dir) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Root())) {
    const std::string relative = std::filesystem::relative(entry.path(), dir.Root()).generic_string();
    entries.push_back(entry.is_directory() ? relative + "/" : relative + "=" + dir.Read(relative));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// --status reads the folder and answers which game it is prepared for; it touches nothing, not
// even the intro copies or a probe file, reads no script and starts nothing.
TEST(HeadlessStatus, SaysWhichGameTheFolderIsPreparedFor) {
  const struct {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::string text;
    std::string json;
  } cases[] = {
      {"as the game installs it",
       {"Pak0.pk3", "PAK1.PK3"},
       {},
       "prepared for: plain\n",
       R"({"prepared_for":"plain","out_of_place":[]})"
       "\n"},
      {"after Standard Play",
       {"custom.pk3", "zzz_kolv2_pak1.hpa", "zzz_KOLV2_map-material.hpa"},
       {"maps", "global"},
       "prepared for: plain\n",
       R"({"prepared_for":"plain","out_of_place":[]})"
       "\n"},
      {"after Mod Play",
       {"Pak0.pk3", "custom.hpa", "zzz_kolv2_pak1.pk3", "zzz_KOLV2_map-material.pk3"},
       {"Xmaps", "xglobal"},
       "prepared for: modification\n",
       R"({"prepared_for":"modification","out_of_place":[]})"
       "\n"},
      {"half-way",
       {"Pak0.pk3", "User_Map.pk3", "zzz_kolv2_pak1.pk3", "zzz_KOLV2_map-material.hpa", "old.hpa"},
       {"Xmaps", "models"},
       "prepared for: mixed\n"
       "out of place for modification: User_Map.pk3\n"
       "out of place for modification: models\n"
       "out of place for modification: zzz_KOLV2_map-material.hpa\n"
       "out of place for plain: Xmaps\n"
       "out of place for plain: old.hpa\n"
       "out of place for plain: zzz_kolv2_pak1.pk3\n",
       R"({"prepared_for":"mixed","out_of_place":[{"name":"User_Map.pk3","for":"modification"},)"
       R"({"name":"models","for":"modification"},{"name":"zzz_KOLV2_map-material.hpa","for":"modification"},)"
       R"({"name":"Xmaps","for":"plain"},{"name":"old.hpa","for":"plain"},)"
       R"({"name":"zzz_kolv2_pak1.pk3","for":"plain"}]})"
       "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir dir;
    StubGame(dir);
    for (const std::string& file : c.files) dir.File("main/" + file);
    for (const std::string& folder : c.folders) dir.Folder("main/" + folder);
    dir.File("main/video/intro.RoQ", "game movie");
    const std::vector<std::string> before = Snapshot(dir);
    for (const bool json : {false, true}) {
      const Outcome run =
          Headless(dir, "mod\nanswer yes\nexit\n",
                   json ? std::vector<std::string>{"--status", "--format=json"} : std::vector<std::string>{"--status"});
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      std::string out;
      for (const std::string& line : run.out) out += line + "\n";
      EXPECT_EQ(out, json ? c.json : c.text);
    }
    EXPECT_EQ(Snapshot(dir), before);
    EXPECT_FALSE(dir.Has("game.log"));
  }
}

TEST(HeadlessStatus, WithoutTheGameOrAReadableFolderItSaysSo) {
  GameDir empty;
  Outcome run = Headless(empty, "", {"--status"});
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(run.err, "kolv2-headless: Mohaa.exe not found! Application terminated!\n");

  // A main folder that cannot be listed, for a user whom permission bits bind.
  GameDir dir;
  StubGame(dir);
  dir.File("main/custom.pk3");
  const std::string out = dir.Root() + ".out";
  const pid_t child = fork();
  if (child == 0) {
    // Its owner may search the folder but not list it; as root the test runs as nobody, to
    // whom the folder's owner's bits do not apply at all.
    const uid_t nobody = 65534;
    if (chmod(dir.Path("main").c_str(), 0300) != 0) _exit(101);
    if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(100);
    if (chdir(dir.Root().c_str()) != 0 || !freopen(out.c_str(), "w", stderr)) _exit(102);
    execl(KOLV2_HEADLESS, KOLV2_HEADLESS, "--status", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) >= 100) GTEST_SKIP() << "could not run as a user whom permission bits bind";
  EXPECT_EQ(WEXITSTATUS(status), 7);
  std::ifstream err(out);
  std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_EQ(message, "kolv2-headless: the folder main could not be read: permission denied\n");
  std::remove(out.c_str());
  chmod(dir.Path("main").c_str(), 0755);
}

// A game folder with something for every kind of step: archives to park and bring back, asset
// folders, the theme and the intro movies.
void FullFolder(const GameDir& dir) {
  dir.File("mohaa.exe", "#!/bin/sh\n");
  chmod(dir.Path("mohaa.exe").c_str(), 0755);
  for (const char* name : {"Pak0.pk3", "Custom Map.PK3", "other.pk3", "parked.hpa", "zzz_kolv2_pak1.hpa",
                           "zzz_KOLV2_map-material.pk3", "zzz_kolv2_map_extra.pk3"})
    dir.File(std::string("main/") + name, name);
  dir.Folder("main/maps");
  dir.File("main/maps/m1.bsp", "map");
  dir.Folder("main/Xglobal");
  dir.File("main/sound/music/mus_MainTheme.mp3", "game theme");
  dir.File("main/sound/music/mus_MainThemeORIGINAL1.mp3", "game theme");
  dir.File("main/sound/music/SS_KOLV_Main.mp3", "kolv theme, longer");
  dir.File("main/video/intro.RoQ", "game movie");
  dir.File("main/video/intro.mp3", "game sound");
  dir.File("main/video/KOLVintro.RoQ", "kolv movie, longer");
  dir.File("main/video/KOLVintro.mp3", "kolv sound, longer");
  dir.File("main/video/2015intro.RoQ", "logo 2015");
  dir.File("main/video/EAlogo.RoQ", "logo ea");
}

// Carries out a dry run's plan on a folder by hand.
void Replay(const GameDir& dir, const std::vector<std::string>& plan) {
  namespace fs = std::filesystem;
  for (const std::string& line : plan) {
    SCOPED_TRACE(line);
    const std::string arrow = " -> ";
    if (line.rfind("would delete ", 0) == 0) {
      EXPECT_TRUE(fs::remove(dir.Path(line.substr(13))));
      continue;
    }
    const bool rename = line.rfind("would rename ", 0) == 0;
    const size_t start = rename ? 13 : 11;
    const size_t cut = line.find(arrow);
    ASSERT_NE(cut, std::string::npos);
    const fs::path from = dir.Path(line.substr(start, cut - start));
    const fs::path to = dir.Path(line.substr(cut + arrow.size()));
    ASSERT_FALSE(fs::exists(to));
    if (rename)
      fs::rename(from, to);
    else
      fs::copy_file(from, to);
  }
}

// --dry-run changes nothing and starts nothing, and its plan is the real run's: carried out by
// hand on a copy of the folder it gives what the real run gives. Later steps plan on the folder
// as the earlier planned steps would leave it.
TEST(HeadlessDryRun, ThePlanIsWhatTheRealRunDoes) {
  const struct {
    const char* script;
    std::vector<std::string> arguments;
    bool clash = false;  // an archive there twice: the failure messages are the real run's too
  } cases[] = {
      {"mod\nanswer yes\nexit\n", {}},
      {"only-activate\nmod\nstandard\nmod\nanswer no\nexit\n", {}},
      {"mod\nstandard\nanswer yes\nexit\n", {}},
      {"standard\nanswer no\nexit\n", {"+set", "fs_game", "main"}},
      {"", {"-kolvdev"}},
      {"only-activate\nstandard\nmod\nanswer no\nexit\n", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    GameDir dryDir;
    GameDir replayDir;
    GameDir realDir;
    for (const GameDir* dir : {&dryDir, &replayDir, &realDir}) {
      FullFolder(*dir);
      if (c.clash) dir->File("main/OTHER.hpa", "parked before");
    }
    const std::vector<std::string> before = Snapshot(dryDir);

    std::vector<std::string> arguments = {"--dry-run"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Outcome dry = Headless(dryDir, c.script, arguments);
    const Outcome real = Headless(realDir, c.script, c.arguments);
    EXPECT_EQ(dry.status, real.status);
    EXPECT_EQ(real.status, c.clash ? 5 : 0);
    EXPECT_EQ(dry.err, real.err);
    EXPECT_EQ(Snapshot(dryDir), before) << "the dry run changed the folder";

    // The plan, and the other lines, which are the real run's with "would start:" for "start:".
    std::vector<std::string> plan;
    std::vector<std::string> shown;
    for (const std::string& line : dry.out) {
      if (line.rfind("would start: ", 0) == 0)
        shown.push_back(line.substr(6));
      else if (line.rfind("would ", 0) == 0)
        plan.push_back(line);
      else
        shown.push_back(line);
    }
    EXPECT_FALSE(plan.empty());
    std::vector<std::string> realShown = real.out;
    for (std::string& line : shown) {
      const std::string from = dryDir.Root();
      const size_t at = line.find(from);
      if (at != std::string::npos) line.replace(at, from.size(), realDir.Root());
    }
    EXPECT_EQ(shown, realShown);

    Replay(replayDir, plan);
    std::vector<std::string> replayed = Snapshot(replayDir);
    std::vector<std::string> done = Snapshot(realDir);
    EXPECT_EQ(replayed, done);
  }
}

}  // namespace
}  // namespace kolv2::test
