#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/FolderRights.h"

namespace kolv2 {

// What start-up asks of the platform before anything in the game folder changes. The real one
// forwards to the platform's functions (PlatformStartupChecks); tests fake it.
class StartupChecks {
 public:
  virtual ~StartupChecks() = default;
  // Whether the launcher may change entries in `folder` (the main folder's full path).
  virtual FolderRights CheckFolder(const std::string& folder) = 0;
  // Whether this launcher may ask for administrator rights at all: only the window build on
  // Windows, and only when it was not itself started by such a request.
  virtual bool MayAskElevation() = 0;
  virtual bool Elevated() = 0;
  // Starts the launcher again with administrator rights in `gameRoot` with the same
  // `commandLine`; true once the new instance has started.
  virtual bool RestartElevated(const std::string& gameRoot, const std::string& commandLine) = 0;
};

// The command line of a launcher started again with administrator rights: Windows may start
// it in its system folder, so the game folder travels in front of the player's own command
// line, which follows unchanged.
std::string ElevatedCommandLine(std::string_view gameRoot, std::string_view commandLine);

struct ElevatedStart {
  std::string gameRoot;
  std::string commandLine;  // the player's own command line, as the first instance had it
};

// The game folder and the player's command line of a launcher started by ElevatedCommandLine;
// nothing for any other command line, which then stays the player's as it is.
std::optional<ElevatedStart> ReadElevatedStart(std::string_view commandLine);

}  // namespace kolv2
