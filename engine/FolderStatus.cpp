#include "FolderStatus.h"

#include <algorithm>

#include "GameFolder.h"

namespace kolv2 {
namespace {

// The name of an entry of main as it is on disk.
std::string OnDisk(FileSystem& files, const RelPath& path) {
  const std::string full = files.FullPath(path);
  const std::string parent = files.FullPath(path.Parent());
  if (full.size() > parent.size() + 1 && full.compare(0, parent.size(), parent) == 0)
    return full.substr(parent.size() + 1);
  return path.Leaf();
}

}  // namespace

bool ReadFolderStatus(FileSystem& files, FolderStatus& status, FileFailure& failure) {
  const RelPath main{"main"};
  status = FolderStatus{};
  std::vector<std::string> active;
  std::vector<std::string> parked;
  if (!files.Enumerate(main, ".pk3", active)) {
    failure = files.LastFailure();
    return false;
  }
  if (!files.Enumerate(main, ".hpa", parked)) {
    failure = files.LastFailure();
    return false;
  }
  std::vector<std::string> forModification;
  std::vector<std::string> forPlain;
  // The steps of Mod Play and Standard Play, as tests of what they would change.
  for (const std::string& name : active) {
    const bool modification = IsModificationArchive(name);
    if (!modification && !IsGameArchive(name)) forModification.push_back(name);
    if (modification) forPlain.push_back(name);
  }
  for (const std::string& name : parked) (IsModificationArchive(name) ? forModification : forPlain).push_back(name);
  for (std::string_view folder : kAssetFolders) {
    const RelPath activeFolder = main.Child(std::string(folder));
    const RelPath parkedFolder = main.Child("x" + std::string(folder));
    if (files.EntryPresence(activeFolder) != Presence::Missing) forModification.push_back(OnDisk(files, activeFolder));
    if (files.EntryPresence(parkedFolder) != Presence::Missing) forPlain.push_back(OnDisk(files, parkedFolder));
  }
  // Nothing for Standard Play to change: the plain game, whether or not the modification's
  // archives are there at all. Nothing for Mod Play to change, with an archive of the
  // modification active: the modification.
  if (forPlain.empty()) {
    status.game = PreparedFor::Plain;
  } else if (forModification.empty() && std::any_of(active.begin(), active.end(), IsModificationArchive)) {
    status.game = PreparedFor::Modification;
  } else {
    status.game = PreparedFor::Mixed;
    std::sort(forModification.begin(), forModification.end());
    std::sort(forPlain.begin(), forPlain.end());
    status.outOfPlaceForModification = std::move(forModification);
    status.outOfPlaceForPlain = std::move(forPlain);
  }
  return true;
}

}  // namespace kolv2
