/*
 * Plans file operations over the real game folder without changing it: each real folder's planned
 * changes sit in a Delta keyed by its lowercased path, holding hidden real names and added
 * entries. Find resolves a path one name at a time through FindIn, which merges the real entry
 * with the planned ones under the exact-name-wins rule, and Variants counts case-insensitive
 * matches so that taken names are refused. Rename, Remove and Copy resolve their names first, then
 * Take the source and record additions, and report one line per step. A refused step stores its
 * cause for LastFailure.
 */
#include "DryRunFileSystem.h"

#include <algorithm>

#include "AsciiCase.h"

namespace kolv2 {
namespace {

// A name that stays one name in its folder on every platform.
bool UsableName(const std::string& name) {
  // Rejects empty, ".", ".." and names holding '/', '\\' or NUL; the explicit length of 3 keeps
  // the NUL inside the character set.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool EndsWithIgnoringCase(const std::string& name, std::string_view extension) {
  return name.size() >= extension.size() &&
         EqualsIgnoringCase(std::string_view(name).substr(name.size() - extension.size()), extension);
}

}  // namespace

// Real folders are keyed without regard to case: the platform's lookups ignore it too.
std::string DryRunFileSystem::Key(const RelPath& realFolder) {
  std::string key;
  // Every part ends in '/', so the game folder's key is empty and {"main", "video"} gives
  // "main/video/".
  for (const std::string& part : realFolder.parts) (key += LowerAscii(part)) += '/';
  return key;
}

std::string DryRunFileSystem::Shown(const RelPath& path) const {
  std::string shown;
  for (const std::string& part : path.parts) {
    if (!shown.empty()) shown += separator_;
    shown += part;
  }
  return shown;
}

bool DryRunFileSystem::Fail(FailureCause cause) {
  failure_ = FileFailure{cause, {}};
  return false;
}

DryRunFileSystem::Found DryRunFileSystem::FindIn(const RelPath& realFolder, const RelPath& shownFolder,
                                                 const std::string& name) {
  Found found;
  found.folder = realFolder;
  const auto delta = deltas_.find(Key(realFolder));
  std::vector<const Added*> addedVariants;
  if (delta != deltas_.end()) {
    for (const Added& added : delta->second.added)
      if (EqualsIgnoringCase(added.name, name)) addedVariants.push_back(&added);
  }
  std::string spelled;
  // RealEntry ignores the plan; hidden names are then tested by the on-disk spelling it returns.
  const Presence realPresence = RealEntry(realFolder, name, spelled);
  const bool realVisible = realPresence == Presence::Present &&
                           (delta == deltas_.end() || delta->second.hidden.count(LowerAscii(spelled)) == 0);

  auto useAdded = [&](const Added& added) {
    found.presence = Presence::Present;
    found.name = added.name;
    found.added = true;
    found.isFolder = added.folder;
    found.origin = added.origin;
    found.moved = added.moved;
  };
  auto useReal = [&] {
    found.presence = Presence::Present;
    found.name = spelled;
    // The entry counts as a folder whenever the real system finds no plain file under that name.
    found.isFolder = real_.FilePresence(realFolder.Child(spelled)) != Presence::Present;
    found.origin = realFolder.Child(spelled);
  };
  // The exact name wins; otherwise one variant is the name, several are twins.
  const auto exact =
      std::find_if(addedVariants.begin(), addedVariants.end(), [&](const Added* added) { return added->name == name; });
  if (exact != addedVariants.end()) {
    useAdded(**exact);
  } else if (realVisible && spelled == name) {
    useReal();
  } else {
    // A real Ambiguous answer counts as two, so it alone makes the name ambiguous; asking
    // "Map.pk3" with real "map.pk3" visible and a planned "MAP.pk3" gives 2 variants, so the
    // answer is Ambiguous.
    const size_t variants =
        addedVariants.size() + (realVisible ? 1 : 0) + (realPresence == Presence::Ambiguous ? 2 : 0);
    if (variants > 1) {
      found.presence = Presence::Ambiguous;
    } else if (variants == 1) {
      if (realVisible)
        useReal();
      else
        useAdded(*addedVariants.front());
    }
  }
  // When nothing is Present, the asked-for name is kept so that the reported path shows what was
  // looked up.
  found.shown = shownFolder.Child(found.presence == Presence::Present ? found.name : name);
  return found;
}

DryRunFileSystem::Found DryRunFileSystem::Find(const RelPath& path) {
  Found found;
  found.presence = Presence::Present;
  // An empty path resolves to the game folder, with an empty origin.
  found.isFolder = true;  // the game folder itself
  for (const std::string& part : path.parts) {
    // The walk stops at the first missing or ambiguous name, and a file in the middle of the path
    // makes the rest Missing.
    if (found.presence != Presence::Present) break;
    if (!found.isFolder) {
      found.presence = Presence::Missing;
      break;
    }
    // Each step descends through origin, so a folder renamed by the plan still resolves its
    // children in the real folder it came from.
    found = FindIn(found.origin, found.shown, part);
  }
  return found;
}

int DryRunFileSystem::Variants(const RelPath& realFolder, const std::string& name, const std::string* except) {
  int count = 0;
  const auto delta = deltas_.find(Key(realFolder));
  if (delta != deltas_.end()) {
    for (const Added& added : delta->second.added)
      if (EqualsIgnoringCase(added.name, name) && !(except && added.name == *except)) ++count;
  }
  std::string spelled;
  const Presence presence = RealEntry(realFolder, name, spelled);
  // Real twins count as two whatever except names, so they always block.
  if (presence == Presence::Ambiguous) return count + 2;
  const bool hidden = delta != deltas_.end() && delta->second.hidden.count(LowerAscii(spelled)) != 0;
  // A hidden real entry, or one spelled exactly as except, is not counted.
  if (presence == Presence::Present && !hidden && !(except && spelled == *except)) ++count;
  return count;
}

Presence DryRunFileSystem::RealEntry(const RelPath& realFolder, const std::string& name, std::string& spelled) {
  spelled = name;
  if (!UsableName(name)) return Presence::Missing;
  const RelPath realPath = realFolder.Child(name);
  const Presence presence = real_.EntryPresence(realPath);
  if (presence == Presence::Present) {
    const std::string full = real_.FullPath(realPath);
    const size_t cut = full.rfind(separator_);
    // The on-disk letters come from the last component of the real full path; if that does not
    // match the name, spelled stays as asked.
    if (cut != std::string::npos && EqualsIgnoringCase(full.substr(cut + 1), name)) spelled = full.substr(cut + 1);
  }
  return presence;
}

void DryRunFileSystem::Take(const Found& entry) {
  Delta& delta = deltas_[Key(entry.folder)];
  if (entry.added) {
    // The entry comes straight from Find, so its added name is in this folder's list.
    delta.added.erase(std::find_if(delta.added.begin(), delta.added.end(),
                                   [&](const Added& added) { return added.name == entry.name; }));
  } else {
    // Hidden by its lowercased on-disk spelling, the form that FindIn and Variants test against.
    delta.hidden.insert(LowerAscii(entry.name));
  }
}

Presence DryRunFileSystem::FilePresence(const RelPath& path) {
  const Found found = Find(path);
  // Folders answer Missing, because only plain files count as files.
  if (found.presence == Presence::Present && found.isFolder) return Presence::Missing;
  return found.presence;
}

Presence DryRunFileSystem::EntryPresence(const RelPath& path) {
  // The game folder itself always exists.
  if (path.parts.empty()) return Presence::Present;
  return Find(path).presence;
}

bool DryRunFileSystem::SameEntry(const RelPath& name, const RelPath& written) {
  if (name.parts.empty() || written.parts.empty()) return false;
  const Found entry = Find(name);
  const Found target = Find(written);
  if (entry.presence != Presence::Present || target.presence != Presence::Present) return false;
  if (!entry.added && !target.added) {
    // Two real entries: the platform tells whether they are one, and whether a twin would stay;
    // a planned entry of a name differing only in letter case would stay too.
    const auto delta = deltas_.find(Key(target.folder));
    const bool plannedTwin =
        delta != deltas_.end() &&
        std::any_of(delta->second.added.begin(), delta->second.added.end(),
                    [&](const Added& added) { return EqualsIgnoringCase(added.name, written.Leaf()); });
    // A planned case variant of the written name would remain after the delete, so the name would
    // not be freed.
    return !plannedTwin && real_.SameEntry(entry.origin, target.origin);
  }
  // When a planned entry is involved, both paths must resolve to one entry in one folder.
  if (Key(entry.folder) != Key(target.folder) || entry.name != target.name || entry.added != target.added) return false;
  // The entry's own name is excepted, so any remaining count is another variant that would keep
  // the name taken.
  return Variants(target.folder, written.Leaf(), &target.name) == 0;
}

bool DryRunFileSystem::Enumerate(const RelPath& folder, std::string_view extension, std::vector<std::string>& names) {
  names.clear();
  const Found found = Find(folder);
  // Matches the contract that a missing folder lists nothing and still succeeds.
  if (found.presence == Presence::Missing) return true;  // as a missing folder answers
  if (found.presence == Presence::Ambiguous) return Fail(FailureCause::Twins);
  if (!found.isFolder) return Fail(FailureCause::Missing);
  if (!real_.Enumerate(found.origin, extension, names)) {
    failure_ = real_.LastFailure();
    return false;
  }
  // Real names are filtered through the origin folder's hidden set, then planned files with the
  // extension are appended after them.
  const auto delta = deltas_.find(Key(found.origin));
  if (delta == deltas_.end()) return true;
  names.erase(
      std::remove_if(names.begin(), names.end(),
                     [&](const std::string& name) { return delta->second.hidden.count(LowerAscii(name)) != 0; }),
      names.end());
  for (const Added& added : delta->second.added)
    if (!added.folder && EndsWithIgnoringCase(added.name, extension)) names.push_back(added.name);
  return true;
}

bool DryRunFileSystem::Rename(const RelPath& from, const RelPath& to) {
  if (from.parts.empty() || to.parts.empty() || !UsableName(to.Leaf())) return Fail(FailureCause::Unknown);
  const Found source = Find(from);
  if (source.presence != Presence::Present) {
    return Fail(source.presence == Presence::Ambiguous ? FailureCause::Twins : FailureCause::Missing);
  }
  const Found folder = Find(to.Parent());
  if (folder.presence != Presence::Present || !folder.isFolder) return Fail(FailureCause::Missing);
  // Only the source itself may hold a variant of the new name (a change of letter case).
  const bool sameFolder = Key(folder.origin) == Key(source.folder);
  // In the same folder the source's own name is excepted, so renaming "a.pk3" to "A.pk3" passes;
  // elsewhere any variant makes the name taken.
  if (Variants(folder.origin, to.Leaf(), sameFolder ? &source.name : nullptr) > 0) return Fail(FailureCause::Taken);
  Take(source);
  Delta& delta = deltas_[Key(folder.origin)];
  // A real entry, or a planned one that is a real entry moved, moves as itself; a planned copy
  // does not.
  const bool realEntry = !source.added || source.moved;
  // Renaming a.pk3 to a.hpa hides "a.pk3" and adds a moved "a.hpa"; renaming it back erases that
  // addition here and the hiding below, leaving no change planned.
  if (realEntry && source.added && Key(source.origin.Parent()) == Key(folder.origin) &&
      source.origin.Leaf() == to.Leaf()) {
    delta.hidden.erase(LowerAscii(to.Leaf()));  // a real entry back under its own name
  } else {
    // A copy keeps the contents it was planned with; a real entry moves as itself.
    delta.added.push_back(Added{to.Leaf(), source.isFolder, source.origin, realEntry});
  }
  report_("would rename " + Shown(source.shown) + " -> " + Shown(folder.shown.Child(to.Leaf())));
  return true;
}

bool DryRunFileSystem::Remove(const RelPath& path) {
  if (path.parts.empty()) return Fail(FailureCause::Unknown);
  const Found found = Find(path);
  if (found.presence != Presence::Present) {
    return Fail(found.presence == Presence::Ambiguous ? FailureCause::Twins : FailureCause::Missing);
  }
  // Only plain files are removed.
  if (found.isFolder) return Fail(FailureCause::Unknown);
  Take(found);
  report_("would delete " + Shown(found.shown));
  return true;
}

bool DryRunFileSystem::Copy(const RelPath& from, const RelPath& to) {
  if (from.parts.empty() || to.parts.empty() || !UsableName(to.Leaf())) return Fail(FailureCause::Unknown);
  const Found source = Find(from);
  if (source.presence != Presence::Present) {
    return Fail(source.presence == Presence::Ambiguous ? FailureCause::Twins : FailureCause::Missing);
  }
  if (source.isFolder) return Fail(FailureCause::Unknown);
  const Found folder = Find(to.Parent());
  if (folder.presence != Presence::Present || !folder.isFolder) return Fail(FailureCause::Missing);
  if (Variants(folder.origin, to.Leaf(), nullptr) > 0) return Fail(FailureCause::Taken);
  // The copy's origin is the source's origin, so a copy of a planned copy still reads the first
  // real file.
  deltas_[Key(folder.origin)].added.push_back(Added{to.Leaf(), false, source.origin, false});
  report_("would copy " + Shown(source.shown) + " -> " + Shown(folder.shown.Child(to.Leaf())));
  return true;
}

bool DryRunFileSystem::Length(const RelPath& path, std::uint64_t& bytes) {
  const Found found = Find(path);
  if (found.presence != Presence::Present) {
    return Fail(found.presence == Presence::Ambiguous ? FailureCause::Twins : FailureCause::Missing);
  }
  if (found.isFolder) return Fail(FailureCause::Unknown);
  // Reads the real origin, so a planned copy or move reports the length of the real file it came
  // from.
  if (real_.Length(found.origin, bytes)) return true;
  failure_ = real_.LastFailure();
  return false;
}

std::string DryRunFileSystem::FullPath(const RelPath& path) {
  std::string full = real_.FullPath(RelPath{});
  const Found found = Find(path);
  // Names that the plan does not hold keep the letters asked for.
  for (size_t i = 0; i < path.parts.size(); ++i) {
    full += separator_;
    // Past the point where Find stopped, the asked letters are used.
    full += i < found.shown.parts.size() ? found.shown.parts[i] : path.parts[i];
  }
  return full;
}

}  // namespace kolv2
