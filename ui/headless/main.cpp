// kolv2-headless: the launcher without windows, for servers and scripts. The game folder is
// the current directory; the arguments, joined with blanks, are the launcher's command line.
// Inputs come one per line on standard input; what a person would see is printed, a line
// for each, on standard output.
#include <iostream>
#include <string_view>

#include "Script.h"
#include "engine/Platform.h"

namespace {

constexpr std::string_view kUsage = R"(Usage: kolv2-headless [ARG...] < SCRIPT
       kolv2-headless --help | -h | --version

Runs the Varrowmere 2.0 launcher without windows. The game folder is the current
directory; the arguments, joined with single blanks, are the launcher's command line
(-kolvdev, or text passed on to the game).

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

Output, one line per thing a person would see:
  box <ok|yes-no-cancel> <none|critical|information>: <text>   a message box (CR LF as 
)
  start: <command line>            the game is started
  show <name>, hide <name>         a highlight image or label appears or goes
  Check1 ticked, Check1 unticked   the only-activate box changes
  load MODL, show INFO, hide MODL, destroy INFO, ...   the windows' life
  mci: <command>                   a music command (printed, never played)
  open: <address>                  a web link opened
  text KOLVver: <text>             the information window's version line
Unknown input lines are reported on standard error. The exit status is 0 whenever
the launcher ended as it is meant to.
)";

}  // namespace

int main(int argc, char** argv) {
  using namespace kolv2;
  // Asked for alone, help and version answer without touching any folder; with other
  // arguments these words are part of the launcher's command line like any text.
  if (argc == 2) {
    const std::string_view only = argv[1];
    if (only == "--help" || only == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (only == "--version") {
      std::cout << "kolv2-headless " << KOLV2_VERSION << "\n";
      return 0;
    }
  }
  ui::HeadlessToolkit toolkit(std::cout);
  const std::string gameRoot = CurrentDirectory();
  std::unique_ptr<FileSystem> files = MakeGameFileSystem(gameRoot);
  std::unique_ptr<ProcessStarter> process = MakeProcessStarter();
  ui::PrintingStarter printing(*process, toolkit);
  ui::Windows windows(toolkit, *files, printing, ExecutableFolder(), PathSeparator());

  windows.Main(gameRoot, LauncherCommandLine(argc, argv));
  ui::Script script(windows, toolkit, std::cerr);
  script.Run(std::cin);
  windows.EndOfProgram();
  return 0;
}
