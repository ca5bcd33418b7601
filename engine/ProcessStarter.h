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
// inherits the current directory. A start that fails is not reported.
class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  virtual void Start(const GameStart& start) = 0;
};

}  // namespace kolv2
