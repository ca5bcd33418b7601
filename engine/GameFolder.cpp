#include "GameFolder.h"

#include <algorithm>

#include "AsciiCase.h"

namespace kolv2 {
namespace {

// The name without its last four characters: "MyMap.PK3" gives "MyMap".
std::string Base(std::string_view name) { return std::string(name.substr(0, name.size() >= 4 ? name.size() - 4 : 0)); }

bool LastThreeAre(std::string_view name, std::string_view three) {
  return name.size() >= 3 && EqualsIgnoringCase(name.substr(name.size() - 3), three);
}

const RelPath kMain{"main"};
const RelPath kMusic{"main", "sound", "music"};
const RelPath kVideo{"main", "video"};

RelPath Music(std::string name) { return kMusic.Child(std::move(name)); }
RelPath Video(std::string name) { return kVideo.Child(std::move(name)); }
RelPath InMain(std::string name) { return kMain.Child(std::move(name)); }

}  // namespace

bool SameFirst13Characters(std::string_view name, std::string_view prefix) {
  constexpr size_t kLength = 13;  // the length of "zzz_kolv2_pak" and "zzz_kolv2_map"
  return name.size() >= kLength && prefix.size() >= kLength &&
         EqualsIgnoringCase(name.substr(0, kLength), prefix.substr(0, kLength));
}

bool IsGameArchive(std::string_view name) {
  return std::any_of(kOriginalPaks.begin(), kOriginalPaks.end(),
                     [&](std::string_view entry) { return EqualsIgnoringCase(name, entry); });
}

bool IsModificationArchive(std::string_view name) {
  return SameFirst13Characters(name, kModPakPrefix) || SameFirst13Characters(name, kMapPakPrefix);
}

std::string ExitPrompt(std::string_view activeGameStatus) {
  std::string prompt =
      "Do you want to leave files and folders as last selected, press [yes], this means that they\r\n"
      "will not be restored back to their original name at this moment. [no] means that all files\r\n"
      "and folders will recive their original name including KOLV MOD files, that could lead to a\r\n"
      "conflict when launching mohaa with the original icon or if you play Spearhead/breakthrough\r\n"
      "(if installed). Select [cancel] if you change activated game before terminating.\r\n\r\n";
  prompt += activeGameStatus;
  return prompt;
}

std::string StartFailureMessage(std::string_view program, std::string_view reason) {
  std::string message = "The game could not be started!\r\n";
  message += program;
  message += "\r\n";
  message += reason;
  return message;
}

// ---- file steps under the failure policy ----

namespace {

constexpr std::string_view kTwinsWords = "several names there differ from it only in letter case; keep one of them";

// At most this many reasons follow the failure sentence; more would only push it off screen.
constexpr size_t kShownReasons = 8;

bool IsPakName(std::string_view name) { return LastThreeAre(name, "pk3") || LastThreeAre(name, "hpa"); }

}  // namespace

std::string GameFolder::Shown(const RelPath& path) {
  const std::string root = files_.FullPath(RelPath{});
  std::string full = files_.FullPath(path);
  if (full.size() > root.size() + 1 && full.compare(0, root.size(), root) == 0) return full.substr(root.size() + 1);
  std::string joined;
  for (const std::string& part : path.parts) joined += (joined.empty() ? "" : "/") + part;
  return joined;
}

void GameFolder::ClearFailures() {
  PendingFailure = false;
  failures_.clear();
}

void GameFolder::Fail(std::string why) {
  PendingFailure = true;
  failures_.push_back(std::move(why));
}

std::string CauseInWords(const FileFailure& failure) {
  switch (failure.cause) {
    case FailureCause::Taken: return "the name is taken";
    case FailureCause::Held: return "another program is using it";
    case FailureCause::Denied: return "permission denied";
    case FailureCause::Full: return "the disk is full";
    case FailureCause::Missing: return "it was not found";
    case FailureCause::Twins: return std::string(kTwinsWords);
    case FailureCause::Unknown: break;
  }
  return failure.detail.empty() ? "the system refused" : failure.detail;
}

void GameFolder::FailedStep(const FileFailure& failure, const std::string& action, const RelPath& target) {
  if (failure.cause == FailureCause::Taken)
    Fail(action + ": " + Shown(target) + " already exists");
  else
    Fail(action + ": " + CauseInWords(failure));
}

bool GameFolder::FileThere(const RelPath& path) {
  const Presence presence = files_.FilePresence(path);
  if (presence == Presence::Ambiguous) Fail(Shown(path) + ": " + std::string(kTwinsWords));
  return presence == Presence::Present;
}

bool GameFolder::EntryThere(const RelPath& path) {
  const Presence presence = files_.EntryPresence(path);
  if (presence == Presence::Ambiguous) Fail(Shown(path) + ": " + std::string(kTwinsWords));
  return presence == Presence::Present;
}

bool GameFolder::RenameOrFail(const RelPath& from, const RelPath& to) {
  if (files_.Rename(from, to)) return true;
  // A failed step changed nothing: its names are still as they were.
  const FileFailure failure = files_.LastFailure();
  const std::string action = Shown(from) + " could not be renamed to " + to.Leaf();
  const std::string fromLeaf = from.Leaf();
  const std::string toLeaf = to.Leaf();
  if (failure.cause == FailureCause::Taken && IsPakName(fromLeaf) && IsPakName(toLeaf) &&
      EqualsIgnoringCase(Base(fromLeaf), Base(toLeaf))) {
    // The same archive active and parked: only the player can tell which one to keep.
    const std::string existing = Shown(to);
    Fail(action + ": " + existing + " already exists. The archive " + Base(toLeaf) +
         " is there twice, active (.pk3) and parked (.hpa): keep the one you want, delete the other or move it out "
         "of the folder, then try again");
    return false;
  }
  FailedStep(failure, action, to);
  return false;
}

void GameFolder::RemoveOrFail(const RelPath& path) {
  if (files_.Remove(path)) return;
  const FileFailure failure = files_.LastFailure();
  FailedStep(failure, Shown(path) + " could not be deleted", path);
}

void GameFolder::RemoveToMakeRoom(const RelPath& path, const RelPath& written) {
  if (files_.SameEntry(path, written)) {
    RemoveOrFail(path);
  } else {
    Fail(Shown(path) + " was not deleted to make room for " + written.Leaf() + ": " + std::string(kTwinsWords));
  }
}

void GameFolder::CopyOrFail(const RelPath& from, const RelPath& to) {
  if (files_.Copy(from, to)) return;
  const FileFailure failure = files_.LastFailure();
  FailedStep(failure, Shown(from) + " could not be copied to " + to.Leaf(), to);
}

std::vector<std::string> GameFolder::EnumerateOrFail(std::string_view extension) {
  std::vector<std::string> names;
  if (!files_.Enumerate(kMain, extension, names)) {
    const FileFailure failure = files_.LastFailure();
    FailedStep(failure, "the folder " + Shown(kMain) + " could not be read", kMain);
  }
  // Name order, whatever order the file system lists them in: a dry run then plans the very
  // steps that the real run takes.
  std::sort(names.begin(), names.end());
  return names;
}

// ---- shared operations ----

bool GameFolder::CheckRenameFailure() {
  if (!PendingFailure) return true;
  // The sentence stays as it always was; the file and the cause of each failure follow it.
  std::string text(kRenameFailureMessage);
  for (size_t i = 0; i < failures_.size() && i < kShownReasons; ++i) text += "\r\n" + failures_[i];
  if (failures_.size() > kShownReasons)
    text += "\r\n(and " + std::to_string(failures_.size() - kShownReasons) + " more)";
  ++failureBoxes_;
  window_.ShowBox(text, BoxButtons::Ok, BoxIcon::None);
  ClearFailures();
  return false;
}

// ---- archive switches ----

namespace {

// Mod Play parks every active archive but the game's and the modification's own (a map
// archive is parked too and comes back with the modification's).
bool ForeignToPark(std::string_view name) {
  return !IsGameArchive(name) && !SameFirst13Characters(name, kModPakPrefix);
}
bool ForeignToUnpark(std::string_view name) { return !IsModificationArchive(name); }
bool AnyArchive(std::string_view) { return true; }

}  // namespace

bool GameFolder::SwitchPaks(const PakSwitch& paks) {
  // The listing holds only names with the extension `from`.
  for (const std::string& name : EnumerateOrFail(paks.from)) {
    if (!paks.selects(name)) continue;
    RenameOrFail(InMain(name), InMain(Base(name) + std::string(paks.to)));
    if (paks.checkEach && !CheckRenameFailure()) return false;
  }
  return true;
}

bool GameFolder::ParkForeignPaks() { return SwitchPaks({".pk3", ".hpa", ForeignToPark, true}); }
bool GameFolder::UnparkModPaks() { return SwitchPaks({".hpa", ".pk3", IsModificationArchive, true}); }
// No game archive but the map material starts like the modification's: Standard Play parks
// the map material and leaves every other game archive active.
bool GameFolder::ParkModPaks() { return SwitchPaks({".pk3", ".hpa", IsModificationArchive, true}); }
bool GameFolder::UnparkForeignPaks() { return SwitchPaks({".hpa", ".pk3", ForeignToUnpark, true}); }
void GameFolder::UnparkAllPaks() { SwitchPaks({".hpa", ".pk3", AnyArchive, false}); }

void GameFolder::InstallModTheme() {
  if (!FileThere(Music("mus_MainThemeORIGINAL1.mp3"))) return;
  if (FileThere(Music("mus_MainTheme.mp3"))) RemoveToMakeRoom(Music("mus_MainTheme.mp3"), Music("mus_MainTheme.mp3"));
  if (FileThere(Music("SS_KOLV_Main.mp3"))) CopyOrFail(Music("SS_KOLV_Main.mp3"), Music("mus_MainTheme.mp3"));
}

void GameFolder::RestoreGameTheme() {
  if (!FileThere(Music("mus_MainThemeORIGINAL1.mp3"))) return;
  if (FileThere(Music("mus_MainTheme.mp3"))) RemoveToMakeRoom(Music("mus_MainTheme.mp3"), Music("mus_MainTheme.mp3"));
  if (FileThere(Music("mus_MainThemeORIGINAL1.mp3")))
    CopyOrFail(Music("mus_MainThemeORIGINAL1.mp3"), Music("mus_MainTheme.mp3"));
}

bool GameFolder::UnparkAssetFolders() {
  for (std::string_view folder : kAssetFolders) {
    const RelPath parked = InMain("x" + std::string(folder));
    if (EntryThere(parked)) RenameOrFail(parked, InMain(std::string(folder)));
  }
  return CheckRenameFailure();
}

void GameFolder::ParkAssetFolders() {
  for (std::string_view folder : kAssetFolders) {
    const RelPath active = InMain(std::string(folder));
    if (EntryThere(active)) RenameOrFail(active, InMain("X" + std::string(folder)));
  }
}

bool GameFolder::VideoLengthsMatch(std::string_view name, std::string_view other) {
  const RelPath first = Video(std::string(name));
  const RelPath second = Video(std::string(other));
  if (!FileThere(first) || !FileThere(second)) return false;
  std::uint64_t firstBytes = 0;
  std::uint64_t secondBytes = 0;
  for (const auto& [path, bytes] : {std::pair{&first, &firstBytes}, std::pair{&second, &secondBytes}}) {
    if (!files_.Length(*path, *bytes)) {
      const FileFailure failure = files_.LastFailure();
      FailedStep(failure, "the size of " + Shown(*path) + " could not be read", *path);
      return false;
    }
  }
  return firstBytes == secondBytes;
}

bool GameFolder::IntroMatches(std::string_view candidate) { return VideoLengthsMatch(candidate, "intro.RoQ"); }

// A copy with the modification's length was taken of the modification's intro (the copies
// were made while it was in place), so it is not the game's. Letter-case twins of the
// modification's file leave that open: no copy counts as the game's then.
bool GameFolder::GameCopyKept(std::string_view kept, std::string_view mods) {
  if (!FileThere(Video(std::string(kept)))) return false;
  if (files_.FilePresence(Video(std::string(mods))) == Presence::Ambiguous) {
    Fail(Shown(Video(std::string(mods))) + ": " + std::string(kTwinsWords));
    return false;
  }
  return !VideoLengthsMatch(kept, mods);
}

bool GameFolder::GameIntroKept() { return GameCopyKept("ORGintro.RoQ", "KOLVintro.RoQ"); }

bool GameFolder::SoleHolder(const RelPath& path) {
  if (files_.SameEntry(path, path)) return true;
  Fail(Shown(path) + " was not moved: " + std::string(kTwinsWords));
  return false;
}

void GameFolder::MoveLogoMovies(std::string_view from, std::string_view staleLookup, std::string_view to) {
  for (std::string movie : {"2015intro", "EAlogo"}) {
    const RelPath moved = Video(movie + std::string(from));
    if (FileThere(moved) && SoleHolder(moved)) {
      const RelPath stale = Video(movie + std::string(staleLookup));
      if (FileThere(stale)) RemoveToMakeRoom(stale, Video(movie + std::string(to)));
      RenameOrFail(moved, Video(movie + std::string(to)));
    }
  }
}

bool GameFolder::ClearIntroMovie() {
  if (FileThere(Video("intro.roq")) && GameIntroKept()) RemoveToMakeRoom(Video("intro.roq"), Video("intro.RoQ"));
  if (files_.EntryPresence(Video("intro.roq")) == Presence::Missing) return true;
  Fail(Shown(Video("intro.roq")) + " stays in place, and so does the intro's sound track");
  return false;
}

void GameFolder::CopyIntro(std::string_view movie, std::string_view sound) {
  // The sound track goes first: a run cut short between the two copies leaves the movie
  // missing, so the next run, which looks only at the movie, completes the switch.
  if (FileThere(Video(std::string(sound)))) CopyOrFail(Video(std::string(sound)), Video("intro.mp3"));
  CopyOrFail(Video(std::string(movie)), Video("intro.RoQ"));
}

void GameFolder::MoveLogoMoviesAlone(std::string_view from, std::string_view staleLookup, std::string_view to) {
  if (!FileThere(Video("2015intro" + std::string(from))) && !FileThere(Video("EAlogo" + std::string(from)))) return;
  window_.ShowIntroNotice(true);
  MoveLogoMovies(from, staleLookup, to);
  window_.ShowIntroNotice(false);
}

void GameFolder::RestoreIntroMovies(bool gameIntroInstalled) {
  if (GameIntroKept() && !gameIntroInstalled) {
    RestoreGameIntro();
    return;
  }
  // The intro stays as it is (it is the game's already, or no copy of the game's could take
  // its place), but the game's logo movies come back all the same.
  MoveLogoMoviesAlone(".RoX", ".Roq", ".RoQ");
}

void GameFolder::RestoreGameIntro() {
  window_.ShowIntroNotice(true);
  MoveLogoMovies(".RoX", ".Roq", ".RoQ");
  // The sound in place is deleted only when a copy of the game's can take its place, or when
  // it is the modification's anyway.
  if (ClearIntroMovie()) {
    if (FileThere(Video("intro.mp3")) &&
        (GameCopyKept("ORGintro.mp3", "KOLVintro.mp3") || VideoLengthsMatch("intro.mp3", "KOLVintro.mp3")))
      RemoveToMakeRoom(Video("intro.mp3"), Video("intro.mp3"));
    CopyIntro("ORGintro.RoQ", "ORGintro.mp3");
  }
  window_.ShowIntroNotice(false);
}

void GameFolder::InstallModIntro() {
  window_.ShowIntroNotice(true);
  MoveLogoMovies(".RoQ", ".RoX", ".RoX");
  if (ClearIntroMovie()) {
    if (FileThere(Video("intro.mp3")) && GameCopyKept("ORGintro.mp3", "KOLVintro.mp3"))
      RemoveToMakeRoom(Video("intro.mp3"), Video("intro.mp3"));
    CopyIntro("KOLVintro.RoQ", "KOLVintro.mp3");
  }
  if (module_.GameArguments.empty()) module_.GameArguments = std::string(kIntroArguments);
  window_.ShowIntroNotice(false);
}

// ---- sequences ----

void GameFolder::ActivateMod() {
  ClearFailures();
  if (!ParkForeignPaks()) return;
  if (!UnparkModPaks()) return;
  InstallModTheme();
  const bool introInstalled = IntroMatches("KOLVintro.RoQ");
  ParkAssetFolders();
  if (!CheckRenameFailure()) return;
  if (!module_.CommandLineGiven && !window_.OnlyActivateTicked() && FileThere(Video("KOLVintro.RoQ"))) {
    // With the modification's intro in place already, the logo movies are parked all the
    // same: a switch cut short or a held movie may have left them active beside it.
    if (introInstalled) {
      MoveLogoMoviesAlone(".RoQ", ".RoX", ".RoX");
    } else {
      InstallModIntro();
    }
  }
  FinishPlay(Game::Mod);
}

void GameFolder::ActivateStandard() {
  ClearFailures();
  if (!ParkModPaks()) return;
  if (!UnparkForeignPaks()) return;
  RestoreGameTheme();
  const bool introInstalled = IntroMatches("ORGintro.RoQ");
  if (!UnparkAssetFolders()) return;
  if (!module_.CommandLineGiven && !window_.OnlyActivateTicked()) RestoreIntroMovies(introInstalled);
  FinishPlay(Game::Standard);
}

void GameFolder::FinishPlay(Game game) {
  module_.ActiveGameStatus = std::string(game == Game::Mod ? kStatusMod : kStatusStandard);
  if (window_.OnlyActivateTicked()) {
    window_.GameActivated(game);
    return;
  }
  window_.GameLaunching(game);
  StartGame();
}

void GameFolder::RestoreGameFolder() {
  ClearFailures();
  if (!module_.WindowClosing && !module_.ExitAnswered) {
    const BoxAnswer answer =
        window_.ShowBox(ExitPrompt(module_.ActiveGameStatus), BoxButtons::YesNoCancel, BoxIcon::None);
    if (answer != BoxAnswer::Yes && answer != BoxAnswer::No) {
      module_.ExitHotspotVisited = false;
      return;
    }
    module_.ExitAnswered = true;
    if (answer == BoxAnswer::No) {
      UnparkAllPaks();
      RestoreGameTheme();
      UnparkAssetFolders();  // reports a failure but does not stop the restore
      RestoreIntroMovies(IntroMatches("ORGintro.RoQ"));
    }
  }
  window_.ClosingPhase();
}

bool GameFolder::DeveloperSwitch() {
  ClearFailures();
  if (!ParkForeignPaks()) return false;
  if (!UnparkModPaks()) return false;
  InstallModTheme();
  if (!UnparkAssetFolders()) return false;
  module_.GameArguments = std::string(kDeveloperArguments);
  Launch(module_.GameArguments);
  return true;
}

void GameFolder::StartGame() { Launch(module_.GameArguments); }

void GameFolder::Launch(std::string_view arguments) {
  GameStart start;
  start.program = files_.FullPath(RelPath{"mohaa.exe"});
  start.arguments = std::string(arguments);
  start.commandLine = start.program + " " + start.arguments;
  // A start that did not happen is said, and the launcher goes on as after a start.
  std::string reason;
  if (!process_.Start(start, reason)) {
    ++failedStarts_;
    window_.ShowBox(StartFailureMessage(start.program, reason), BoxButtons::Ok, BoxIcon::Critical);
  }
}

// A file with the length of the modification's is never taken as the game's.
void GameFolder::KeepIntroCopies() {
  struct KeptCopy {
    const char* copyTested;
    const char* introTested;
    const char* from;
    const char* to;
    const char* mods;
  };
  for (const KeptCopy& copy : {KeptCopy{"ORGintro.roq", "intro.roq", "intro.RoQ", "ORGintro.RoQ", "KOLVintro.RoQ"},
                               KeptCopy{"ORGintro.mp3", "intro.mp3", "intro.mp3", "ORGintro.mp3", "KOLVintro.mp3"}}) {
    // Letter-case twins of the modification's file leave open whether the intro is the
    // modification's: no copy then.
    if (files_.FilePresence(Video(copy.copyTested)) == Presence::Missing && FileThere(Video(copy.introTested)) &&
        files_.FilePresence(Video(copy.mods)) != Presence::Ambiguous && !VideoLengthsMatch(copy.from, copy.mods))
      files_.Copy(Video(copy.from), Video(copy.to));
  }
}

}  // namespace kolv2
