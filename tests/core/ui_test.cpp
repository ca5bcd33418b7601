// The window models driven as a back end drives them, recorded through the scripted toolkit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "UiSupport.h"
#include "app/Version.h"
#include "engine/Platform.h"
#include "ui/MusicCommand.h"
#include "ui/Session.h"
#include "ui/Windows.h"
#include "ui/headless/HeadlessToolkit.h"
#include "ui/headless/Script.h"

namespace kolv2::test {
namespace {

// What the version line of the information window prints.
std::string VersionLine() { return std::string("text KOLVver: Launcher ver ") + kShownVersion; }

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ui::MainControl;

// The headless output names the windows and their controls as scripts have always read them,
// whatever the models call them.
TEST(HeadlessNames, EveryControlPrintsUnderItsScriptName) {
  Launcher app;
  const std::pair<MainControl, std::string_view> mainCases[] = {
      {MainControl::ExitHotspot, "Label1"},
      {MainControl::InfoHotspot, "Label2"},
      {MainControl::StandardPlayHotspot, "Label3"},
      {MainControl::ModPlayHotspot, "Label4"},
      {MainControl::OnlyActivateCaption, "Label5"},
      {MainControl::OnlyActivateBox, "Check1"},
      {MainControl::ExitHighlight, "EX"},
      {MainControl::InfoHighlight, "INf"},
      {MainControl::ModPlayHighlight, "MP"},
      {MainControl::StandardPlayHighlight, "SP"},
      {MainControl::OnlyActivateHighlight, "AcT"},
      {MainControl::ModPlayCapture, "Text1"},
      {MainControl::StandardPlayCapture, "Text2"},
      {MainControl::ExitCapture, "Text3"},
      {MainControl::InfoCapture, "Text4"},
      {MainControl::OnlyActivateCapture, "Text5"},
      {MainControl::ModActivated, "A1"},
      {MainControl::StandardActivated, "A2"},
      {MainControl::IntroNotice, "A3"},
  };
  // Each table must have exactly one row per control, so adding a control to the model without a
  // printed name here fails this assertion rather than going unchecked.
  ASSERT_EQ(std::size(mainCases), static_cast<size_t>(ui::kMainControlCount));
  for (const auto& [control, printed] : mainCases) {
    // PrintedName takes the window as well as the model's name, so the same model name can print
    // differently in each window; here Label1 to Label3 name different hotspots in the two
    // windows.
    EXPECT_EQ(ui::PrintedName(ui::WindowId::Main, app.Main().Get(control).name), printed);
  }
  const std::pair<ui::InfoControl, std::string_view> infoCases[] = {
      {ui::InfoControl::ExitHotspot, "Label3"},
      {ui::InfoControl::ModSiteLink, "Label2"},
      {ui::InfoControl::CommunitySiteLink, "Label1"},
      {ui::InfoControl::VersionLine, "KOLVver"},
  };
  // The information window has four controls, and every one of them needs a row.
  ASSERT_EQ(std::size(infoCases), static_cast<size_t>(ui::kInfoControlCount));
  for (const auto& [control, printed] : infoCases) {
    EXPECT_EQ(ui::PrintedName(ui::WindowId::Info, app.windows.Info().Get(control).name), printed);
  }
  // Given only the window, PrintedName returns that window's own script name.
  EXPECT_EQ(ui::PrintedName(ui::WindowId::Main), "MODL");
  EXPECT_EQ(ui::PrintedName(ui::WindowId::Info), "INFO");
}

// A session's end other than Exit closes the main window as its close box does; with the main
// window gone, the information window.
TEST(Session, TheEndOfASessionClosesTheMainWindowElseTheInformationWindow) {
  // Runs the whole scenario twice, once with both windows open and once after the main window's
  // close box, on a fresh launcher each time.
  for (const bool mainClosedFirst : {false, true}) {
    SCOPED_TRACE(mainClosedFirst ? "main window closed before" : "both windows open");
    Launcher app;
    if (mainClosedFirst) app.Main().CloseBox();
    app.windows.Info().Show();
    // Drains the lines printed so far, so that the checks below see only what EndSession prints.
    app.Lines();
    app.windows.EndSession();
    const std::vector<std::string> lines = app.Lines();
    if (mainClosedFirst) {
      // With the main window already destroyed, ending the session destroys only the information
      // window, and nothing else is printed, not even music commands.
      EXPECT_THAT(lines, ElementsAre("destroy INFO"));
    } else {
      // The main window's close takes the information window with it.
      EXPECT_EQ(lines.back(), "destroy MODL");
      EXPECT_FALSE(app.Main().Exists());
    }
    EXPECT_FALSE(app.windows.AnyWindowExists());
  }
}

// Every front end runs the same way: its windows are handed to it before start-up, its event
// loop runs on the started launcher, and the end-of-program handler follows it once.
TEST(Session, AFrontEndSuppliesOnlyItsToolkitAndItsLoop) {
  // Builds a front end whose toolkit prints into a string stream. Its steps list records, in
  // order, whether Attach ran before the main window was loaded and whether the window was visible
  // when the event loop started.
  struct Recording final : ui::FrontEnd {
    std::ostringstream out;
    ui::HeadlessToolkit toolkit{out};
    std::vector<std::string> steps;
    ui::Toolkit& Kit() override { return toolkit; }
    void Attach(ui::Windows& windows) override {
      steps.push_back(windows.Main().Loaded() ? "attached after start-up" : "attached");
    }
    void RunEvents(ui::Windows& windows) override {
      steps.push_back(windows.Main().Visible() ? "events on the shown window" : "events");
      // Ends the session at once, so RunSession returns as soon as its first event pass begins.
      windows.EndSession();
    }
  };
  for (const bool gamePresent : {true, false}) {
    SCOPED_TRACE(gamePresent ? "a game folder" : "no game");
    GameDir dir;
    // The folder counts as holding the game only when this file is present; without it, the
    // session reports gameMissing.
    if (gamePresent) dir.File("mohaa.exe");
    Recording frontEnd;
    RecordingStarter process;
    ui::SessionSetup setup;
    // Start-up checks are turned off, so the only output comes from the windows and the
    // end-of-program handler.
    setup.startupChecks = false;
    // Ignores the starter it is given and returns the recording one, so a game launch is recorded
    // in process.starts instead of being run.
    setup.starter = [&process](ProcessStarter&) -> ProcessStarter& { return process; };
    // RunSession gets an empty path, so the test enters the temporary folder first and goes back
    // to the previous directory afterwards. The second ASSERT runs before any EXPECT, so a failed
    // check never leaves the suite in the wrong directory.
    const std::string before = CurrentDirectory();
    ASSERT_TRUE(EnterFolder(dir.Root()));
    const RunOutcome outcome = ui::RunSession(frontEnd, "", setup);
    ASSERT_TRUE(EnterFolder(before));
    std::vector<std::string> lines;
    std::istringstream in(frontEnd.out.str());
    // Splits the captured toolkit output into lines, the same form that Launcher::Lines returns.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(outcome.gameMissing, !gamePresent);
    if (gamePresent) {
      // Attach ran while the main window was still unloaded, and the loop started only after the
      // window had been shown.
      EXPECT_THAT(frontEnd.steps, ElementsAre("attached", "events on the shown window"));
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.front(), "load MODL");
      EXPECT_THAT(lines, ::testing::Contains("destroy MODL"));
      // The end-of-program handler came last: the window was closed without Exit.
      EXPECT_EQ(lines.back(), std::string("box ok information: ") + std::string(kAdvisoryExitMessage));
    } else {
      // Without the game the window is never shown, and the critical box is the only output: no
      // window is loaded and no advisory follows.
      EXPECT_THAT(frontEnd.steps, ElementsAre("attached", "events"));
      EXPECT_THAT(lines, ElementsAre(std::string("box ok critical: ") + std::string(kMissingGameMessage)));
    }
  }
}

TEST(MainWindow, LoadsWithItsThemeAndShows) {
  Launcher app;
  // Start-up loads the main window, opens and plays the mod theme, and only then shows the window.
  EXPECT_THAT(app.Lines(), ElementsAre("load MODL", kModOpen, kPlay, "show MODL"));
  // Every highlight, both Activated marks, the intro notice and the Mod Play capture start hidden.
  for (MainControl hidden :
       {MainControl::ExitHighlight, MainControl::InfoHighlight, MainControl::ModPlayHighlight,
        MainControl::StandardPlayHighlight, MainControl::OnlyActivateHighlight, MainControl::ModActivated,
        MainControl::StandardActivated, MainControl::IntroNotice, MainControl::ModPlayCapture})
    EXPECT_FALSE(app.Main().Get(hidden).visible) << app.Main().Get(hidden).name;
  // The only-activate box starts unticked.
  EXPECT_EQ(app.Main().CheckValue(), 0);
}

TEST(MainWindow, DeveloperModeNeitherShowsNorPlays) {
  Launcher app("-kolvdev");
  // With -kolvdev the window loads, the theme that was opened is stopped and closed, and the
  // window is destroyed without ever being shown.
  EXPECT_THAT(app.Lines(), ElementsAre("load MODL", kStop, kClose, "destroy MODL"));
  // Exactly one process start is recorded, and it uses the developer arguments.
  ASSERT_EQ(app.process.starts.size(), 1u);
  EXPECT_EQ(app.process.starts[0].arguments, kDeveloperArguments);
  EXPECT_FALSE(app.windows.AnyWindowExists());
  app.windows.EndOfProgram();
  // EndOfProgram still stops and closes the music, but prints no box after a developer run.
  EXPECT_THAT(app.Lines(), ElementsAre(kStop, kClose));  // no advisory message in developer mode
}

TEST(Hover, TheLeaveTestCountsTheEdgesAsInside) {
  struct Case {
    int x, y;
    bool lit;
  };
  const int w = 2055, h = 735;  // the Mod Play hotspot in twips
  // The first four cases sit on the corners, where the hotspot stays lit. The next four lie one
  // twip past an edge, at -1 or at 2056 across and 736 down, where the hotspot lets go.
  const Case cases[] = {{0, 0, true},    {w, h, true},    {w, 0, true},       {0, h, true},
                        {-1, 10, false}, {10, -1, false}, {w + 1, 10, false}, {10, h + 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pointer at " << c.x << "," << c.y << " twips");
    Launcher app;
    // A fresh launcher for each case, so that one case's capture cannot carry over into the next.
    app.Main().ModPlayHotspotMove(100, 100);  // takes the Mod Play capture and lights its highlight
    ASSERT_EQ(app.Main().GetCapture(), MainControl::ModPlayCapture);
    // The capture is already held, so this second move only decides whether the pointer is still
    // inside the hotspot.
    app.Main().ModPlayHotspotMove(c.x, c.y);  // now its own leave test runs
    EXPECT_EQ(app.Main().Get(MainControl::ModPlayHighlight).visible, c.lit) << c.x << "," << c.y;
    // Losing the capture and hiding the highlight always happen together.
    EXPECT_EQ(app.Main().GetCapture().has_value(), c.lit);
  }
}

TEST(Hover, AHighlightIsUpExactlyWhileThePointerIsOverItsHotspot) {
  struct Case {
    MainControl hotspot, capture, highlight;
    int lightings;  // a hotspot lets go and lights again on every move; the box keeps its capture
  };
  const Case cases[] = {
      {MainControl::ExitHotspot, MainControl::ExitCapture, MainControl::ExitHighlight, 2},
      {MainControl::InfoHotspot, MainControl::InfoCapture, MainControl::InfoHighlight, 2},
      {MainControl::StandardPlayHotspot, MainControl::StandardPlayCapture, MainControl::StandardPlayHighlight, 2},
      {MainControl::ModPlayHotspot, MainControl::ModPlayCapture, MainControl::ModPlayHighlight, 2},
      {MainControl::OnlyActivateCaption, MainControl::OnlyActivateCapture, MainControl::OnlyActivateHighlight, 2},
      {MainControl::OnlyActivateBox, MainControl::OnlyActivateBox, MainControl::OnlyActivateHighlight, 1},
  };
  for (const Case& c : cases) {
    Launcher app;
    // The script name of the highlight, such as "MP" for Mod Play, which is what the show and hide
    // lines print.
    const std::string name(ui::PrintedName(ui::WindowId::Main, app.Main().Get(c.highlight).name));
    SCOPED_TRACE(std::string(app.Main().Get(c.hotspot).name) + " lights " + name);
    app.Lines();
    // MoveTo puts the pointer over the given hotspot. For the caption and the box, the same
    // highlight, AcT, is lit.
    app.MoveTo(c.hotspot);
    EXPECT_TRUE(app.Main().Get(c.highlight).visible) << name;
    // The hotspots hold separate capture controls, while the box holds the capture itself.
    EXPECT_EQ(app.Main().GetCapture(), c.capture);
    app.MoveTo(c.hotspot);  // every move over it: the capture window lets go and it takes it again
    EXPECT_TRUE(app.Main().Get(c.highlight).visible) << name;
    if (c.capture != MainControl::OnlyActivateBox) {
      EXPECT_FALSE(app.Main().Get(c.capture).visible);  // a capture window is never shown
    }
    app.Main().PointerMove(-40, 500);  // straight out of the window: the capture still reports it
    EXPECT_FALSE(app.Main().Get(c.highlight).visible) << name;
    EXPECT_FALSE(app.Main().GetCapture().has_value());
    const std::vector<std::string> lines = app.Lines();
    // With lightings at 2, the two moves give two shows and two hides, because each move releases
    // the capture and lights again. The box lights once, then keeps the capture, so it gives one
    // show and one hide.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "show " + name), c.lightings) << name;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "hide " + name), c.lightings) << name;
    EXPECT_EQ(app.Main().CheckValue(), 0);  // hovering never ticks the box
  }
}

TEST(Hover, ShownActivatedMarksCoverTheirHotspots) {
  Launcher app;
  app.Main().GameActivated(false);  // "Activated" over part of Mod Play
  app.Lines();
  // This point lies inside both rectangles; the shown mark covers the hotspot, so no highlight
  // appears.
  app.Main().PointerMove(110, 160);  // inside both Mod Play and its "Activated"
  EXPECT_FALSE(app.Main().Get(MainControl::ModPlayHighlight).visible);
  // A click at the same point reaches the mark and not the hotspot, so no game is started.
  app.Main().Click();
  EXPECT_TRUE(app.process.starts.empty());
  app.Main().PointerMove(110, 130);  // Mod Play above the mark
  EXPECT_TRUE(app.Main().Get(MainControl::ModPlayHighlight).visible);
}

TEST(Hover, FromTheSentenceOntoTheBoxTheOptionStaysLit) {
  Launcher app;
  app.MoveTo(MainControl::OnlyActivateCaption);
  app.Lines();
  app.MoveTo(MainControl::OnlyActivateBox);
  // Moving from the caption to the box releases the caption's capture, hiding AcT, and the box
  // lights it again; the output is one hide and one show and nothing else.
  EXPECT_THAT(app.Lines(), ElementsAre("hide AcT", "show AcT"));
  EXPECT_EQ(app.Main().GetCapture(), MainControl::OnlyActivateBox);
}

TEST(Hover, OneMoveOverExitIsRememberedUntilCancel) {
  Launcher app;
  // The flag starts false on a fresh launcher.
  EXPECT_FALSE(app.windows.App().Module().ExitHotspotVisited);
  app.MoveTo(MainControl::ExitHotspot);
  // This point is outside every control: the cursor test below finds the arrow there.
  app.Main().PointerMove(200, 20);
  // Leaving the Exit hotspot after a move over it sets the flag; the Cancel test shows that the
  // flag is cleared again.
  EXPECT_TRUE(app.windows.App().Module().ExitHotspotVisited);
  app.Main().Click();  // the pointer left: no hotspot takes the click
  EXPECT_TRUE(app.windows.AnyWindowExists());
}

TEST(Hover, TheCursorAndTooltipFollowTheControlUnderThePointer) {
  Launcher app;
  // At 108,144, a point on the Mod Play hotspot, the cursor is the hand; the music table uses the
  // same point.
  EXPECT_EQ(app.Main().CursorAt(108, 144), ui::Cursor::Hand);
  EXPECT_EQ(app.Main().TooltipAt(108, 144), "Press to play Varrowmere 2.0");
  EXPECT_EQ(app.Main().TooltipAt(296, 144), "Press to play regular MOHAA");
  // The caption of the only-activate option has its own tooltip, pointing to the information
  // window.
  EXPECT_EQ(app.Main().TooltipAt(145, 248), "For information about this option see Info");
  EXPECT_EQ(app.Main().CursorAt(200, 20), ui::Cursor::Arrow);
  app.MoveTo(MainControl::ExitHotspot);  // the Exit highlight lit over its hotspot: still the hand
  // The highlight lies over the hotspot, but the cursor is still taken from the hotspot under it.
  EXPECT_EQ(app.Main().CursorAt(20, 15), ui::Cursor::Hand);
}

// Back ends report pointer positions anywhere on (or, under the capture, beyond) the screen.
// Positions whose twips do not fit an int hit nothing and never wrap round onto a control:
// 286331162 pixels times 15 would wrap to 134 twips, inside the Exit hotspot, and 286331346,
// 286331698 onto the information window's first link.
TEST(Hover, PositionsFarOutsideTheWindowsHitNothing) {
  const int kMax = std::numeric_limits<int>::max();
  const int kMin = std::numeric_limits<int>::min();
  struct Case {
    int x, y;
  };
  // 143165577 pixels times 15 is 2147483655 twips, 8 past the int maximum, and -143165578 times 15
  // is -2147483670, 22 below the minimum. So every case is the smallest value that overflows, an
  // extreme, or one that would wrap into a control.
  const Case cases[] = {{143165577, 20},        {20, 143165577}, {-143165578, 20}, {20, -143165578},
                        {kMax, kMax},           {kMin, kMin},    {kMax, kMin},     {286331162, 286331162},
                        {286331346, 286331698}, {-286331154, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    Launcher app;
    app.Lines();
    app.Main().PointerMove(c.x, c.y);
    // No output at all: no highlight is shown and no capture is taken.
    EXPECT_THAT(app.Lines(), IsEmpty());
    EXPECT_FALSE(app.Main().GetCapture().has_value());
    EXPECT_EQ(app.Main().CursorAt(c.x, c.y), ui::Cursor::Arrow);
    EXPECT_EQ(app.Main().TooltipAt(c.x, c.y), "");
    // HitTest works in twips, so these numbers are not multiplied and miss every control directly.
    EXPECT_FALSE(app.Main().HitTest(c.x, c.y).has_value());  // the same numbers taken as twips
    app.Main().Click();
    EXPECT_THAT(app.Lines(), IsEmpty());

    app.MoveTo(MainControl::ModPlayHotspot);  // the capture reports the far position to its holder
    app.Lines();
    app.Main().PointerMove(c.x, c.y);
    // The capture holder gets the far position, runs its leave test, and only hides its highlight.
    EXPECT_THAT(app.Lines(), ElementsAre("hide MP"));
    EXPECT_FALSE(app.Main().GetCapture().has_value());

    ui::InfoWindow& info = app.windows.Info();
    info.Show();
    app.Lines();
    // The information window gets the same far positions; its links must not open and its Exit
    // must not hide the window.
    info.PointerMove(c.x, c.y);
    EXPECT_EQ(info.CursorAt(c.x, c.y), ui::Cursor::Arrow);
    info.Click();
    EXPECT_THAT(app.Lines(), IsEmpty());
  }
}

// The theme player's states and what each event sends, row by row. Inputs are the scripted
// front end's lines; "mod-play" and "standard-play" are pointer moves onto those hotspots.
TEST(Music, EachStateAndEventSendsItsCommands) {
  struct Row {
    const char* state;
    // An empty list means the state right after load, which is the mod theme playing.
    std::vector<const char*> reach;  // inputs that lead from window load to the state
    const char* event;
    std::vector<std::string> commands;
  };
  const std::vector<std::string> none;
  // Switching themes stops and closes the current theme before the other theme is opened and
  // played.
  const std::vector<std::string> toGame = {kStop, kClose, kGameOpen, kPlay};
  const std::vector<std::string> toMod = {kStop, kClose, kModOpen, kPlay};
  const std::vector<std::string> stop = {kStop, kClose};
  const Row rows[] = {
      {"mod playing", {}, "standard-play", toGame},
      {"mod playing", {}, "mod-play", none},
      {"game playing", {"standard-play"}, "mod-play", toMod},
      {"game playing", {"standard-play"}, "standard-play", none},
      {"mod playing", {}, "space", stop},
      {"game playing", {"standard-play"}, "space", stop},
      {"disabled", {"space"}, "space", {kModOpen, kPlay}},
      {"disabled", {"space"}, "standard-play", none},
      {"disabled", {"space", "standard-play"}, "mod-play", none},
      {"disabled", {"standard-play", "space"}, "only-activate", {kModOpen, kPlay}},
      {"mod playing", {}, "mod", stop},
      {"game playing", {"standard-play"}, "standard", stop},
      {"mod stopped", {"mod"}, "standard-play", toGame},
      {"mod stopped", {"mod"}, "mod-play", none},
      {"game stopped", {"standard"}, "mod-play", toMod},
      {"game stopped", {"standard"}, "standard-play", none},
      {"disabled", {"space"}, "exit", stop},
  };
  for (const Row& row : rows) {
    Launcher app;
    std::ostringstream errors;
    ui::Script script(app.windows, app.toolkit, errors);
    int line = 0;
    // Maps the two symbolic inputs to moves onto the Mod Play and Standard Play hotspots; any
    // other input is sent to the script unchanged. Each call numbers the script line one higher.
    const auto run = [&](const std::string& input) {
      if (input == "mod-play") return script.Line(++line, "move 108 144");
      if (input == "standard-play") return script.Line(++line, "move 296 144");
      script.Line(++line, input);
    };
    for (const char* input : row.reach) run(input);
    // Drains the lines that reaching the state produced, so only the event's output is compared.
    app.Lines();
    run(row.event);
    std::vector<std::string> sent;
    for (const std::string& printed : app.Lines())
      if (printed.rfind("mci: ", 0) == 0) sent.push_back(printed);
    EXPECT_EQ(sent, row.commands) << row.state << ", then " << row.event;
    // Any input the script does not understand would have written to errors, so this also checks
    // the table's inputs.
    EXPECT_EQ(errors.str(), "");
  }
}

TEST(Music, ASentenceClickEndsLikeABoxClick) {
  for (const int startValue : {0, 1}) {
    SCOPED_TRACE(startValue == 0 ? "the box unticked at first" : "the box ticked at first");
    Launcher viaBox;
    Launcher viaSentence;
    // Both launchers are brought to the same state: game theme playing, box set as the case
    // requires, marks shown. Their output is then drained.
    for (Launcher* app : {&viaBox, &viaSentence}) {
      app->MoveTo(MainControl::StandardPlayHotspot);  // game theme playing
      if (startValue == 1) app->Main().SetCheckValue(1);
      app->Main().GameActivated(true);
      app->Lines();
    }
    viaBox.MoveTo(MainControl::OnlyActivateBox);
    viaBox.Main().Click();
    viaSentence.MoveTo(MainControl::OnlyActivateCaption);
    viaSentence.Main().Click();
    for (Launcher* app : {&viaBox, &viaSentence}) {
      ui::MainWindow& m = app->Main();
      // Either click flips the box. From 0 it ticks, which disables the music and leaves the game
      // theme marked as playing. From 1 it unticks, which plays the mod theme again.
      EXPECT_EQ(m.CheckValue(), 1 - startValue);
      EXPECT_EQ(m.music.MusicDisabled, startValue == 0);
      EXPECT_EQ(m.music.ModThemePlaying, startValue == 1);
      EXPECT_EQ(m.music.GameThemePlaying, startValue == 0);
      EXPECT_EQ(m.Get(MainControl::StandardActivated).visible, startValue == 0);  // unticking hides the marks
    }
  }
}

TEST(ExitPath, YesClosesBothWindowsInOrderAndEndsWithoutAdvice) {
  Launcher app;
  // A file in the game's main folder checks, at the end, that answering Yes leaves the game files
  // untouched.
  app.dir.File("main/a.hpa");
  // This point lies on the Info hotspot; the click opens the information window so that the exit
  // path has to close it too.
  app.Main().PointerMove(20, 45);  // Info
  app.Main().Click();
  app.MoveTo(MainControl::ExitHotspot);
  // Queues Yes as the answer to the next box; with nothing queued, the box answers Cancel.
  app.toolkit.QueueAnswer(BoxAnswer::Yes);
  app.Lines();
  app.Main().Click();
  EXPECT_THAT(app.Lines(), ElementsAre(
                               kStop, kClose,
                               "box yes-no-cancel none: " +
                                   [] {
                                     // Builds the expected box line by turning each carriage
                                     // return into a backslash and n and dropping line feeds, so a
                                     // text of "a", CR, LF, "b" prints as a\nb on one line.
                                     std::string text = ExitPrompt(kStatusAtStart);
                                     std::string escaped;
                                     for (char ch : text)
                                       if (ch == '\r')
                                         escaped += "\\n";
                                       else if (ch != '\n')
                                         escaped += ch;
                                     return escaped;
                                   }(),
                               "hide INFO", "hide MODL", "destroy INFO", kStop, kClose, "destroy MODL"));
  EXPECT_FALSE(app.windows.AnyWindowExists());
  app.windows.EndOfProgram();
  app.windows.EndOfProgram();  // once only
  // The second call prints nothing, and the first prints no advisory because the launcher ended
  // through Exit.
  EXPECT_THAT(app.Lines(), ElementsAre(kStop, kClose));
  EXPECT_TRUE(app.dir.Has("main/a.hpa"));
}

TEST(ExitPath, CancelKeepsTheLauncherOpenAndSilent) {
  Launcher app;
  app.MoveTo(MainControl::ExitHotspot);
  // No answer is queued, so the box returns Cancel and both windows stay.
  app.Main().Click();  // nothing queued: Cancel
  EXPECT_TRUE(app.windows.AnyWindowExists());
  // Cancel clears the flag that the move over Exit had set.
  EXPECT_FALSE(app.windows.App().Module().ExitHotspotVisited);
  app.Lines();
  app.MoveTo(MainControl::StandardPlayHotspot);  // the theme comes back only through the hover rules
  const std::vector<std::string> lines = app.Lines();
  // Only the last two lines are checked, because the hover's show and hide lines come before the
  // theme lines.
  EXPECT_THAT(std::vector<std::string>(lines.end() - 2, lines.end()), ElementsAre(kGameOpen, kPlay));
}

TEST(ExitPath, TheCloseBoxClosesInfoTooAndAdvisesAfterwards) {
  Launcher app;
  app.MoveTo(MainControl::InfoHotspot);
  app.Main().Click();
  app.Lines();
  app.Main().CloseBox();
  // The close box stops the music, hides and destroys the information window, and destroys the
  // main window last.
  EXPECT_THAT(app.Lines(), ElementsAre(kStop, kClose, "hide INFO", "destroy INFO", "destroy MODL"));
  app.windows.EndOfProgram();
  // Ending without Exit prints the advisory box after the final stop and close.
  EXPECT_THAT(app.Lines(), ElementsAre(kStop, kClose,
                                       "box ok information: Best practice is to use the [exit] option when you "
                                       "terminate the launcher!"));
}

TEST(InfoWindow, OpensHidesAndIsCreatedAgainAfterItsCloseBox) {
  Launcher app;
  ui::InfoWindow& info = app.windows.Info();
  app.MoveTo(MainControl::InfoHotspot);
  app.Lines();
  app.Main().Click();
  // Each time the window is shown, it prints its version line.
  EXPECT_THAT(app.Lines(), ElementsAre("load INFO", "show INFO", VersionLine()));
  app.Main().Click();  // again while open: the same window, activated again
  EXPECT_THAT(app.Lines(), ElementsAre("show INFO", VersionLine()));
  // Activation of a window that is already active prints nothing.
  info.Activated();  // already the active window: nothing
  EXPECT_THAT(app.Lines(), IsEmpty());

  struct Link {
    int x, y;
    const char* line;
  };
  // Each link is clicked after a move onto it, and each click prints exactly one open line.
  for (const Link& link : {Link{248, 552, "open: https://www.mohaa-modding.example/"},
                           Link{248, 584, "open: https://www.varrowmere.example/"}}) {
    SCOPED_TRACE(link.line);
    info.PointerMove(link.x, link.y);
    info.Click();
    EXPECT_THAT(app.Lines(), ElementsAre(link.line));
  }
  EXPECT_TRUE(info.Visible());
  info.PointerMove(470, 585);  // its Exit
  EXPECT_EQ(info.CursorAt(470, 585), ui::Cursor::Hand);
  EXPECT_EQ(info.CursorAt(50, 50), ui::Cursor::Arrow);
  info.Click();
  // The window's own Exit only hides it; it still exists, so the next Info click shows it without
  // loading it.
  EXPECT_THAT(app.Lines(), ElementsAre("hide INFO"));
  EXPECT_TRUE(info.Exists());
  app.Main().Click();
  EXPECT_THAT(app.Lines(), ElementsAre("show INFO", VersionLine()));
  info.CloseBox();
  app.Main().Click();
  // After the close box has destroyed the window, the next Info click loads a new one.
  EXPECT_THAT(app.Lines(), ElementsAre("destroy INFO", "load INFO", "show INFO", VersionLine()));
}

// The music commands on an audio device that records what it was asked.
class FakeSink : public ui::AudioSink {
 public:
  // Every sink call, in order, with the path for opens.
  std::vector<std::string> calls;
  // Decides what OpenFile returns, so a test can make opening fail.
  bool openable = true;
  bool OpenFile(const std::string& path) override {
    calls.push_back("open " + path);
    return openable;
  }
  void Play() override { calls.push_back("play"); }
  void Stop() override { calls.push_back("stop"); }
  void Close() override { calls.push_back("close"); }
};

TEST(MusicCommands, FailLikeTheMultimediaDevice) {
  FakeSink sink;
  ui::MusicCommandPlayer player(sink);
  // Commands for an alias that is not open fail with a nonzero result and never reach the sink.
  EXPECT_NE(player.Send("play TheSong"), 0);  // nothing open
  EXPECT_NE(player.Send("close TheSong wait"), 0);
  // The path keeps its inner quotes: the sink receives everything between the first quote and the
  // quote before " type".
  EXPECT_EQ(player.Send("open \"/a b/it's \"x\".mp3\" type MPEGVideo alias TheSong wait"), 0);
  // A second open under an alias already open fails without calling the sink, as the recorded
  // calls show.
  EXPECT_NE(player.Send("open \"/c.mp3\" type MPEGVideo alias TheSong wait"), 0);  // alias in use
  EXPECT_NE(player.Send("play OtherSong"), 0);
  EXPECT_EQ(player.Send("play TheSong"), 0);
  EXPECT_EQ(player.Send("stop TheSong"), 0);
  EXPECT_EQ(player.Send("close TheSong wait"), 0);
  EXPECT_NE(player.Send("stop TheSong"), 0);
  sink.openable = false;
  // When the sink cannot open the file, the command fails and the alias stays closed.
  EXPECT_NE(player.Send("open \"/missing.mp3\" type MPEGVideo alias TheSong wait"), 0);
  EXPECT_FALSE(player.IsOpen());
  // Only the successful commands and the failed open reached the sink; every rejected command left
  // no call behind.
  EXPECT_THAT(sink.calls, ElementsAre("open /a b/it's \"x\".mp3", "play", "stop", "close", "open /missing.mp3"));
}

}  // namespace
}  // namespace kolv2::test
