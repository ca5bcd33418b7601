#pragma once

#include <string>

namespace kolv2 {

// One start of the game, described twice: as the command line the launcher reports, and as
// the program to run with its argument text.
struct GameStart {
  std::string commandLine;  // the game's full path, one blank, then `arguments`
  std::string program;      // full path of the executable, as found on disk
  std::string arguments;    // argument text, split by the Windows command-line rules
};

// Starts a program without waiting for it and without keeping any handle of it. The program
// inherits the current directory; its standard input, output and error are the null device,
// and it inherits no other open file of the launcher, so it can neither read the launcher's
// input nor keep the launcher's callers waiting on its output.
class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  // Returns true once the program runs. Returns false when it could not be started, with
  // `reason` set to why, in words for the user (one line, no final full stop).
  virtual bool Start(const GameStart& start, std::string& reason) = 0;
};

}  // namespace kolv2
