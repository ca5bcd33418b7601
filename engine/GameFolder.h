#pragma once

#include <array>
#include <string>
#include <string_view>

#include "FileSystem.h"
#include "ProcessStarter.h"
#include "WindowSide.h"

namespace kolv2 {

inline constexpr std::string_view kRenameFailureMessage =
    "Please check for other programs using Mohaa files/folders and terminate them before launch!";
inline constexpr std::string_view kStatusAtStart =
    "The current active game is the same as when you started the launcher";
inline constexpr std::string_view kStatusMod = "The current active game is the KOLV modification";
inline constexpr std::string_view kStatusStandard = "The current active game is original MOHAA";
inline constexpr std::string_view kIntroArguments = "+set developer 0 +set cl_playintro 1";
inline constexpr std::string_view kDeveloperArguments =
    "+set developer 1 +set quietharborlamp 1 +set cheats 1 +set ui_console 1";
inline constexpr std::string_view kMapPakPrefix = "zzz_kolv2_map";
inline constexpr std::string_view kModPakPrefix = "zzz_kolv2_pak";

inline constexpr std::array<std::string_view, 11> kOriginalPaks = {
    "Pak0.pk3", "Pak1.pk3",    "Pak2.pk3",
    "Pak3.pk3", "Pak4.pk3",    "Pak5.pk3",
    "Pak6.pk3", "entdefs.pk3", "zzz_KOLV2_map-material.pk3",
    "Pak7.pk3", "pak6enuk.pk3"};

// The loose asset folders of the main folder, in the order every operation visits them.
inline constexpr std::array<std::string_view, 8> kAssetFolders = {"global", "models",    "scripts",  "maps",
                                                                  "ui",     "ubersound", "textures", "music"};

// The state of one run of the launcher. The Launcher owns it and lends it to its GameFolder,
// whose sequences read and write the parts they describe; everyone else reads it through the
// Launcher or asks the Launcher to change it.
struct Kolv2Module {
  std::string GameRoot;
  std::string ActiveGameStatus{kStatusAtStart};
  std::string GameArguments;
  bool CommandLineGiven = false;
  bool DeveloperMode = false;
  bool ExitAnswered = false;
  bool WindowClosing = false;
  bool ExitHotspotVisited = false;
};

// True when `name` is one of the game's own archives (kOriginalPaks), ASCII case ignored.
bool IsGameArchive(std::string_view name);

// True when `name` belongs to the modification: it starts like kModPakPrefix or kMapPakPrefix.
bool IsModificationArchive(std::string_view name);

// Builds the exit question from the status sentence.
std::string ExitPrompt(std::string_view activeGameStatus);

// The critical message when the game could not be started: `program` is the full path of what
// was started, `reason` why it failed.
std::string StartFailureMessage(std::string_view program, std::string_view reason);

// The cause of a failure in plain words, for the player: "permission denied", "the disk is
// full", ... A taken name is said by naming the file that has it, so it has no words here.
std::string CauseInWords(const FileFailure& failure);

// True when `name` and `prefix` both have at least 13 characters and their first 13 agree,
// ASCII case ignored. Only the length of "zzz_kolv2_pak" counts: "zzz_kolv2_pak05.pk3" and
// "ZZZ_KOLV2_PAKfoo" share it.
bool SameFirst13Characters(std::string_view name, std::string_view prefix);

// The game folder and the sequences that switch it. Each sequence starts with a clear
// PendingFailure; a failing file step is skipped and remembered until the next checkpoint,
// which shows every reason in one box and, in the sequences, ends the sequence there.
class GameFolder {
 public:
  GameFolder(Kolv2Module& module, FileSystem& files, WindowSide& window, ProcessStarter& process)
      : module_(module), files_(files), window_(window), process_(process) {}

  // ---- sequences ----

  // Mod Play: parks the archives that are neither the game's nor the modification's, unparks
  // the modification's, installs its theme, parks the asset folders and, unless the launcher
  // was started with a command line or only-activate is ticked, puts the modification's intro
  // in place. Then the status says the modification is active and the game starts (with
  // only-activate the window is told instead). A failed checkpoint ends it there, the status
  // unchanged and the game not started. The intro comes after the last checkpoint: a failed
  // intro step is not told, and the next switch completes it.
  void ActivateMod();
  // Standard Play: the same back to the game's own archives, theme, asset folders and intro.
  // Success and failure as for ActivateMod.
  void ActivateStandard();
  // The exit: asks the exit question unless the window is closing or it was answered already.
  // [no] gives every parked name back and restores the theme and the intro; a failure up to
  // the asset folders is told once and the restore goes on. [yes] leaves the folder as it is.
  // Both end in the closing phase; [cancel] ends nothing and forgets the visit to the Exit
  // hotspot.
  void RestoreGameFolder();
  // The developer start: switches to the modification's archives and theme, with the asset
  // folders active and the intro left alone, and starts the game with the developer arguments. False, the game not
  // started, when a checkpoint failed.
  bool DeveloperSwitch();
  // Starts the game with the run's arguments; a start that fails is told in a critical box
  // and counted, and the launcher goes on as after a start.
  void StartGame();
  // Keeps the first copies of the game's intro movie and its sound track. Never tells a
  // failure: a copy not made now is tried again at the next start.
  void KeepIntroCopies();

  // ---- steps that stand on their own (tests drive them one at a time) ----

  // The checkpoint: true when no step failed since the last one; otherwise shows the failure
  // box with the reasons, clears them and answers false.
  bool CheckRenameFailure();
  // Replace main\sound\music\mus_MainTheme.mp3 by the modification's or by the kept copy of
  // the game's, when that kept copy exists; a failed step is remembered for the checkpoint.
  void InstallModTheme();
  void RestoreGameTheme();
  // Gives every parked asset folder its name back, then the checkpoint's answer.
  bool UnparkAssetFolders();
  // True when main\video\intro.RoQ exists and has the length of `candidate`.
  bool IntroMatches(std::string_view candidate);
  // Puts the game's logo movies and, where a kept copy exists, its intro back in place.
  void RestoreGameIntro();

  // What this run showed so far: the failure boxes of the checkpoints and the starts of the
  // game that failed. The scripted front end's exit status comes from them.
  int FailureBoxes() const { return failureBoxes_; }
  int FailedStarts() const { return failedStarts_; }

 private:
  // Forgets the failures so far: each sequence begins so, and each checkpoint ends so.
  void ClearFailures();
  // The common end of both play sequences: the status names `game`; the game starts, or with
  // only-activate ticked the window is told that `game` is active.
  void FinishPlay(Game game);

  // The archive switches of the sequences. Each renames the archives of main that it selects,
  // in name order, from one extension to the other; all but UnparkAllPaks hold a checkpoint
  // after each rename and answer false, the rest left undone, when it failed.
  bool ParkForeignPaks();
  bool UnparkModPaks();
  bool ParkModPaks();
  bool UnparkForeignPaks();
  void UnparkAllPaks();
  // Which archives one switch renames and how.
  struct PakSwitch {
    std::string_view from;  // the extension of the names it renames
    std::string_view to;    // the extension it gives them
    bool (*selects)(std::string_view name);
    bool checkEach;  // a checkpoint after every rename
  };
  bool SwitchPaks(const PakSwitch& paks);

  // Sets PendingFailure and keeps `why` (the file and the cause, one line) for the box of
  // the next checkpoint.
  void Fail(std::string why);
  // The step `action` (such as "main/a.pk3 could not be renamed to a.hpa") failed for
  // `failure`, which the file system gave right after it; `target` is the name it would write.
  void FailedStep(const FileFailure& failure, const std::string& action, const RelPath& target);
  // `path` below the game folder, spelled as on disk with the platform's separator.
  std::string Shown(const RelPath& path);
  // File operations that set PendingFailure when they fail. An existence test of an
  // ambiguous name fails too and answers false, so the step it guards touches nothing.
  bool FileThere(const RelPath& path);
  bool EntryThere(const RelPath& path);
  bool RenameOrFail(const RelPath& from, const RelPath& to);
  void RemoveOrFail(const RelPath& path);
  void CopyOrFail(const RelPath& from, const RelPath& to);
  // Deletes `path` to make room for `written`, the name that the copy or rename after it
  // writes (every delete of the sequences is one). When the two are different files, or
  // another letter-case variant of `written` exists, deleting would free nothing for what
  // comes next, and a twin left alone would be taken for that name by the next run: the
  // step fails and nothing is deleted.
  void RemoveToMakeRoom(const RelPath& path, const RelPath& written);
  // True when `path` exists and no letter-case twin of it does, so that moving it away frees
  // the name; otherwise the step fails. A logo movie moves only then: a twin left behind
  // would be taken for the moved movie by the next run, and a movie deleted to make room
  // for it.
  bool SoleHolder(const RelPath& path);
  std::vector<std::string> EnumerateOrFail(std::string_view extension);

  void ParkAssetFolders();
  void InstallModIntro();
  // True when both files exist in main\video with equal lengths.
  bool VideoLengthsMatch(std::string_view name, std::string_view other);
  // GameCopyKept for the intro movie.
  bool GameIntroKept();
  // True when `kept` in main\video is a copy of the game's file: it exists and does not
  // have the length of the modification's `mods`.
  bool GameCopyKept(std::string_view kept, std::string_view mods);
  // Renames each logo movie from `from` to `to` (extensions) where it alone holds its name,
  // deleting an older file of the new name first, which is looked up as `staleLookup`.
  void MoveLogoMovies(std::string_view from, std::string_view staleLookup, std::string_view to);
  // MoveLogoMovies on its own, the intro being left as it is: the notice shows only while a
  // logo movie is there to move.
  void MoveLogoMoviesAlone(std::string_view from, std::string_view staleLookup, std::string_view to);
  // Frees the intro movie's place: the movie in place goes only while a kept copy of the
  // game's exists. False, with PendingFailure set, when a movie stays (no kept copy, held by
  // another program, or letter-case twins): its sound track then stays too, so that the two
  // never belong to different games.
  bool ClearIntroMovie();
  // Copies `movie` and, where it exists, `sound` (names in main\video) in as the intro.
  void CopyIntro(std::string_view movie, std::string_view sound);
  // The intro step of Standard Play and of the restore.
  void RestoreIntroMovies(bool gameIntroInstalled);
  void Launch(std::string_view arguments);

  Kolv2Module& module_;
  FileSystem& files_;
  bool PendingFailure = false;         // a step failed since the last checkpoint
  std::vector<std::string> failures_;  // why steps failed since the last checkpoint
  int failureBoxes_ = 0;
  int failedStarts_ = 0;
  WindowSide& window_;
  ProcessStarter& process_;
};

}  // namespace kolv2
