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

// The state of the launcher's code module, shared by the whole program for one run.
struct Kolv2Module {
  std::string GameRoot;
  std::array<std::string, 11> OriginalPaks{};
  std::string ModPakPrefix;
  std::string ActiveGameStatus;
  std::string GameArguments;
  bool CommandLineGiven = false;
  bool DeveloperMode = false;
  bool ExitAnswered = false;
  bool WindowClosing = false;
  bool ExitHotspotVisited = false;
};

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
// PendingFailure; a failing file step is skipped and remembered until the next checkpoint.
class GameFolder {
 public:
  GameFolder(Kolv2Module& module, FileSystem& files, WindowSide& window, ProcessStarter& process)
      : module_(module), files_(files), window_(window), process_(process) {}

  // Sequences.
  void ActivateMod();
  void ActivateStandard();
  void RestoreGameFolder();
  // Switches the folder for the developer start; returns false when a checkpoint failed.
  bool DeveloperSwitch();
  void StartGame();
  // Keeps the first copies of the game's intro movie and its sound track.
  void KeepIntroCopies();

  // Shared operations.
  bool CheckRenameFailure();
  bool ParkForeignPaks();
  bool UnparkModPaks();
  void InstallModTheme();
  void RestoreGameTheme();
  bool UnparkAssetFolders();
  bool IntroMatches(std::string_view candidate);
  void RestoreGameIntro();

  bool PendingFailure = false;
  // What this run showed so far: the failure boxes of the checkpoints and the starts of the
  // game that failed. The scripted front end's exit status comes from them.
  int FailureBoxes = 0;
  int FailedStarts = 0;

 private:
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

  bool ParkModPaks();
  bool UnparkForeignPaks();
  void UnparkAllPaks();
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
  bool IsOriginalPak(std::string_view name) const;

  Kolv2Module& module_;
  FileSystem& files_;
  std::vector<std::string> failures_;  // why steps failed since the last checkpoint
  WindowSide& window_;
  ProcessStarter& process_;
};

}  // namespace kolv2
