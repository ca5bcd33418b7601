// kolv2-headless: the launcher without windows, for servers and scripts. The game folder is
// the current directory; the arguments, quoted where needed, are the launcher's command line.
// Inputs come one per line on standard input; what a person would see is printed, a line
// for each, on standard output.
#include <iostream>
#include <optional>
#include <string_view>

#include "Options.h"
#include "Script.h"
#include "StandardStreams.h"
#include "app/Version.h"
#include "engine/DryRunFileSystem.h"
#include "engine/FolderStatus.h"
#include "engine/Platform.h"
#include "ui/Session.h"

namespace {

constexpr std::string_view kUsage = R"(Usage: kolv2-headless [--dry-run] [ARG...] [-- GAME-ARG...] < SCRIPT
       kolv2-headless --status [--format=text|json]
       kolv2-headless --help | -h | --version | -V

Runs the Varrowmere 2.0 launcher without windows. The game folder is the current
directory; the arguments are the launcher's command line (-kolvdev, or text passed on
to the game), joined with single blanks, each one that holds a blank, a tab or a double
quote, or is empty, quoted the way Windows programs read their command line.

Options (before --; anywhere among the arguments):
  --dry-run          change nothing and start nothing: print each rename, delete and
                     copy the script would make, in order, as "would rename A -> B",
                     "would delete A", "would copy A -> B", and "would start: <command
                     line>" for a start, besides the usual lines
  --status           print which game the folder is prepared for and change nothing:
                     "prepared for: modification|plain|mixed", and for mixed one line
                     "out of place for modification|plain: <name>" per name in main
                     that Mod Play or Standard Play would change
  --format=json      with --status: the same as one line of JSON,
                     {"prepared_for":...,"out_of_place":[{"name":...,"for":...}]}
  --help, -h         this text;   --version, -V   the version
  --                 ends the options: what follows goes to the launcher as it is
Any other argument that begins with --, and before the first launcher argument any that
begins with - other than -kolvdev (any letter case), is a usage error: nothing is touched.

Inputs, one per line on standard input (blank lines and lines starting with # are skipped):
  mod, standard, exit, info        move onto that hotspot and click it
  only-activate                    move onto the check box and click it
  close                            the main window's close box
  answer yes|no|cancel             the answer to the next question (none queued: cancel)
  move X Y, click, space           pointer move to a client pixel of the main window,
                                   left click, space bar
  info-move X Y, info-click, info-close
                                   the same for the information window, its close box
At the end of input a main window that still exists is closed with its close box.
A line with other words, or more words than its input takes, is reported on standard
error with its line number and does nothing.

Output, one line per thing a person would see (CR LF written as \n, any other control
character as \x and two hex digits):
  box <ok|yes-no-cancel> <none|critical|information>: <text>   a message box
  start: <command line>            the game was started
  show <name>, hide <name>         a highlight image or label appears or goes
  Check1 ticked, Check1 unticked   the only-activate box changes
  load MODL, show INFO, hide MODL, destroy INFO, ...   the windows' life
  mci: <command>                   a music command (printed, never played)
  open: <address>                  a web link opened
  text KOLVver: <text>             the information window's version line
A failure message names, on the lines after its sentence, each file and why it failed.

Exit status (the first that applies):
  2  usage error            3  Mohaa.exe not found     4  the folder may not be changed
  5  a step failed (a failure message was shown, or a start of the game failed)
  6  an unknown input line  7  --status: the main folder could not be read
  1  standard output could not be written              0  everything ran, nothing failed
)";

// Output that could not be written ends with a word on standard error and status 1.
bool OutputWritten() {
  if (std::cout.flush()) return true;
  std::cerr << "kolv2-headless: standard output could not be written" << std::endl;
  return false;
}

int EndStatus() { return OutputWritten() ? kolv2::ui::kExitFine : kolv2::ui::kExitOutputFailed; }

// The script on standard input drives the windows; what they show goes to standard output.
struct ScriptFrontEnd final : kolv2::ui::FrontEnd {
  kolv2::ui::HeadlessToolkit toolkit{std::cout};
  int badLines = 0;
  kolv2::ui::Toolkit& Kit() override { return toolkit; }
  void RunEvents(kolv2::ui::Windows& windows) override {
    kolv2::ui::Script script(windows, toolkit, std::cerr);
    script.Run(std::cin);
    badLines = script.BadLines();
  }
};

// --status: reads the folder and changes nothing.
int ShowStatus(bool json) {
  using namespace kolv2;
  std::string gameRoot;
  std::unique_ptr<FileSystem> files = OpenCurrentGameFolder(gameRoot);
  if (!files->ExistsAsFile(RelPath{"mohaa.exe"})) {
    std::cerr << "kolv2-headless: " << kMissingGameMessage << std::endl;
    return ui::kExitGameNotFound;
  }
  FolderStatus status;
  FileFailure failure;
  if (!ReadFolderStatus(*files, status, failure)) {
    std::cerr << "kolv2-headless: the folder main could not be read: " << ui::OneLine(CauseInWords(failure))
              << std::endl;
    return ui::kExitUnreadable;
  }
  std::cout << ui::StatusText(status, json);
  return EndStatus();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kolv2;
  ui::PrepareStandardStreams();
  const ui::HeadlessOptions options = ui::ReadHeadlessOptions(LauncherCommandLine(argc, argv));
  switch (options.action) {
    case ui::HeadlessOptions::Action::UsageError:
      std::cerr << "kolv2-headless: " << ui::OneLine(options.error) << "\n\n" << kUsage << std::flush;
      return ui::kExitUsage;
    case ui::HeadlessOptions::Action::Help: std::cout << kUsage; return EndStatus();
    case ui::HeadlessOptions::Action::Version:
      std::cout << "kolv2-headless " << KOLV2_VERSION_TEXT << "\n";
      return EndStatus();
    case ui::HeadlessOptions::Action::Status: return ShowStatus(options.json);
    case ui::HeadlessOptions::Action::Run: break;
  }
  ScriptFrontEnd frontEnd;
  // A dry run plans on the real folder through an overlay and starts nothing; a real run prints
  // each start of the game.
  std::optional<DryRunFileSystem> dry;
  std::optional<ui::PrintingStarter> printing;
  ui::DryRunStarter dryStarter(frontEnd.toolkit);
  ui::SessionSetup setup;
  // A script cannot answer an elevation prompt: a folder it may not change ends with the
  // message. A dry run leaves out the check, whose probe would write in the folder.
  setup.startupChecks = !options.dryRun;
  setup.files = [&](FileSystem& real) -> FileSystem& {
    if (!options.dryRun) return real;
    return dry.emplace(real, PathSeparator(), [&frontEnd](const std::string& line) { frontEnd.toolkit.Print(line); });
  };
  setup.starter = [&](ProcessStarter& real) -> ProcessStarter& {
    if (options.dryRun) return dryStarter;
    return printing.emplace(real, frontEnd.toolkit);
  };
  const RunOutcome outcome = ui::RunSession(frontEnd, options.commandLine, setup);
  return ui::RunExitStatus(outcome, frontEnd.badLines, OutputWritten());
}
