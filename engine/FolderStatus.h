#pragma once

#include <string>
#include <vector>

#include "FileSystem.h"

namespace kolv2 {

// Which game the main folder is prepared for, judged by the names that decide what the game
// loads: the archives and the loose asset folders. The theme and the intro are left out: only
// activate and a command line leave the intro alone on purpose.
enum class PreparedFor { Modification, Plain, Mixed };

struct FolderStatus {
  PreparedFor game = PreparedFor::Plain;
  // For a mixed folder: the names in main that Mod Play would change (out of place for the
  // modification) and those that Standard Play would change (out of place for the plain
  // game), each in name order. Empty otherwise.
  std::vector<std::string> outOfPlaceForModification;
  std::vector<std::string> outOfPlaceForPlain;
};

// Reads the main folder and changes nothing. A folder prepared for both (no archive of the
// modification at all, nothing parked) is the plain game. False, with `failure` set, when the
// main folder could not be read.
bool ReadFolderStatus(FileSystem& files, FolderStatus& status, FileFailure& failure);

}  // namespace kolv2
