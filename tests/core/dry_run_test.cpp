// The dry run at the file-system seam, in the launcher's own process: the same scripts run for
// real and dry, and the plan is compared with the steps the real run made. Also the scripted
// front end's options, exit status and status text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "TestSupport.h"
#include "engine/AsciiCase.h"
#include "engine/DryRunFileSystem.h"
#include "ui/Windows.h"
#include "ui/headless/HeadlessToolkit.h"
#include "ui/headless/Options.h"
#include "ui/headless/Script.h"

namespace kolv2::test {
namespace {

using ::testing::ElementsAre;

// Passes every call to the real file system and writes down each change it made, as the dry
// run words its plan.
class StepRecorder : public FileSystem {
 public:
  explicit StepRecorder(FileSystem& real) : real_(real) {}
  std::vector<std::string> steps;

  Presence FilePresence(const RelPath& path) override { return real_.FilePresence(path); }
  Presence EntryPresence(const RelPath& path) override { return real_.EntryPresence(path); }
  bool SameEntry(const RelPath& name, const RelPath& written) override { return real_.SameEntry(name, written); }
  bool ExistsAsFile(const RelPath& path) override { return real_.ExistsAsFile(path); }
  bool Exists(const RelPath& path) override { return real_.Exists(path); }
  bool Enumerate(const RelPath& folder, std::string_view extension, std::vector<std::string>& names) override {
    return real_.Enumerate(folder, extension, names);
  }
  bool Rename(const RelPath& from, const RelPath& to) override {
    const std::string shown = Shown(from);
    if (!real_.Rename(from, to)) return false;
    steps.push_back("would rename " + shown + " -> " + Shown(to));
    return true;
  }
  bool Remove(const RelPath& path) override {
    const std::string shown = Shown(path);
    if (!real_.Remove(path)) return false;
    steps.push_back("would delete " + shown);
    return true;
  }
  bool Copy(const RelPath& from, const RelPath& to) override {
    if (!real_.Copy(from, to)) return false;
    steps.push_back("would copy " + Shown(from) + " -> " + Shown(to));
    return true;
  }
  bool Length(const RelPath& path, std::uint64_t& bytes) override { return real_.Length(path, bytes); }
  std::string FullPath(const RelPath& path) override { return real_.FullPath(path); }
  FileFailure LastFailure() override { return real_.LastFailure(); }

 private:
  // The path below the game folder as it is on disk now.
  std::string Shown(const RelPath& path) { return real_.FullPath(path).substr(real_.FullPath(RelPath{}).size() + 1); }
  FileSystem& real_;
};

// Names as a file system that ignores letter case shows them: as they were asked for. There the
// plan and the real run may spell a name differently; elsewhere they agree letter for letter.
std::string Spelling(std::string text) { return PathSeparator() == '\\' ? LowerAscii(text) : text; }
std::vector<std::string> Spelling(std::vector<std::string> lines) {
  for (std::string& line : lines) line = Spelling(line);
  return lines;
}

// A game folder with something for every kind of step, in letters of every case.
void Folder(const GameDir& dir) {
  dir.File("mohaa.exe");
  for (const char* name : {"Pak0.pk3", "Custom.PK3", "other.pk3", "Parked.HPA", "zzz_kolv2_pak1.hpa",
                           "ZZZ_KOLV2_PAK2.hpa", "zzz_KOLV2_map-material.pk3", "zzz_kolv2_map_extra.pk3"})
    dir.File(std::string("main/") + name, name);
  dir.Folder("main/Maps");
  dir.Folder("main/xGlobal");
  dir.File("main/sound/music/mus_MainTheme.mp3", "game theme");
  dir.File("main/sound/music/mus_MainThemeORIGINAL1.mp3", "game theme");
  dir.File("main/sound/music/SS_KOLV_Main.mp3", "kolv theme, longer");
  dir.File("main/video/intro.RoQ", "game movie");
  dir.File("main/video/intro.mp3", "game sound");
  dir.File("main/video/KOLVintro.RoQ", "kolv movie, longer");
  dir.File("main/video/KOLVintro.mp3", "kolv sound, longer");
  dir.File("main/video/2015intro.RoQ", "logo 2015");
  dir.File("main/video/EAlogo.roq", "logo ea");
}

struct ScriptRun {
  std::vector<std::string> steps;  // the plan, or what the real run did
  std::string out;                 // what a person would have seen
};

// Runs `script` with the launcher's windows in `dir`, on `files` over the real folder.
ScriptRun RunScript(const GameDir& dir, const std::string& script, const std::string& commandLine, bool dry) {
  std::unique_ptr<FileSystem> real = MakeGameFileSystem(dir.Root());
  std::ostringstream out;
  ui::HeadlessToolkit toolkit(out);
  ScriptRun run;
  StepRecorder recorder(*real);
  DryRunFileSystem planner(*real, PathSeparator(), [&](const std::string& line) { run.steps.push_back(line); });
  FileSystem& files = dry ? static_cast<FileSystem&>(planner) : recorder;
  RecordingStarter starts;
  ui::Windows windows(toolkit, files, starts, dir.Root(), PathSeparator());
  windows.Main(dir.Root(), commandLine);
  std::ostringstream errors;
  ui::Script driver(windows, toolkit, errors);
  std::istringstream input(script);
  driver.Run(input);
  windows.EndOfProgram();
  if (!dry) run.steps = recorder.steps;
  run.out = out.str();
  return run;
}

TEST(DryRun, PlansExactlyTheStepsOfTheRealRun) {
  const struct {
    const char* script;
    const char* commandLine;
  } cases[] = {
      {"mod\nanswer yes\nexit\n", ""},
      {"only-activate\nmod\nstandard\nmod\nanswer no\nexit\n", ""},
      {"mod\nstandard\nmod\nanswer yes\nexit\n", ""},
      {"standard\nanswer no\nexit\n", "+set a 1"},
      {"", "-kolvdev"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    GameDir dryDir;
    GameDir realDir;
    Folder(dryDir);
    Folder(realDir);
    const std::vector<std::string> before = dryDir.List();
    const ScriptRun dry = RunScript(dryDir, c.script, c.commandLine, true);
    const ScriptRun real = RunScript(realDir, c.script, c.commandLine, false);
    EXPECT_FALSE(real.steps.empty());
    EXPECT_EQ(Spelling(dry.steps), Spelling(real.steps));
    EXPECT_EQ(dryDir.List(), before);
    EXPECT_EQ(dryDir.List("main/video"), std::vector<std::string>({"2015intro.RoQ", "EAlogo.roq", "KOLVintro.RoQ",
                                                                   "KOLVintro.mp3", "intro.RoQ", "intro.mp3"}));
  }
}

// Later planned steps see the earlier ones: a name the plan took is taken, one it freed is free,
// a copy has the length of what it was copied from, a moved folder keeps its contents.
TEST(DryRun, TheOverlayIsWhatLaterCallsSee) {
  GameDir dir;
  dir.File("main/a.pk3", "aaaa");
  dir.File("main/b.hpa", "bb");
  dir.File("main/maps/m.bsp", "map");
  std::unique_ptr<FileSystem> real = MakeGameFileSystem(dir.Root());
  std::vector<std::string> plan;
  DryRunFileSystem dry(*real, PathSeparator(), [&](const std::string& line) { plan.push_back(line); });
  EXPECT_TRUE(dry.Rename({"main", "A.PK3"}, {"main", "a.hpa"}));
  EXPECT_EQ(dry.FilePresence({"main", "a.pk3"}), Presence::Missing);
  EXPECT_TRUE(dry.ExistsAsFile({"main", "A.HPA"}));
  EXPECT_FALSE(dry.Rename({"main", "b.hpa"}, {"main", "A.hpa"}));  // a letter-case variant has the name
  EXPECT_EQ(dry.LastFailure().cause, FailureCause::Taken);
  EXPECT_FALSE(dry.Remove({"main", "a.pk3"}));
  EXPECT_EQ(dry.LastFailure().cause, FailureCause::Missing);
  EXPECT_TRUE(dry.Copy({"main", "a.hpa"}, {"main", "c.pk3"}));
  std::uint64_t bytes = 0;
  EXPECT_TRUE(dry.Length({"main", "c.pk3"}, bytes));
  EXPECT_EQ(bytes, 4u);
  EXPECT_TRUE(dry.Rename({"main", "maps"}, {"main", "Xmaps"}));
  EXPECT_TRUE(dry.ExistsAsFile({"main", "xmaps", "m.bsp"}));
  EXPECT_FALSE(dry.Exists({"main", "maps"}));
  std::vector<std::string> names;
  EXPECT_TRUE(dry.Enumerate({"main"}, ".HPA", names));
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("b.hpa", "a.hpa"));
  EXPECT_TRUE(dry.Remove({"main", "A.hpa"}));
  EXPECT_TRUE(dry.Rename({"main", "Xmaps"}, {"main", "maps"}));  // back under its own name
  EXPECT_TRUE(dry.ExistsAsFile({"main", "maps", "m.bsp"}));
  EXPECT_EQ(Spelling(dry.FullPath({"main", "MAPS"})), Spelling(real->FullPath({"main", "maps"})));
  const std::string s(1, PathSeparator());
  EXPECT_EQ(Spelling(plan), Spelling(std::vector<std::string>{
                                "would rename main" + s + "a.pk3 -> main" + s + "a.hpa",
                                "would copy main" + s + "a.hpa -> main" + s + "c.pk3",
                                "would rename main" + s + "maps -> main" + s + "Xmaps",
                                "would delete main" + s + "a.hpa",
                                "would rename main" + s + "Xmaps -> main" + s + "maps",
                            }));
  EXPECT_THAT(dir.List(), ElementsAre("a.pk3", "b.hpa", "maps/"));
}

// The options come out of the command line as the platform gave it; what is left keeps its
// quoting for the game.
TEST(HeadlessOptionsText, TheRestKeepsItsQuoting) {
  using Action = ui::HeadlessOptions::Action;
  const struct {
    const char* text;
    Action action;
    bool dryRun;
    const char* commandLine;
  } cases[] = {
      {R"(--dry-run +set name "John Doe")", Action::Run, true, R"(+set name "John Doe")"},
      {R"(+set name "John Doe" --dry-run)", Action::Run, true, R"(+set name "John Doe" )"},
      {R"("--dry-run x")", Action::UsageError, false, R"("--dry-run x")"},
      {R"(-- "--dry-run" --status)", Action::Run, false, R"("--dry-run" --status)"},
      {R"(--dry-run " -kolvdev ")", Action::Run, true, " -kolvdev "},
      {R"(--status --format json)", Action::Status, false, ""},
      {R"(--status --format)", Action::UsageError, false, ""},
      {R"(  )", Action::Run, false, "  "},
      {R"(-V)", Action::Version, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ui::HeadlessOptions options = ui::ReadHeadlessOptions(c.text);
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.dryRun, c.dryRun);
    if (c.action == Action::Run) {
      EXPECT_EQ(options.commandLine, c.commandLine);
    }
  }
  EXPECT_TRUE(ui::ReadHeadlessOptions("--status --format json").json);
}

TEST(HeadlessExitStatus, TheFirstThatAppliesWins) {
  RunOutcome fine;
  RunOutcome missing;
  missing.gameMissing = true;
  RunOutcome locked;
  locked.folderLocked = true;
  RunOutcome failed;
  failed.failureBoxes = 1;
  RunOutcome startFailed;
  startFailed.failedStarts = 2;
  EXPECT_EQ(ui::RunExitStatus(fine, 0, true), 0);
  EXPECT_EQ(ui::RunExitStatus(fine, 0, false), 1);
  EXPECT_EQ(ui::RunExitStatus(missing, 3, false), 3);
  EXPECT_EQ(ui::RunExitStatus(locked, 0, true), 4);
  EXPECT_EQ(ui::RunExitStatus(failed, 1, false), 5);
  EXPECT_EQ(ui::RunExitStatus(startFailed, 0, true), 5);
  EXPECT_EQ(ui::RunExitStatus(fine, 2, false), 6);
}

TEST(HeadlessStatusText, NamesStayOneLineAndJsonStaysValid) {
  FolderStatus status;
  status.game = PreparedFor::Mixed;
  status.outOfPlaceForModification = {"a\"b\\c.pk3", std::string("tab\there\x01.pk3"), "\xc3\xa9t\xc3\xa9.pk3"};
  status.outOfPlaceForPlain = {std::string("latin1 \xe9t\xe9.hpa"), std::string("cut \xe2\x82.hpa")};
  EXPECT_EQ(ui::StatusText(status, false),
            "prepared for: mixed\n"
            "out of place for modification: a\"b\\c.pk3\n"
            "out of place for modification: tab\\x09here\\x01.pk3\n"
            "out of place for modification: \xc3\xa9t\xc3\xa9.pk3\n"
            "out of place for plain: latin1 \xe9t\xe9.hpa\n"
            "out of place for plain: cut \xe2\x82.hpa\n");
  EXPECT_EQ(ui::StatusText(status, true),
            R"({"prepared_for":"mixed","out_of_place":[{"name":"a\"b\\c.pk3","for":"modification"},)"
            R"({"name":"tab\u0009here\u0001.pk3","for":"modification"},)"
            "{\"name\":\"\xc3\xa9t\xc3\xa9.pk3\",\"for\":\"modification\"},"
            R"({"name":"latin1 \ufffdt\ufffd.hpa","for":"plain"},{"name":"cut \ufffd\ufffd.hpa","for":"plain"}]})"
            "\n");
}

}  // namespace
}  // namespace kolv2::test
