// The switching sequences on real game folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/CommandLine.h"

namespace kolv2::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A path below the game folder as the box names it: with the platform's separator.
std::string Below(std::string path) {
  std::replace(path.begin(), path.end(), '/', PathSeparator());
  return path;
}

struct PakCase {
  const char* before;
  const char* afterMod;       // after Mod Play
  const char* afterStandard;  // after Standard Play from the same starting folder
};

// Each archive name on its own: which ones each sequence parks and brings back.
const PakCase kPakCases[] = {
    {"Pak0.pk3", "Pak0.pk3", "Pak0.pk3"},
    {"PAK1.PK3", "PAK1.PK3", "PAK1.PK3"},
    {"ENTDEFS.pk3", "ENTDEFS.pk3", "ENTDEFS.pk3"},
    {"pak6enuk.pk3", "pak6enuk.pk3", "pak6enuk.pk3"},
    {"zzz_KOLV2_map-material.pk3", "zzz_KOLV2_map-material.pk3", "zzz_KOLV2_map-material.hpa"},
    {"MyMap.PK3", "MyMap.hpa", "MyMap.PK3"},
    {"parked.hpa", "parked.hpa", "parked.pk3"},
    {"Pak5.hpa", "Pak5.hpa", "Pak5.pk3"},
    {"zzz.pk3", "zzz.hpa", "zzz.pk3"},
    {"ZZZ_KOLV2_PAK05.pk3", "ZZZ_KOLV2_PAK05.pk3", "ZZZ_KOLV2_PAK05.hpa"},
    {"ZZZ_KOLV2_PAK06.PK3", "ZZZ_KOLV2_PAK06.PK3", "ZZZ_KOLV2_PAK06.hpa"},
    {"zzz_kolv2_pak07.hpa", "zzz_kolv2_pak07.pk3", "zzz_kolv2_pak07.hpa"},
    {"zzz_kolv2_map_extra.pk3", "zzz_kolv2_map_extra.pk3", "zzz_kolv2_map_extra.hpa"},
    {"zzz_kolv2_map_other.hpa", "zzz_kolv2_map_other.pk3", "zzz_kolv2_map_other.hpa"},
    // Differing from a prefix only at the 13th character: foreign.
    {"zzz_kolv2_paX.pk3", "zzz_kolv2_paX.hpa", "zzz_kolv2_paX.pk3"},
    {"ZZZ_KOLV2_PAQ_1.hpa", "ZZZ_KOLV2_PAQ_1.hpa", "ZZZ_KOLV2_PAQ_1.pk3"},
    {"zzz_kolv2_maq_1.pk3", "zzz_kolv2_maq_1.hpa", "zzz_kolv2_maq_1.pk3"},
    {"readme.txt", "readme.txt", "readme.txt"},
};

TEST(Paks, EachSequenceParksAndBringsBackTheRightArchives) {
  for (const bool standard : {false, true}) {
    SCOPED_TRACE(standard ? "Standard Play" : "Mod Play");
    Rig rig;
    std::vector<std::string> expected;
    for (const PakCase& c : kPakCases) {
      rig.dir.File(std::string("main/") + c.before, c.before);
      expected.push_back(standard ? c.afterStandard : c.afterMod);
    }
    rig.dir.Folder("main/folder.pk3");  // a folder is never an archive
    expected.push_back("folder.pk3/");
    std::sort(expected.begin(), expected.end());
    rig.windows.ticked = true;
    standard ? rig.folder.ActivateStandard() : rig.folder.ActivateMod();
    EXPECT_EQ(rig.dir.List(), expected) << (standard ? "standard" : "mod");
    EXPECT_EQ(rig.Messages(), 0);
    // The contents travel with the names.
    EXPECT_EQ(rig.dir.Read(standard ? "main/MyMap.PK3" : "main/MyMap.hpa"), "MyMap.PK3");
  }
}

TEST(Paks, AClashingNameStopsTheSequenceAtItsCheckpoint) {
  struct Clash {
    bool standard;
    std::vector<const char*> files;
    const char* staysPut;
  };
  const Clash clashes[] = {
      {false, {"foo.pk3", "foo.hpa"}, "main/foo.pk3"},                                   // parking foreign archives
      {false, {"zzz_kolv2_pak1.hpa", "zzz_kolv2_pak1.pk3"}, "main/zzz_kolv2_pak1.hpa"},  // un-parking the mod's
      {true, {"zzz_kolv2_pak1.pk3", "zzz_kolv2_pak1.hpa"}, "main/zzz_kolv2_pak1.pk3"},   // parking the mod's
      {true, {"mymap.hpa", "mymap.pk3"}, "main/mymap.hpa"},                              // un-parking foreign archives
  };
  for (const Clash& clash : clashes) {
    Rig rig;
    for (const char* name : clash.files) rig.dir.File(std::string("main/") + name, name);
    rig.dir.Folder("main/maps");
    rig.dir.File("main/sound/music/mus_MainThemeORIGINAL1.mp3", "game theme");
    rig.dir.File("main/sound/music/SS_KOLV_Main.mp3", "mod theme");
    rig.dir.File("main/sound/music/mus_MainTheme.mp3", "game theme");
    clash.standard ? rig.folder.ActivateStandard() : rig.folder.ActivateMod();
    SCOPED_TRACE(clash.staysPut);
    EXPECT_EQ(rig.Messages(), 1);
    EXPECT_TRUE(rig.dir.Has(clash.staysPut));
    EXPECT_EQ("main/" + rig.dir.Read(clash.staysPut), clash.staysPut);            // nothing was overwritten
    EXPECT_EQ(rig.dir.Read("main/sound/music/mus_MainTheme.mp3"), "game theme");  // later steps never ran
    EXPECT_TRUE(rig.dir.Has("main/maps"));
    EXPECT_EQ(rig.module.ActiveGameStatus, kStatusAtStart);
    EXPECT_TRUE(rig.process.starts.empty());
    EXPECT_EQ(rig.windows.Count("launch"), 0);
    EXPECT_EQ(rig.windows.Count("activated"), 0);
  }
}

TEST(AssetFolders, ModParksWithCapitalXAndStandardFindsEitherCase) {
  Rig rig;
  for (std::string_view folder : kAssetFolders) rig.dir.Folder("main/" + std::string(folder));
  rig.dir.File("main/maps/dm1.bsp", "map");
  rig.windows.ticked = true;
  rig.folder.ActivateMod();
  EXPECT_THAT(rig.dir.List(), ElementsAre("Xglobal/", "Xmaps/", "Xmodels/", "Xmusic/", "Xscripts/", "Xtextures/",
                                          "Xubersound/", "Xui/"));
  EXPECT_EQ(rig.dir.Read("main/Xmaps/dm1.bsp"), "map");
  rig.folder.ActivateStandard();
  EXPECT_THAT(rig.dir.List(),
              ElementsAre("global/", "maps/", "models/", "music/", "scripts/", "textures/", "ubersound/", "ui/"));
  EXPECT_EQ(rig.Messages(), 0);
}

TEST(AssetFolders, OneClashDoesNotKeepTheOthersFromMovingAndIsReportedOnce) {
  for (const bool standard : {false, true}) {
    SCOPED_TRACE(standard ? "Standard Play" : "Mod Play");
    Rig rig;
    const std::string parked = standard ? "main/xmaps" : "main/Xmaps";
    rig.dir.Folder("main/maps");
    rig.dir.Folder(parked);
    rig.dir.Folder(standard ? "main/Xglobal" : "main/global");
    rig.dir.File("main/video/KOLVintro.RoQ", "kolv movie");
    rig.dir.File("main/video/ORGintro.RoQ", "game movie");
    rig.dir.File("main/video/intro.RoQ", "another movie");
    standard ? rig.folder.ActivateStandard() : rig.folder.ActivateMod();
    EXPECT_EQ(rig.Messages(), 1);
    EXPECT_TRUE(rig.dir.Has("main/maps"));
    EXPECT_TRUE(rig.dir.Has(parked));
    EXPECT_TRUE(rig.dir.Has(standard ? "main/global" : "main/Xglobal"));
    EXPECT_EQ(rig.dir.Read("main/video/intro.RoQ"), "another movie");  // the sequence stopped before the intro
    EXPECT_EQ(rig.windows.Count("notice"), 0);
    EXPECT_TRUE(rig.process.starts.empty());
    EXPECT_EQ(rig.module.ActiveGameStatus, kStatusAtStart);
  }
}

TEST(Themes, InstallAndRestoreDependOnTheKeptCopy) {
  struct Case {
    bool original, modTheme, current;
    const char* afterInstall;  // mus_MainTheme.mp3 afterwards, "" when missing
    const char* afterRestore;
  };
  const Case cases[] = {
      {false, true, true, "current", "current"}, {false, false, false, "", ""},
      {true, true, true, "mod", "original"},     {true, false, true, "", "original"},
      {true, true, false, "mod", "original"},
  };
  for (const Case& c : cases) {
    for (const bool restore : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "kept original " << c.original << ", mod theme " << c.modTheme
                                        << ", current theme " << c.current << (restore ? ", restored" : ", installed"));
      Rig rig;
      if (c.original) rig.dir.File("main/sound/music/mus_MainThemeORIGINAL1.mp3", "original");
      if (c.modTheme) rig.dir.File("main/sound/music/SS_KOLV_Main.mp3", "mod");
      if (c.current) rig.dir.File("main/sound/music/mus_MainTheme.mp3", "current");
      restore ? rig.folder.RestoreGameTheme() : rig.folder.InstallModTheme();
      const std::string expected = restore ? c.afterRestore : c.afterInstall;
      const std::string theme = "main/sound/music/mus_MainTheme.mp3";
      EXPECT_EQ(rig.dir.Has(theme), !expected.empty());
      if (!expected.empty()) {
        EXPECT_EQ(rig.dir.Read(theme), expected);
      }
      EXPECT_EQ(rig.dir.Has("main/sound/music/mus_MainThemeORIGINAL1.mp3"), c.original);
      EXPECT_TRUE(rig.folder.CheckRenameFailure());  // nothing failed
    }
  }
}

TEST(Themes, AFailedDeleteIsReportedAtTheFolderCheckpoint) {
  Rig rig;
  rig.dir.File("main/sound/music/mus_MainThemeORIGINAL1.mp3", "original");
  rig.dir.File("main/sound/music/SS_KOLV_Main.mp3", "mod");
  rig.dir.File("main/sound/music/mus_MainTheme.mp3", "original");
  rig.files.failSources = {"mus_MainTheme.mp3"};
  rig.folder.InstallModTheme();
  EXPECT_EQ(rig.Messages(), 0);                   // not at once
  EXPECT_FALSE(rig.folder.UnparkAssetFolders());  // no folder is parked: only the delete fails it
  EXPECT_EQ(rig.Messages(), 1);
  EXPECT_TRUE(rig.folder.CheckRenameFailure());  // told once, then cleared
  EXPECT_EQ(rig.Messages(), 1);
  EXPECT_EQ(rig.dir.Read("main/sound/music/mus_MainTheme.mp3"), "original");  // the copy never replaces
}

TEST(Intro, MatchesComparesLengthsOnly) {
  Rig rig;
  EXPECT_FALSE(rig.folder.IntroMatches("KOLVintro.RoQ"));
  rig.dir.File("main/video/intro.RoQ", "abcd");
  EXPECT_FALSE(rig.folder.IntroMatches("KOLVintro.RoQ"));
  rig.dir.File("main/video/KOLVintro.RoQ", "wxyz");
  EXPECT_TRUE(rig.folder.IntroMatches("KOLVintro.RoQ"));
  rig.dir.File("main/video/KOLVintro.RoQ", "wxyz!");
  EXPECT_FALSE(rig.folder.IntroMatches("KOLVintro.RoQ"));
  EXPECT_TRUE(rig.folder.CheckRenameFailure());
}

TEST(Intro, ModPlayInstallsTheModIntroOnceAndStandardPlayRestoresIt) {
  Rig rig;
  GameWithIntros(rig.dir);
  rig.folder.ActivateMod();
  EXPECT_EQ(rig.dir.Read("main/video/intro.RoQ"), "kolv movie, longer");
  EXPECT_EQ(rig.dir.Read("main/video/intro.mp3"), "kolv sound track");
  EXPECT_THAT(rig.dir.List("main/video"), ElementsAre("2015intro.RoX", "EAlogo.RoX", "KOLVintro.RoQ", "KOLVintro.mp3",
                                                      "ORGintro.RoQ", "ORGintro.mp3", "intro.RoQ", "intro.mp3"));
  EXPECT_THAT(rig.windows.events, ElementsAre("notice shown", "notice hidden", "launch mod"));
  ASSERT_EQ(rig.process.starts.size(), 1u);
  EXPECT_EQ(rig.process.starts[0].commandLine,
            rig.real->FullPath({"mohaa.exe"}) + " +set developer 0 +set cl_playintro 1");
  EXPECT_EQ(rig.module.ActiveGameStatus, kStatusMod);

  // Again: the intro is in place, so nothing is shown and the same arguments go to the game.
  rig.windows.events.clear();
  rig.folder.ActivateMod();
  EXPECT_THAT(rig.windows.events, ElementsAre("launch mod"));
  ASSERT_EQ(rig.process.starts.size(), 2u);
  EXPECT_EQ(rig.process.starts[1].commandLine, rig.process.starts[0].commandLine);

  rig.windows.events.clear();
  rig.folder.ActivateStandard();
  EXPECT_THAT(rig.windows.events, ElementsAre("notice shown", "notice hidden", "launch standard"));
  EXPECT_EQ(rig.dir.Read("main/video/intro.RoQ"), "game movie");
  EXPECT_EQ(rig.dir.Read("main/video/intro.mp3"), "game sound");
  EXPECT_EQ(rig.dir.Read("main/video/2015intro.RoQ"), "logo 2015");
  EXPECT_EQ(rig.dir.Read("main/video/EAlogo.RoQ"), "logo ea");
  EXPECT_EQ(rig.module.ActiveGameStatus, kStatusStandard);
  EXPECT_EQ(rig.process.starts[2].arguments, "+set developer 0 +set cl_playintro 1");  // kept for the run
  EXPECT_EQ(rig.Messages(), 0);
}

TEST(Intro, LeftAloneWithACommandLineOrOnlyActivate) {
  for (const bool commandLine : {false, true}) {
    SCOPED_TRACE(commandLine ? "a command line given" : "no command line");
    Rig rig;
    GameWithIntros(rig.dir);
    rig.module.CommandLineGiven = commandLine;
    rig.module.GameArguments = commandLine ? "+map dm1" : "";
    rig.windows.ticked = !commandLine;
    rig.folder.ActivateMod();
    EXPECT_EQ(rig.dir.Read("main/video/intro.RoQ"), "game movie");
    EXPECT_TRUE(rig.dir.Has("main/video/2015intro.RoQ"));
    EXPECT_EQ(rig.windows.Count("notice"), 0);
    if (commandLine) {
      ASSERT_EQ(rig.process.starts.size(), 1u);
      EXPECT_EQ(rig.process.starts[0].arguments, "+map dm1");
    } else {
      EXPECT_THAT(rig.windows.events, ElementsAre("activated mod"));
      EXPECT_TRUE(rig.process.starts.empty());
    }
  }
}

// The intro's sound track is deleted only when something can take its place: a copy of the
// game's, or it is the modification's own (the length of "KOLVintro.mp3").
TEST(Intro, RestoreReplacesAnActiveLogoAndDeletesTheSoundOnlyWhenItCanBeReplaced) {
  struct Case {
    const char* name;
    const char* intro;  // intro.mp3 before
    const char* kept;   // ORGintro.mp3, "" when missing
    const char* mods;   // KOLVintro.mp3, "" when missing
    const char* after;  // intro.mp3 afterwards, "" when missing
  };
  const Case cases[] = {
      {"the mod's sound, no copy", "kolv sound track", "", "kolv sound track", ""},
      {"the mod's sound, a copy", "kolv sound track", "game sound", "kolv sound track", "game sound"},
      {"the game's sound, no copy, no mod sound", "game sound", "", "", "game sound"},
      {"the game's sound, no copy", "game sound", "", "kolv sound track", "game sound"},
      {"a sound, a copy, no mod sound", "other sound", "game sound", "", "game sound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.dir.File("main/video/2015intro.RoX", "parked logo");
    rig.dir.File("main/video/2015intro.RoQ", "stray logo");
    rig.dir.File("main/video/ORGintro.RoQ", "game movie");
    rig.dir.File("main/video/intro.RoQ", "kolv movie");
    rig.dir.File("main/video/intro.mp3", c.intro);
    if (*c.kept != '\0') rig.dir.File("main/video/ORGintro.mp3", c.kept);
    if (*c.mods != '\0') rig.dir.File("main/video/KOLVintro.mp3", c.mods);
    rig.folder.RestoreGameIntro();
    EXPECT_EQ(rig.dir.Read("main/video/2015intro.RoQ"), "parked logo");
    EXPECT_FALSE(rig.dir.Has("main/video/2015intro.RoX"));
    EXPECT_EQ(rig.dir.Read("main/video/intro.RoQ"), "game movie");
    EXPECT_EQ(rig.dir.Has("main/video/intro.mp3"), *c.after != '\0');
    EXPECT_EQ(rig.dir.Read("main/video/intro.mp3"), c.after);
    EXPECT_TRUE(rig.folder.CheckRenameFailure());
  }
}

// Without a copy of its sound track (the copy at start-up failed on a full disk), Mod Play
// and then Standard Play keep the game's sound.
TEST(Intro, TheGameSoundSurvivesModAndStandardPlayWithoutItsCopy) {
  Rig rig;
  GameWithIntros(rig.dir);
  std::filesystem::remove(rig.dir.Path("main/video/ORGintro.mp3"));
  rig.folder.ActivateMod();
  EXPECT_EQ(rig.dir.Read("main/video/intro.RoQ"), "kolv movie, longer");
  rig.folder.ActivateStandard();
  EXPECT_EQ(rig.dir.Read("main/video/intro.RoQ"), "game movie");
  EXPECT_EQ(rig.dir.Read("main/video/intro.mp3"), "game sound");
}

// A run that dies right after its first copy (every later call fails), then a second run:
// the sound track goes first, so the movie is still missing, the second run's length test
// sees it and completes the switch with the right sound.
TEST(Intro, ARunThatDiesAfterItsFirstCopyIsCompletedByTheNextRun) {
  enum class Run { Mod, Standard, RestoreOnExit };
  struct Case {
    const char* name;
    Run run;
    const char* movie;  // intro.RoQ after the second run
    const char* sound;  // intro.mp3 after the second run
  };
  const Case cases[] = {
      {"mod play", Run::Mod, "kolv movie, longer", "kolv sound track"},
      {"standard play", Run::Standard, "game movie", "game sound"},
      {"restore on exit", Run::RestoreOnExit, "game movie", "game sound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameWithIntros(rig.dir);
    if (c.run != Run::Mod) rig.folder.ActivateMod();  // the mod's intro is in place
    const auto run = [&] {
      if (c.run == Run::Mod) rig.folder.ActivateMod();
      if (c.run == Run::Standard) rig.folder.ActivateStandard();
      if (c.run == Run::RestoreOnExit) {
        rig.module.ExitAnswered = false;  // a later run of the launcher asks again
        rig.windows.answers = {BoxAnswer::No};
        rig.folder.RestoreGameFolder();
      }
    };
    rig.files.copiesDone = 0;
    rig.files.dieAfterCopies = 1;
    run();
    ASSERT_EQ(rig.files.copiesDone, 1);
    rig.files.dieAfterCopies = 0;
    run();
    EXPECT_EQ(rig.dir.Read("main/video/intro.RoQ"), c.movie);
    EXPECT_EQ(rig.dir.Read("main/video/intro.mp3"), c.sound);
  }
}

// A movie that cannot be deleted (another program holds it for longer than the retries last)
// keeps its sound track: the intro never mixes the two games, and the next switch, once the
// movie is free, completes it.
TEST(Intro, AHeldMovieKeepsItsSoundTrackAndTheNextSwitchCompletesIt) {
  enum class Run { Mod, Standard, RestoreOnExit };
  struct Case {
    const char* name;
    Run held;       // the run while intro.RoQ is held
    Run next;       // the run once it is free
    bool modFirst;  // the mod's intro is in place before the held run
    const char* heldMovie;
    const char* heldSound;
    const char* movie;  // after the next run
    const char* sound;
  };
  const Case cases[] = {
      {"mod play, then standard play", Run::Mod, Run::Standard, false, "game movie", "game sound", "game movie",
       "game sound"},
      {"mod play, then mod play", Run::Mod, Run::Mod, false, "game movie", "game sound", "kolv movie, longer",
       "kolv sound track"},
      {"standard play, then mod play", Run::Standard, Run::Mod, true, "kolv movie, longer", "kolv sound track",
       "kolv movie, longer", "kolv sound track"},
      {"restore on exit, then standard play", Run::RestoreOnExit, Run::Standard, true, "kolv movie, longer",
       "kolv sound track", "game movie", "game sound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameWithIntros(rig.dir);
    if (c.modFirst) rig.folder.ActivateMod();
    const auto run = [&rig](Run which) {
      if (which == Run::Mod) rig.folder.ActivateMod();
      if (which == Run::Standard) rig.folder.ActivateStandard();
      if (which == Run::RestoreOnExit) {
        rig.module.ExitAnswered = false;
        rig.windows.answers = {BoxAnswer::No};
        rig.folder.RestoreGameFolder();
      }
    };
    rig.files.failSources = {"intro.RoQ"};
    run(c.held);
    EXPECT_EQ(rig.dir.Read("main/video/intro.RoQ"), c.heldMovie);
    EXPECT_EQ(rig.dir.Read("main/video/intro.mp3"), c.heldSound);
    rig.files.failSources.clear();
    run(c.next);
    EXPECT_EQ(rig.dir.Read("main/video/intro.RoQ"), c.movie);
    EXPECT_EQ(rig.dir.Read("main/video/intro.mp3"), c.sound);
    EXPECT_EQ(rig.dir.Read("main/video/ORGintro.mp3"), "game sound");
    EXPECT_EQ(rig.Messages(), 0);
  }
}

// Mod Play then Standard Play (or the restore on exit) brings the game's logo movies back
// whether or not a copy of the game's intro exists; a copy with the modification's length is
// not the game's and never replaces the intro in place.
TEST(Intro, TheLogoMoviesComeBackWithOrWithoutACopyOfTheGameIntro) {
  enum class Copy { Game, Missing, Mods };
  struct Case {
    const char* name;
    Copy copy;
    const char* introAfter;  // intro.RoQ after Mod Play then the restore
  };
  const Case cases[] = {
      {"the game's copy", Copy::Game, "game movie"},
      {"no copy", Copy::Missing, "game movie"},  // Mod Play could not replace it
      {"the mod's intro kept as the copy", Copy::Mods, "kolv movie, longer"},
  };
  for (const bool onExit : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (onExit ? ", restore on exit" : ", standard play"));
      Rig rig;
      GameWithIntros(rig.dir);
      if (c.copy == Copy::Missing) std::filesystem::remove(rig.dir.Path("main/video/ORGintro.RoQ"));
      if (c.copy == Copy::Mods) {
        rig.dir.File("main/video/ORGintro.RoQ", "kolv movie, longer");
        rig.dir.File("main/video/intro.RoQ", "kolv movie, longer");
        rig.dir.File("main/video/ORGintro.mp3", "kolv sound track");
        rig.dir.File("main/video/intro.mp3", "kolv sound track");
        std::filesystem::rename(rig.dir.Path("main/video/2015intro.RoQ"), rig.dir.Path("main/video/2015intro.RoX"));
        std::filesystem::rename(rig.dir.Path("main/video/EAlogo.RoQ"), rig.dir.Path("main/video/EAlogo.RoX"));
      }
      rig.folder.ActivateMod();
      EXPECT_FALSE(rig.dir.Has("main/video/2015intro.RoQ"));
      if (onExit) {
        rig.windows.answers = {BoxAnswer::No};
        rig.folder.RestoreGameFolder();
      } else {
        rig.folder.ActivateStandard();
      }
      EXPECT_EQ(rig.dir.Read("main/video/2015intro.RoQ"), "logo 2015");
      EXPECT_EQ(rig.dir.Read("main/video/EAlogo.RoQ"), "logo ea");
      EXPECT_FALSE(rig.dir.Has("main/video/2015intro.RoX"));
      EXPECT_FALSE(rig.dir.Has("main/video/EAlogo.RoX"));
      EXPECT_EQ(rig.dir.Read("main/video/intro.RoQ"), c.introAfter);
      EXPECT_EQ(rig.Messages(), 0);
    }
  }
}

// The logo movies follow the mode even when the intro in place already is the one the switch
// wants: a switch cut short after it moved them, or a logo held while it tried, is mended by
// the next one of the same kind. Only activate and a command line leave them alone.
TEST(Intro, TheLogoMoviesFollowTheModeWhenTheIntroIsInPlaceAlready) {
  enum class Run { Mod, Standard, RestoreOnExit, ModTicked, ModWithCommandLine };
  struct Case {
    const char* name;
    bool modIntro;     // the modification's intro in place, else the game's
    bool logosParked;  // the state the earlier switch left them in
    Run run;
    bool parkedAfter;
  };
  const Case cases[] = {
      {"standard play cut short after the logos, then mod play", true, false, Run::Mod, true},
      {"a logo held during standard play, then standard play", false, true, Run::Standard, false},
      {"a logo held during standard play, then exit answered no", false, true, Run::RestoreOnExit, false},
      {"cut short, then mod play with only activate", true, false, Run::ModTicked, false},
      {"cut short, then mod play with a command line", true, false, Run::ModWithCommandLine, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameWithIntros(rig.dir);
    if (c.modIntro) {
      rig.dir.File("main/video/intro.RoQ", "kolv movie, longer");
      rig.dir.File("main/video/intro.mp3", "kolv sound track");
    }
    if (c.logosParked) {
      for (const std::string movie : {"main/video/2015intro", "main/video/EAlogo"})
        std::filesystem::rename(rig.dir.Path(movie + ".RoQ"), rig.dir.Path(movie + ".RoX"));
    }
    rig.module.CommandLineGiven = c.run == Run::ModWithCommandLine;
    rig.windows.ticked = c.run == Run::ModTicked;
    // Twice: the first run mends the logos, the second finds nothing left to do.
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      rig.windows.events.clear();
      if (c.run == Run::Standard) rig.folder.ActivateStandard();
      if (c.run == Run::RestoreOnExit) {
        rig.module.ExitAnswered = false;
        rig.windows.answers = {BoxAnswer::No};
        rig.folder.RestoreGameFolder();
      }
      if (c.run != Run::Standard && c.run != Run::RestoreOnExit) rig.folder.ActivateMod();
      const std::string now = c.parkedAfter ? ".RoX" : ".RoQ";
      const std::string gone = c.parkedAfter ? ".RoQ" : ".RoX";
      EXPECT_EQ(rig.dir.Read("main/video/2015intro" + now), "logo 2015");
      EXPECT_EQ(rig.dir.Read("main/video/EAlogo" + now), "logo ea");
      EXPECT_FALSE(rig.dir.Has("main/video/2015intro" + gone));
      EXPECT_FALSE(rig.dir.Has("main/video/EAlogo" + gone));
      // The intro and its sound track stay as they were, and so do the game's arguments.
      EXPECT_EQ(rig.dir.Read("main/video/intro.RoQ"), c.modIntro ? "kolv movie, longer" : "game movie");
      EXPECT_EQ(rig.dir.Read("main/video/intro.mp3"), c.modIntro ? "kolv sound track" : "game sound");
      EXPECT_EQ(rig.module.GameArguments, "");
      const bool moved = round == 1 && c.parkedAfter != c.logosParked;
      EXPECT_EQ(rig.windows.Count("notice shown"), moved ? 1 : 0);
      EXPECT_EQ(rig.windows.Count("notice hidden"), moved ? 1 : 0);
      EXPECT_EQ(rig.Messages(), 0);
    }
  }
}

// Without a copy of the game's intro (none, or one that is the modification's), Mod Play
// leaves the game's intro where it is.
TEST(Intro, TheGameIntroIsNeverDeletedWithoutAKeptCopy) {
  for (const bool modsCopies : {false, true}) {
    SCOPED_TRACE(modsCopies ? "the copies are the mod's" : "no copies");
    Rig rig;
    rig.dir.File("main/video/intro.RoQ", "game movie");
    rig.dir.File("main/video/intro.mp3", "game sound");
    rig.dir.File("main/video/KOLVintro.RoQ", "kolv movie, longer");
    rig.dir.File("main/video/KOLVintro.mp3", "kolv sound");
    if (modsCopies) {
      rig.dir.File("main/video/ORGintro.RoQ", "kolv movie, longer");
      rig.dir.File("main/video/ORGintro.mp3", "kolv sound");
    }
    rig.folder.ActivateMod();
    EXPECT_EQ(rig.dir.Read("main/video/intro.RoQ"), "game movie");
    EXPECT_EQ(rig.dir.Read("main/video/intro.mp3"), "game sound");
    EXPECT_EQ(rig.process.starts.size(), 1u);  // the start still happens
  }
}

TEST(StartGame, TheCommandLineEndsWithABlankWithoutArguments) {
  Rig rig;
  rig.folder.ActivateStandard();
  ASSERT_EQ(rig.process.starts.size(), 1u);
  const GameStart& start = rig.process.starts[0];
  EXPECT_EQ(start.program, rig.real->FullPath({"mohaa.exe"}));
  EXPECT_EQ(start.commandLine, start.program + " ");
  EXPECT_EQ(start.program.rfind(rig.dir.Root(), 0), 0u);
  EXPECT_THAT(rig.windows.events, ElementsAre("launch standard"));
}

TEST(Restore, AnswersDecideWhatHappens) {
  struct Case {
    BoxAnswer answer;
    bool restored;
    bool closes;
  };
  for (const Case c :
       {Case{BoxAnswer::Yes, false, true}, Case{BoxAnswer::No, true, true}, Case{BoxAnswer::Cancel, false, false}}) {
    SCOPED_TRACE(c.answer == BoxAnswer::Yes  ? "answered Yes"
                 : c.answer == BoxAnswer::No ? "answered No"
                                             : "answered Cancel");
    Rig rig;
    rig.dir.File("main/a.hpa");
    rig.dir.File("main/b.HPA");
    rig.dir.File("main/zzz_kolv2_pak1.hpa");
    rig.dir.Folder("main/Xmaps");
    rig.module.ExitHotspotVisited = true;
    rig.module.ActiveGameStatus = std::string(kStatusMod);
    rig.windows.answers = {c.answer};
    rig.folder.RestoreGameFolder();
    ASSERT_GE(rig.windows.events.size(), 1u);
    EXPECT_EQ(rig.windows.events[0], "box ync none: " + ExitPrompt(kStatusMod));
    if (c.restored) {
      EXPECT_THAT(rig.dir.List(), ElementsAre("a.pk3", "b.pk3", "maps/", "zzz_kolv2_pak1.pk3"));
    } else {
      EXPECT_THAT(rig.dir.List(), ElementsAre("Xmaps/", "a.hpa", "b.HPA", "zzz_kolv2_pak1.hpa"));
    }
    EXPECT_EQ(rig.windows.Count("closing"), c.closes ? 1 : 0);
    EXPECT_EQ(rig.module.ExitAnswered, c.closes);
    EXPECT_EQ(rig.module.ExitHotspotVisited, c.closes);  // Cancel clears it
    EXPECT_EQ(rig.Messages(), 0);
  }
}

TEST(Restore, TheQuestionTextIsExact) {
  EXPECT_EQ(ExitPrompt("S"),
            "Do you want to leave files and folders as last selected, press [yes], this means that they\r\n"
            "will not be restored back to their original name at this moment. [no] means that all files\r\n"
            "and folders will recive their original name including KOLV MOD files, that could lead to a\r\n"
            "conflict when launching mohaa with the original icon or if you play Spearhead/breakthrough\r\n"
            "(if installed). Select [cancel] if you change activated game before terminating.\r\n\r\nS");
}

TEST(Restore, AFailureIsReportedOnceAndTheRestoreGoesOn) {
  Rig rig;
  rig.dir.File("main/x.hpa", "parked");
  rig.dir.File("main/x.pk3", "active");
  rig.dir.File("main/y.hpa", "y");
  rig.dir.File("main/video/ORGintro.RoQ", "game movie");
  rig.dir.File("main/video/intro.RoQ", "kolv movie, longer");
  rig.windows.answers = {BoxAnswer::No};
  rig.folder.RestoreGameFolder();
  EXPECT_EQ(rig.dir.Read("main/x.hpa"), "parked");
  EXPECT_EQ(rig.dir.Read("main/x.pk3"), "active");
  EXPECT_TRUE(rig.dir.Has("main/y.pk3"));
  EXPECT_EQ(rig.dir.Read("main/video/intro.RoQ"), "game movie");
  ASSERT_EQ(rig.windows.events.size(), 5u);
  // The sentence, then the clash of the archive's two names and what the player can do.
  EXPECT_EQ(rig.windows.events[1],
            "box ok none: " + std::string(kRenameFailureMessage) + "\r\n" + Below("main/x.hpa") +
                " could not be renamed to x.pk3: " + Below("main/x.pk3") +
                " already exists. The archive x is there twice, active (.pk3) and parked (.hpa): keep the one you "
                "want, delete the other or move it out of the folder, then try again");
  EXPECT_THAT(std::vector<std::string>(rig.windows.events.begin() + 2, rig.windows.events.end()),
              ElementsAre("notice shown", "notice hidden", "closing"));
}

TEST(Restore, AfterAnAnswerOrWhileClosingOnlyTheWindowsClose) {
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "while closing" : "after an answer");
    Rig rig;
    rig.dir.File("main/a.hpa");
    rig.module.ExitAnswered = !closing;
    rig.module.WindowClosing = closing;
    rig.folder.RestoreGameFolder();
    EXPECT_THAT(rig.windows.events, ElementsAre("closing"));
    EXPECT_TRUE(rig.dir.Has("main/a.hpa"));
  }
}

TEST(Restore, CancelThenExitAsksAgainWithTheCurrentStatus) {
  Rig rig;
  rig.folder.RestoreGameFolder();  // nothing queued: Cancel, as Escape gives
  rig.module.ActiveGameStatus = std::string(kStatusStandard);
  rig.windows.answers = {BoxAnswer::Yes};
  rig.folder.RestoreGameFolder();
  EXPECT_THAT(rig.windows.events, ElementsAre("box ync none: " + ExitPrompt(kStatusAtStart),
                                              "box ync none: " + ExitPrompt(kStatusStandard), "closing"));
}

// Every single failing file call during Mod Play and the restore: the message comes at most
// once, a sequence that stopped starts nothing, and no file's bytes are lost.
TEST(FailurePolicy, NoSingleFailureLosesAFileOrStartsAfterAMessage) {
  const auto populate = [](const GameDir& dir) {
    GameWithIntros(dir);
    dir.File("main/Pak0.pk3", "pak0");
    dir.File("main/custom.pk3", "custom");
    dir.File("main/zzz_kolv2_pak1.hpa", "kolv pak");
    dir.Folder("main/maps");
    dir.File("main/maps/m.bsp", "map");
    dir.File("main/sound/music/mus_MainThemeORIGINAL1.mp3", "game theme");
    dir.File("main/sound/music/mus_MainTheme.mp3", "game theme");
    dir.File("main/sound/music/SS_KOLV_Main.mp3", "kolv theme");
  };
  const auto contents = [](const GameDir& dir) {
    std::multiset<std::string> bytes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Root()))
      if (entry.is_regular_file()) bytes.insert(dir.Read(std::filesystem::relative(entry.path(), dir.Root()).string()));
    return bytes;
  };
  int total = 0;
  {
    Rig rig;
    populate(rig.dir);
    rig.folder.ActivateMod();
    rig.windows.answers = {BoxAnswer::No};
    rig.folder.RestoreGameFolder();
    total = rig.files.calls;
  }
  ASSERT_GT(total, 20);
  for (int k = 1; k <= total; ++k) {
    Rig rig;
    populate(rig.dir);
    const std::set<std::string> before = [&] {
      const auto all = contents(rig.dir);
      return std::set<std::string>(all.begin(), all.end());
    }();
    rig.files.failCall = k;
    rig.folder.ActivateMod();
    SCOPED_TRACE("failing call " + std::to_string(k));
    EXPECT_LE(rig.Messages(), 1);
    if (rig.Messages() == 1) {
      EXPECT_TRUE(rig.process.starts.empty());
      EXPECT_EQ(rig.module.ActiveGameStatus, kStatusAtStart);
    }
    rig.windows.answers = {BoxAnswer::No};
    rig.folder.RestoreGameFolder();
    const auto after = contents(rig.dir);
    for (const std::string& bytes : before) EXPECT_EQ(after.count(bytes) > 0, true) << "lost: " << bytes;
  }
}

TEST(CommandLine, SplitsTheWindowsWay) {
  struct Case {
    const char* text;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"+set developer 0", {"+set", "developer", "0"}},
      {"+set name \"Big Bob\"", {"+set", "name", "Big Bob"}},
      {"a\\\\b c\\d", {"a\\\\b", "c\\d"}},
      {"\"a\\\"b\"", {"a\"b"}},
      {"\"a\\\\\" b", {"a\\", "b"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"x\"y z\"w", {"xy zw"}},
      {"\t+map\tdm1 ", {"+map", "dm1"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.text), c.arguments) << c.text;
    std::string joined;
    for (const std::string& argument : c.arguments) joined += (joined.empty() ? "" : " ") + QuoteArgument(argument);
    EXPECT_EQ(SplitCommandLine(joined), c.arguments) << joined;
  }
}

TEST(CommandLine, ArgumentsAfterTheProgramName) {
  EXPECT_EQ(ArgumentsAfterProgram("kolv2.exe -kolvdev"), "-kolvdev");
  EXPECT_EQ(ArgumentsAfterProgram("\"C:\\Program Files\\MOHAA\\kolv2.exe\"  +map dm1 "), "+map dm1 ");
  EXPECT_EQ(ArgumentsAfterProgram("kolv2.exe"), "");
}

TEST(Prefixes, ThirteenCharactersWithoutRegardToCase) {
  EXPECT_TRUE(SameFirst13Characters("ZZZ_KOLV2_PAK05.pk3", kModPakPrefix));
  EXPECT_TRUE(SameFirst13Characters("zzz_KOLV2_map-material.pk3", kMapPakPrefix));
  EXPECT_FALSE(SameFirst13Characters("zzz.pk3", kModPakPrefix));
  EXPECT_FALSE(SameFirst13Characters("zzz_kolv2_pa", kModPakPrefix));
  EXPECT_FALSE(SameFirst13Characters("zzz_kolv2_paX", kModPakPrefix));  // the 13th character counts
  EXPECT_FALSE(SameFirst13Characters("zzz_kolv2_maq.pk3", kMapPakPrefix));
  EXPECT_TRUE(SameFirst13Characters("zzz_kolv2_pak", kModPakPrefix));
}

// Whose an archive is, as the switches and the status report both decide it.
TEST(Prefixes, WhoseAnArchiveIsIgnoresLetterCase) {
  struct Case {
    const char* name;
    bool game;
    bool modification;
  };
  for (const Case& c :
       {Case{"PAK0.PK3", true, false}, Case{"Entdefs.pk3", true, false}, Case{"pak6ENUK.PK3", true, false},
        Case{"ZZZ_kolv2_MAP-MATERIAL.PK3", true, true}, Case{"Zzz_Kolv2_Pak1.hpa", false, true},
        Case{"zzz_KOLV2_MAPx.pk3", false, true}, Case{"Pak0.pk3.pk3", false, false}, Case{"Pak0", false, false},
        Case{"zzz_kolv2_paX.pk3", false, false}, Case{"MyMap.PK3", false, false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsGameArchive(c.name), c.game);
    EXPECT_EQ(IsModificationArchive(c.name), c.modification);
  }
}

// A failure box keeps its sentence and names, on the next lines, each file that failed since
// the last checkpoint and why, in plain words.
TEST(FailureCauses, TheBoxNamesEachFileAndWhy) {
  const std::string sentence = "box ok none: " + std::string(kRenameFailureMessage);
  const struct {
    FailureCause cause;
    const char* words;
  } causes[] = {
      {FailureCause::Held, "another program is using it"},
      {FailureCause::Denied, "permission denied"},
      {FailureCause::Full, "the disk is full"},
      {FailureCause::Missing, "it was not found"},
      {FailureCause::Unknown, "the system refused"},
  };
  for (const auto& c : causes) {
    SCOPED_TRACE(c.words);
    Rig rig;
    rig.dir.File("main/Custom.PK3");
    rig.files.failSources = {"custom.pk3"};
    rig.files.injectedCause = c.cause;
    rig.folder.ActivateMod();
    EXPECT_THAT(rig.windows.events, ElementsAre(sentence + "\r\n" + Below("main/Custom.PK3") +
                                                " could not be renamed to Custom.hpa: " + c.words));
    EXPECT_EQ(rig.folder.FailureBoxes(), 1);
  }

  // Every failure before the folders' checkpoint, in order: a theme that could not be deleted,
  // a folder whose parked name is taken (both named), one held.
  Rig rig;
  rig.dir.File("main/sound/music/mus_MainThemeORIGINAL1.mp3", "game theme");
  rig.dir.File("main/sound/music/mus_MainTheme.mp3", "game theme");
  rig.dir.Folder("main/maps");
  rig.dir.Folder("main/Xmaps");
  rig.dir.Folder("main/ui");
  rig.files.failSources = {"mus_MainTheme.mp3", "ui"};
  rig.files.injectedCause = FailureCause::Held;
  rig.folder.ActivateMod();
  EXPECT_THAT(rig.windows.events,
              ElementsAre(sentence + "\r\n" + Below("main/sound/music/mus_MainTheme.mp3") +
                          " could not be deleted: another program is using it\r\n" + Below("main/maps") +
                          " could not be renamed to Xmaps: " + Below("main/Xmaps") + " already exists\r\n" +
                          Below("main/ui") + " could not be renamed to Xui: another program is using it"));
  // The next checkpoint starts afresh.
  rig.windows.events.clear();
  rig.files.failSources.clear();
  rig.windows.ticked = true;
  rig.folder.ActivateMod();
  EXPECT_THAT(rig.windows.events,
              ElementsAre(sentence + "\r\n" + Below("main/maps") +
                          " could not be renamed to Xmaps: " + Below("main/Xmaps") + " already exists"));
  EXPECT_EQ(rig.folder.FailureBoxes(), 2);
}

// A downloaded map beside its parked copy: the clash of the two names is said as such, with what
// the player can do, in Mod Play and in Standard Play.
TEST(FailureCauses, AnArchiveActiveAndParkedIsNamedAsSuch) {
  for (const bool standard : {false, true}) {
    SCOPED_TRACE(standard ? "Standard Play" : "Mod Play");
    Rig rig;
    rig.dir.File("main/user_map.pk3", "new");
    rig.dir.File("main/user_map.hpa", "old");
    standard ? rig.folder.ActivateStandard() : rig.folder.ActivateMod();
    const std::string line =
        standard ? Below("main/user_map.hpa") + " could not be renamed to user_map.pk3: " + Below("main/user_map.pk3")
                 : Below("main/user_map.pk3") + " could not be renamed to user_map.hpa: " + Below("main/user_map.hpa");
    EXPECT_THAT(rig.windows.events,
                ElementsAre("box ok none: " + std::string(kRenameFailureMessage) + "\r\n" + line +
                            " already exists. The archive user_map is there twice, active (.pk3) and parked (.hpa): "
                            "keep the one you want, delete the other or move it out of the folder, then try again"));
    EXPECT_TRUE(rig.process.starts.empty());
    EXPECT_EQ(rig.dir.Read("main/user_map.pk3"), "new");
    EXPECT_EQ(rig.dir.Read("main/user_map.hpa"), "old");
  }
}

}  // namespace
}  // namespace kolv2::test
