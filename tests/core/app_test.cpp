// Start-up, the developer switch and the exit paths, on real game folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <utility>

#include "TestSupport.h"

namespace kolv2::test {
namespace {

using ::testing::ElementsAre;

// Outside the launcher its run's state is read-only, and what the sequences count is only read.
static_assert(std::is_same_v<decltype(std::declval<Launcher&>().Module()), const Kolv2Module&>);
static_assert(std::is_same_v<decltype(std::declval<GameFolder&>().FailureBoxes()), int>);

// Members are built in declaration order, so the folder exists before `real` opens it, `files`
// wraps `real`, and `launcher` comes last, taking references to `files`, `process` and `windows`;
// moving `launcher` higher would hand it unbuilt members.
struct App {
  GameDir dir;
  std::unique_ptr<FileSystem> real = MakeGameFileSystem(dir.Root());
  // The launcher works through this wrapper, not through `real`, so a test can make chosen steps
  // fail (as with `failSources` further down), while `dir` and `real` still show the folder as it
  // truly is.
  FaultyFileSystem files{*real};
  // Each window call is recorded here as one text event, and `answers` supplies the replies to
  // message boxes in order.
  RecordingWindows windows;
  RecordingStarter process;
  Launcher launcher{files, process, windows};
};

// Both the plain and the developer command line meet the same check. Without mohaa.exe the intro
// and the foreign archive stay as they were, so the check comes before any file step.
TEST(Main, WithoutTheGameOnlyTheCriticalMessageIsShown) {
  for (const char* commandLine : {"", "-kolvdev"}) {
    SCOPED_TRACE(std::string("command line \"") + commandLine + "\"");
    App app;
    app.dir.File("main/video/intro.RoQ", "movie");
    app.dir.File("main/custom.pk3");
    app.launcher.Main(app.dir.Root(), commandLine);
    // ElementsAre needs exactly this one event, so no window is loaded or shown.
    EXPECT_THAT(app.windows.events, ElementsAre("box ok critical: Mohaa.exe not found! Application terminated!"));
    EXPECT_THAT(app.dir.List("main/video"), ElementsAre("intro.RoQ"));
    EXPECT_TRUE(app.dir.Has("main/custom.pk3"));
    EXPECT_TRUE(app.process.starts.empty());
  }
}

TEST(Main, ReadsItsCommandLine) {
  struct Case {
    const char* commandLine;
    const char* arguments;
    bool given;
    bool developer;
  };
  // Worked cases: a line of spaces counts as not given. "  -KOLVDEV  " is trimmed and matched in
  // any letter case, so it turns on developer mode. "-kolvdev x" has extra text, so it is not the
  // switch and goes to the game unchanged. Quoted arguments keep their quotes once trimmed.
  const Case cases[] = {
      {"", "", false, false},
      {"   ", "", false, false},
      {"  -KOLVDEV  ", "-KOLVDEV", true, true},
      {"-kolvdev x", "-kolvdev x", true, false},
      {" +set name \"A B\" ", "+set name \"A B\"", true, false},
  };
  for (const Case& c : cases) {
    App app;
    app.dir.File("mohaa.exe");
    app.launcher.Main(app.dir.Root(), c.commandLine);
    const Kolv2Module& module = app.launcher.Module();
    SCOPED_TRACE(c.commandLine);
    EXPECT_EQ(module.CommandLineGiven, c.given);
    EXPECT_EQ(module.DeveloperMode, c.developer);
    // A developer start runs the game without showing the window, so the game's arguments and the
    // load/show events are checked only for the other cases.
    if (!c.developer) {
      EXPECT_EQ(module.GameArguments, c.arguments);
      EXPECT_THAT(app.windows.events, ElementsAre("load", "show"));
    }
    EXPECT_EQ(module.GameRoot, app.dir.Root());
    EXPECT_EQ(module.ActiveGameStatus, kStatusAtStart);
  }
}

TEST(Main, KeepsTheFirstCopiesOfTheIntro) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> files;  // below main/video
    std::vector<const char*> expected;                       // the video folder afterwards
    const char* orgMovie;                                    // ORGintro.RoQ's bytes, "" when missing
  };
  // Files with the same length count as the same: "kolv movie" and "KOLV MOVIE" are both 10 bytes,
  // so the intro is taken for the mod's and no ORG copy is made. "game sound" (10) against "kolv
  // sound, longer" (18) differs, so ORGintro.mp3 is kept. In the second case the lower-case
  // orgintro.roq already counts as the copy.
  const Case cases[] = {
      {{{"intro.RoQ", "movie"}, {"intro.mp3", "sound"}},
       {"ORGintro.RoQ", "ORGintro.mp3", "intro.RoQ", "intro.mp3"},
       "movie"},
      {{{"intro.roq", "mod movie"}, {"orgintro.roq", "old movie"}}, {"intro.roq", "orgintro.roq"}, ""},
      {{{"intro.mp3", "sound"}}, {"ORGintro.mp3", "intro.mp3"}, ""},
      {{}, {}, ""},
      // The modification's intro in place (the length of its own files) is never kept as the
      // game's; a different sound beside it is.
      {{{"intro.RoQ", "kolv movie"},
        {"KOLVintro.RoQ", "kolv movie"},
        {"intro.mp3", "kolv sound"},
        {"KOLVintro.mp3", "kolv sound"}},
       {"KOLVintro.RoQ", "KOLVintro.mp3", "intro.RoQ", "intro.mp3"},
       ""},
      {{{"intro.RoQ", "kolv movie"},
        {"KOLVintro.RoQ", "KOLV MOVIE"},
        {"intro.mp3", "game sound"},
        {"KOLVintro.mp3", "kolv sound, longer"}},
       {"KOLVintro.RoQ", "KOLVintro.mp3", "ORGintro.mp3", "intro.RoQ", "intro.mp3"},
       ""},
      {{{"intro.RoQ", "game movie"}, {"KOLVintro.RoQ", "kolv movie, longer"}},
       {"KOLVintro.RoQ", "ORGintro.RoQ", "intro.RoQ"},
       "game movie"},
  };
  for (const Case& c : cases) {
    App app;
    app.dir.File("mohaa.exe");
    // The folder is made even when it gets no files, so the empty case still has a video folder to
    // list.
    app.dir.Folder("main/video");
    for (const auto& [name, bytes] : c.files) app.dir.File(std::string("main/video/") + name, bytes);
    app.launcher.Main(app.dir.Root(), "");
    // The first file's bytes label the case in failure output; "empty" labels the case with no
    // files.
    SCOPED_TRACE(c.files.empty() ? "empty" : c.files[0].second);
    EXPECT_EQ(app.dir.List("main/video"), std::vector<std::string>(c.expected.begin(), c.expected.end()));
    if (*c.orgMovie != '\0') {
      EXPECT_EQ(app.dir.Read("main/video/ORGintro.RoQ"), c.orgMovie);
    }
  }
  // An existing copy stays as it is, however the intro changed since.
  App app;
  app.dir.File("mohaa.exe");
  app.dir.File("main/video/intro.RoQ", "mod movie");
  app.dir.File("main/video/ORGintro.RoQ", "game movie");
  app.launcher.Main(app.dir.Root(), "");
  EXPECT_EQ(app.dir.Read("main/video/ORGintro.RoQ"), "game movie");
}

// Developer mode swaps the folder over to the mod. The foreign .pk3 is parked as .hpa, the mod's
// parked archive returns to .pk3, and Xmaps becomes maps. The mod theme takes the main theme's
// name. The intro keeps the game's movie, with an ORG copy made. The game then starts with the
// four developer settings.
TEST(Developer, SwitchesToTheModWithActiveFoldersAndStartsWithoutAWindow) {
  App app;
  app.dir.File("mohaa.exe");
  app.dir.File("main/custom.pk3");
  app.dir.File("main/zzz_kolv2_pak1.hpa");
  app.dir.Folder("main/Xmaps");
  app.dir.Folder("main/global");
  app.dir.File("main/sound/music/mus_MainThemeORIGINAL1.mp3", "game theme");
  app.dir.File("main/sound/music/SS_KOLV_Main.mp3", "kolv theme");
  app.dir.File("main/video/intro.RoQ", "game movie");
  app.dir.File("main/video/KOLVintro.RoQ", "kolv movie, longer");
  app.launcher.Main(app.dir.Root(), "-KolvDev");
  // The main folder afterwards: the already active global folder is left in place, and folders are
  // listed with a trailing separator mark.
  EXPECT_THAT(app.dir.List(), ElementsAre("custom.hpa", "global/", "maps/", "sound/", "video/", "zzz_kolv2_pak1.pk3"));
  EXPECT_EQ(app.dir.Read("main/sound/music/mus_MainTheme.mp3"), "kolv theme");
  EXPECT_EQ(app.dir.Read("main/video/intro.RoQ"), "game movie");
  EXPECT_TRUE(app.dir.Has("main/video/ORGintro.RoQ"));
  ASSERT_EQ(app.process.starts.size(), 1u);
  EXPECT_EQ(
      app.process.starts[0].commandLine,
      app.real->FullPath({"mohaa.exe"}) + " +set developer 1 +set quietharborlamp 1 +set cheats 1 +set ui_console 1");
  // The window is loaded and then hidden and unloaded without ever being shown.
  EXPECT_THAT(app.windows.events, ElementsAre("load", "hide", "unload"));
  EXPECT_EQ(app.launcher.Module().ActiveGameStatus, kStatusAtStart);
}

TEST(Developer, ALockedArchiveStopsTheSwitchWithOneMessageAndNoStart) {
  App app;
  app.dir.File("mohaa.exe");
  app.dir.File("main/locked.pk3");
  app.dir.File("main/zzz_kolv2_pak1.hpa");
  // Renaming locked.pk3 fails in the wrapper, as if another program held it.
  app.files.failSources = {"locked.pk3"};
  app.launcher.Main(app.dir.Root(), "-kolvdev");
  // Exactly one box appears: the rename failure message, then the path under the game folder with
  // the platform's separator, then the reason. After it the window is still hidden and unloaded.
  EXPECT_THAT(
      app.windows.events,
      ElementsAre("load",
                  "box ok none: " + std::string(kRenameFailureMessage) + "\r\nmain" + std::string(1, PathSeparator()) +
                      "locked.pk3 could not be renamed to locked.hpa: another program is using it",
                  "hide", "unload"));
  EXPECT_TRUE(app.process.starts.empty());
  // The mod's parked archive was never renamed, so the switch stopped at the failure.
  EXPECT_TRUE(app.dir.Has("main/zzz_kolv2_pak1.hpa"));
}

// A start that does not happen is said in a critical box naming the game and the reason, from
// every place that starts the game; the launcher then goes on as after a start.
TEST(GameStart, AStartThatFailsIsSaidAndTheLauncherGoesOn) {
  // `start` is null for the developer case, because that start happens inside Main itself.
  struct Case {
    const char* name;
    const char* commandLine;
    std::function<void(Launcher&)> start;    // after start-up, for a start from the window
    std::vector<std::string> before, after;  // the events around the box
  };
  const Case cases[] = {
      {"mod play", "", [](Launcher& l) { l.Folder().ActivateMod(); }, {"launch mod"}, {}},
      {"standard play", "+map dm1", [](Launcher& l) { l.Folder().ActivateStandard(); }, {"launch standard"}, {}},
      {"developer start", "-kolvdev", nullptr, {"load"}, {"hide", "unload"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.dir.File("mohaa.exe");
    // A non-empty failure makes every start report that reason; the box shows it after the game's
    // full path.
    app.process.failure = "Permission denied, and wine was not found on PATH";
    app.launcher.Main(app.dir.Root(), c.commandLine);
    if (c.start) {
      // The start-up events are dropped, so only those from the click are compared.
      app.windows.events.clear();
      c.start(app.launcher);
    }
    std::vector<std::string> expected = c.before;
    expected.push_back("box ok critical: The game could not be started!\r\n" + app.real->FullPath({"mohaa.exe"}) +
                       "\r\nPermission denied, and wine was not found on PATH");
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(app.windows.events, expected);
    // The failed attempt is still recorded as one start.
    EXPECT_EQ(app.process.starts.size(), 1u);
    // A developer start leaves no window to click again.
    if (!c.start) continue;

    // The window takes the next click as before.
    app.process.failure.clear();
    app.windows.events.clear();
    c.start(app.launcher);
    EXPECT_EQ(app.windows.events, c.before);
    EXPECT_EQ(app.process.starts.size(), 2u);
  }
}

// The three exit handlers, in the order the windows raise them.
TEST(ExitPaths, EachStopsTheMusicFirstAndOnlyExitAsks) {
  App app;
  app.dir.File("mohaa.exe");
  app.launcher.Main(app.dir.Root(), "");
  app.windows.events.clear();
  // Replies are used in order, one per yes/no/cancel box: Cancel for the first Exit click and Yes
  // for the second.
  app.windows.answers = {BoxAnswer::Cancel, BoxAnswer::Yes};

  // Cancel stops after the prompt, so no "closing" event follows.
  app.launcher.ExitClicked();  // Cancel
  EXPECT_THAT(app.windows.events, ElementsAre("music off", "box ync none: " + ExitPrompt(kStatusAtStart)));
  app.windows.events.clear();

  // Yes: the closing phase destroys the main window, whose unload runs the nested call.
  app.launcher.ExitHotspotVisited();
  app.launcher.ExitClicked();
  // Visiting the exit hotspot does not skip the prompt for the Exit button; only the Yes answer
  // leads on to closing.
  EXPECT_THAT(app.windows.events, ElementsAre("music off", "box ync none: " + ExitPrompt(kStatusAtStart), "closing"));
  app.windows.events.clear();
  app.launcher.MainWindowUnloading();
  app.launcher.ProgramTerminating();
  // Neither unload nor termination asks anything: each one stops the music and closes, with no
  // box.
  EXPECT_THAT(app.windows.events, ElementsAre("music off", "closing", "music off", "closing"));
}

TEST(ExitPaths, TheAdvisoryMessageAfterClosingTheWindowOtherwise) {
  struct Case {
    bool visitedExit;
    const char* commandLine;
    bool advised;
  };
  // Only the first case gets the advice: closing without having visited the exit, and not in
  // developer mode.
  for (const Case c : {Case{false, "", true}, Case{true, "", false}, Case{false, "-kolvdev", false}}) {
    SCOPED_TRACE(std::string(c.visitedExit ? "Exit visited" : "Exit not visited") + ", command line \"" +
                 c.commandLine + "\"");
    App app;
    app.dir.File("mohaa.exe");
    app.dir.File("main/custom.hpa");
    app.launcher.Main(app.dir.Root(), c.commandLine);
    if (c.visitedExit) app.launcher.ExitHotspotVisited();
    app.windows.events.clear();
    app.launcher.MainWindowUnloading();
    app.launcher.ProgramTerminating();
    // Closing the window never asks the yes/no/cancel question.
    EXPECT_EQ(app.windows.Count("box ync"), 0);
    EXPECT_EQ(app.windows.Count("box ok information: " + std::string(kAdvisoryExitMessage)), c.advised ? 1 : 0);
    EXPECT_TRUE(app.dir.Has("main/custom.hpa"));  // closing never restores
    // The unload marks the run as closing, whichever case it was.
    EXPECT_TRUE(app.launcher.Module().WindowClosing);
  }
}

// The platform's answers at start-up, as a test decides them, and the requests made of it.
class FakeStartupChecks : public StartupChecks {
 public:
  FolderRights rights;
  // By default the fake says no elevation request may be made, so a test must allow it to see a
  // restart.
  bool mayAsk = false;
  bool elevated = false;
  bool restartStarts = true;  // the player accepts the request
  // Each folder passed to CheckFolder is recorded, so tests can count the checks and see which
  // folder was checked.
  std::vector<std::string> checked;
  std::vector<std::pair<std::string, std::string>> restarts;  // game folder, command line

  // The same rights are returned whatever folder is asked about.
  FolderRights CheckFolder(const std::string& folder) override {
    checked.push_back(folder);
    return rights;
  }
  bool MayAskElevation() override { return mayAsk; }
  bool Elevated() override { return elevated; }
  bool RestartElevated(const std::string& gameRoot, const std::string& commandLine) override {
    restarts.emplace_back(gameRoot, commandLine);
    return restartStarts;
  }
};

// A game folder with something for every step that start-up or the developer switch could
// change: a foreign archive, a parked archive of the mod, a parked asset folder, the intro.
void FillGameFolder(const GameDir& dir) {
  dir.File("mohaa.exe");
  dir.File("main/custom.pk3");
  dir.File("main/zzz_kolv2_pak1.hpa");
  dir.Folder("main/Xmaps");
  // Both themes are present, so any switch would create mus_MainTheme.mp3; its absence afterwards
  // shows that nothing ran.
  dir.File("main/sound/music/mus_MainThemeORIGINAL1.mp3", "game theme");
  dir.File("main/sound/music/SS_KOLV_Main.mp3", "kolv theme");
  dir.File("main/video/intro.RoQ", "game movie");
  dir.File("main/video/intro.mp3", "game sound");
}

TEST(Rights, AFolderThatMayNotChangeGetsOneElevationRequestOrOneMessageAndNothingChanges) {
  constexpr const char* kMessage = "The launcher may not change files in the folder \"X\".";
  struct Case {
    const char* name;
    const char* commandLine;
    bool mayAsk;
    bool elevated;
    bool restartStarts;
    bool asked;  // one elevation request was made
    bool box;    // the message was shown
  };
  // A request is made only when asking is allowed and the launcher is not already elevated. The
  // message appears when no request is made or the player declines it. Accepting the request ends
  // this run quietly.
  const Case cases[] = {
      {"window build, the player accepts", "", true, false, true, true, false},
      {"window build, developer start accepted", "  -KolvDev ", true, false, true, true, false},
      {"window build, with the game's arguments", "+set name \"John Doe\"", true, false, true, true, false},
      {"window build, the player declines", "", true, false, false, true, true},
      {"already elevated: asking cannot help", "", true, true, true, false, true},
      {"started by the request, or the scripted front end", "-kolvdev", false, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    FillGameFolder(app.dir);
    const std::vector<std::string> mainBefore = app.dir.List();
    FakeStartupChecks checks;
    checks.rights = {false, kMessage};
    checks.mayAsk = c.mayAsk;
    checks.elevated = c.elevated;
    checks.restartStarts = c.restartStarts;
    app.launcher.UseStartupChecks(checks);

    app.launcher.Main(app.dir.Root(), c.commandLine);

    // Start-up checks the main folder, by its full path, exactly once.
    EXPECT_THAT(checks.checked, ElementsAre(app.real->FullPath({"main"})));
    if (c.asked) {
      // The restart gets the game root and the command line exactly as given, spaces and quotes
      // included.
      EXPECT_THAT(checks.restarts, ElementsAre(std::make_pair(app.dir.Root(), std::string(c.commandLine))));
    } else {
      EXPECT_TRUE(checks.restarts.empty());
    }
    if (c.box) {
      EXPECT_THAT(app.windows.events, ElementsAre(std::string("box ok critical: ") + kMessage));
    } else {
      EXPECT_TRUE(app.windows.events.empty()) << "no window, no music, no message";
    }
    // In every case the folder is untouched, whatever the command line asked for.
    EXPECT_EQ(app.dir.List(), mainBefore);
    EXPECT_THAT(app.dir.List("main/video"), ElementsAre("intro.RoQ", "intro.mp3")) << "no intro copies";
    EXPECT_FALSE(app.dir.Has("main/sound/music/mus_MainTheme.mp3"));
    EXPECT_TRUE(app.process.starts.empty());
  }
}

TEST(Rights, AFolderThatMayChangeStartsAsBeforeWithoutAsking) {
  for (const char* commandLine : {"", "-kolvdev"}) {
    SCOPED_TRACE(commandLine);
    App app;
    FillGameFolder(app.dir);
    FakeStartupChecks checks;
    // The rights stay at their default; with asking allowed, no request is made and start-up goes
    // on to copy the intro.
    checks.mayAsk = true;
    app.launcher.UseStartupChecks(checks);
    app.launcher.Main(app.dir.Root(), commandLine);
    EXPECT_EQ(checks.checked.size(), 1u);
    EXPECT_TRUE(checks.restarts.empty());
    EXPECT_TRUE(app.dir.Has("main/video/ORGintro.RoQ"));
    // A plain start only shows the window; a developer start launches the game once.
    EXPECT_EQ(app.process.starts.size(), *commandLine == '\0' ? 0u : 1u);
  }
  // Without the game nothing is checked: only its own message is shown.
  App app;
  FakeStartupChecks checks;
  checks.rights = {false, "refused"};
  checks.mayAsk = true;
  app.launcher.UseStartupChecks(checks);
  app.launcher.Main(app.dir.Root(), "");
  EXPECT_TRUE(checks.checked.empty());
  EXPECT_THAT(app.windows.events, ElementsAre("box ok critical: Mohaa.exe not found! Application terminated!"));
}

// The launcher started again with administrator rights gets the game folder and the player's
// own command line back exactly, whatever they hold; no command line of the player's own is
// ever taken for one.
TEST(Rights, TheElevatedStartCarriesTheGameFolderAndLeavesTheCommandLineAlone) {
  // Roots with spaces and brackets, a bare drive, non-ASCII letters, a network share and a
  // trailing backslash must all survive the round trip.
  const char* roots[] = {
      "C:\\Program Files (x86)\\EA GAMES\\MOHAA",
      "C:",
      "D:\\Gry \xc5\x81\xc3\xb3\x64\xc5\xba\\\xd0\x98\xd0\xb3\xd1\x80\xd1\x8b",
      "\\\\server\\share\\MOHAA",
      "C:\\a b\\",
  };
  // These include a line that already starts with the elevation marker and a lone quote, which
  // must come back unchanged and never be read as the marker.
  const char* commandLines[] = {
      "", "-kolvdev", "  -KOLVDEV  ", "+set name \"John Doe\"", "--kolv2-elevated-in=\"C:\\Other\" -kolvdev", "\"",
  };
  for (const char* root : roots) {
    for (const char* commandLine : commandLines) {
      SCOPED_TRACE(std::string(root) + " | " + commandLine);
      // Building the elevated command line and reading it back must give the same root and the
      // same command line.
      const std::optional<ElevatedStart> start = ReadElevatedStart(ElevatedCommandLine(root, commandLine));
      ASSERT_TRUE(start.has_value());
      EXPECT_EQ(start->gameRoot, root);
      EXPECT_EQ(start->commandLine, commandLine);
    }
  }
  // None of these count as an elevated start: an empty value, empty quotes, a missing closing
  // quote, no space after the quote, a leading space, upper case, or text before the marker.
  const char* players[] = {
      "",
      "-kolvdev",
      "--kolv2-elevated-in=",
      "--kolv2-elevated-in=\"\"",
      "--kolv2-elevated-in=\"C:\\Games",
      "--kolv2-elevated-in=\"C:\\Games\"-kolvdev",
      " --kolv2-elevated-in=\"C:\\Games\"",
      "--KOLV2-ELEVATED-IN=\"C:\\Games\"",
      "x --kolv2-elevated-in=\"C:\\Games\"",
  };
  for (const char* commandLine : players) {
    EXPECT_FALSE(ReadElevatedStart(commandLine).has_value()) << commandLine;
  }
}

}  // namespace
}  // namespace kolv2::test
