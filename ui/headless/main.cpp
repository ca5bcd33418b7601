// kolv2-headless: the launcher without windows, for servers and scripts. The game folder is
// the current directory; the arguments, quoted where needed, are the launcher's command line.
// Inputs come one per line on standard input; what a person would see is printed, a line
// for each, on standard output.
#include <iostream>
#include <string_view>

#include "Script.h"
#include "StandardStreams.h"
#include "app/PlatformStartupChecks.h"
#include "app/Version.h"
#include "engine/Platform.h"

namespace {

constexpr std::string_view kUsage = R"(Usage: kolv2-headless [ARG...] < SCRIPT
       kolv2-headless --help | -h | --version

Runs the Varrowmere 2.0 launcher without windows. The game folder is the current
directory; the arguments are the launcher's command line (-kolvdev, or text passed on
to the game), joined with single blanks, each one that holds a blank, a tab or a double
quote, or is empty, quoted the way Windows programs read their command line.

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
Unknown input lines are reported on standard error. The exit status is 0 whenever
the launcher ended as it is meant to, 1 when standard output could not be written.
)";

// Output that could not be written ends with a word on standard error and status 1.
int EndStatus() {
  if (std::cout.flush()) return 0;
  std::cerr << "kolv2-headless: standard output could not be written" << std::endl;
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kolv2;
  ui::PrepareStandardStreams();
  // Asked for alone, help and version answer without touching any folder; with other
  // arguments these words are part of the launcher's command line like any text.
  if (argc == 2) {
    const std::string_view only = argv[1];
    if (only == "--help" || only == "-h") {
      std::cout << kUsage;
      return EndStatus();
    }
    if (only == "--version") {
      std::cout << "kolv2-headless " << KOLV2_VERSION_TEXT << "\n";
      return EndStatus();
    }
  }
  ui::HeadlessToolkit toolkit(std::cout);
  std::string gameRoot;
  std::unique_ptr<FileSystem> files = OpenCurrentGameFolder(gameRoot);
  std::unique_ptr<ProcessStarter> process = MakeProcessStarter();
  ui::PrintingStarter printing(*process, toolkit);
  ui::Windows windows(toolkit, *files, printing, ExecutableFolder(), PathSeparator());
  // A script cannot answer an elevation prompt: a folder it may not change ends with the message.
  PlatformStartupChecks checks(/*mayAskElevation=*/false);
  windows.App().UseStartupChecks(checks);

  windows.Main(gameRoot, LauncherCommandLine(argc, argv));
  ui::Script script(windows, toolkit, std::cerr);
  script.Run(std::cin);
  windows.EndOfProgram();
  return EndStatus();
}
