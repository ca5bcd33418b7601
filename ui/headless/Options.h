#pragma once

#include <string>
#include <string_view>

#include "app/Launcher.h"
#include "engine/FolderStatus.h"

namespace kolv2::ui {

// What kolv2-headless was asked to do by its command line.
struct HeadlessOptions {
  enum class Action { Run, Help, Version, Status, UsageError };
  Action action = Action::Run;
  bool dryRun = false;
  bool json = false;        // --status --format=json
  std::string commandLine;  // the launcher's command line: the text without the options
  std::string error;        // for a usage error: what is wrong, one line
};

// Reads kolv2-headless's own options out of its command line (the text after the program's
// name, split the way Windows programs split theirs). Until "--", which ends the options and
// is dropped, every argument that begins with "--" must be an option of kolv2-headless. Of the
// arguments before the first one kept for the launcher, one that begins with a single "-" must
// be -h, -V or the developer switch -kolvdev (any letter case, blanks around it allowed); after
// that, such arguments are the game's ("+set sensitivity -2"). The remaining text keeps its
// quoting as it was given.
HeadlessOptions ReadHeadlessOptions(std::string_view commandLine);

// The exit statuses of kolv2-headless. When several apply, the one listed first here wins
// (after a usage error nothing runs at all).
enum HeadlessExit : int {
  kExitFine = 0,          // every input ran and nothing failed
  kExitUsage = 2,         // an unknown option or a wrong combination: nothing was touched
  kExitGameNotFound = 3,  // no mohaa.exe in the current directory
  kExitFolderLocked = 4,  // the launcher may not change the main folder
  kExitStepFailed = 5,    // a failure message was shown, or a start of the game failed
  kExitBadInput = 6,      // a line of the script was unknown and skipped
  kExitUnreadable = 7,    // --status: the main folder could not be read
  kExitOutputFailed = 1,  // standard output could not be written (the run itself went well)
};

// The exit status of a run from what it did, the script's unknown lines and its output.
int RunExitStatus(const RunOutcome& outcome, int badLines, bool outputWritten);

// What --status prints: "prepared for: <modification|plain|mixed>", then for a mixed folder
// one "out of place for <modification|plain>: <name>" line per name; or the same as one line
// of JSON.
std::string StatusText(const FolderStatus& status, bool json);

}  // namespace kolv2::ui
