#pragma once

#include <string>

namespace kolv2 {

// Whether this process may create, rename and delete entries in a folder.
struct FolderRights {
  bool mayChange = true;
  // When it may not: the text for the player, naming the folder, what is missing and what to do.
  std::string message;
};

}  // namespace kolv2
