// The POSIX game folder: letter case, names that stay one component, no replacing, safe
// copies, and starting the game without a shell.
#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "TestSupport.h"
#include "engine/linux/NameIndex.h"
#include "engine/linux/PosixFileSystem.h"

namespace kolv2::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// The folder's modification time as it is now, and a way to put it back: on a disk whose
// clock ticks once a second, a change by another program in the same second as the
// launcher's own leaves the time as it was.
timespec FolderTime(const GameDir& dir, const std::string& relative) {
  struct stat info {};
  EXPECT_EQ(stat(dir.Path(relative).c_str(), &info), 0);
  return info.st_mtim;
}
void PutFolderTimeBack(const GameDir& dir, const std::string& relative, const timespec& time) {
  const timespec times[2] = {time, time};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.Path(relative).c_str(), times, 0), 0);
}

TEST(Lookup, IgnoresLetterCaseAndPrefersTheExactName) {
  GameDir dir;
  dir.Folder("Main/Xglobal");
  dir.File("Main/video/Intro.ROQ", "movie");
  dir.File("Main/exact.pk3", "lower");
  dir.File("Main/EXACT.pk3", "upper!");
  PosixFileSystem files(dir.Root());
  EXPECT_TRUE(files.Exists({"main", "xglobal"}));
  EXPECT_FALSE(files.ExistsAsFile({"main", "xglobal"}));
  EXPECT_TRUE(files.ExistsAsFile({"MAIN", "VIDEO", "intro.roq"}));
  std::uint64_t bytes = 0;
  ASSERT_TRUE(files.Length({"main", "EXACT.pk3"}, bytes));
  EXPECT_EQ(bytes, 6u);
  ASSERT_TRUE(files.Length({"main", "exact.pk3"}, bytes));
  EXPECT_EQ(bytes, 5u);
  EXPECT_EQ(files.FullPath({"main", "video", "intro.roq"}), dir.Root() + "/Main/video/Intro.ROQ");
  EXPECT_EQ(files.FullPath({"main", "new.txt"}), dir.Root() + "/Main/new.txt");
  // A folder parked as "Xmusic" comes back when asked for as "xmusic".
  dir.Folder("Main/Xmusic");
  EXPECT_TRUE(files.Rename({"main", "xmusic"}, {"main", "music"}));
  EXPECT_THAT(dir.List("Main"), ElementsAre("EXACT.pk3", "Xglobal/", "exact.pk3", "music/", "video/"));
}

TEST(Lookup, TheNameIndexFindsEveryCaseVariantAndNothingElse) {
  NameIndex index;
  for (int i = 0; i < 5000; ++i) index.Add("map" + std::to_string(i) + ".pk3");
  index.Add("MAP7.pk3");
  index.AddOnce("Map7.PK3");
  index.AddOnce("map7.pk3");  // already there: not added twice
  index.Add("");
  const auto variants = [&](std::string_view name) {
    std::vector<std::string> found;
    index.Variants(name, [&](std::string_view variant) {
      EXPECT_EQ(variant.data()[variant.size()], '\0');
      found.emplace_back(variant);
    });
    std::sort(found.begin(), found.end());
    return found;
  };
  EXPECT_THAT(variants("MAP7.PK3"), ElementsAre("MAP7.pk3", "Map7.PK3", "map7.pk3"));
  EXPECT_THAT(variants("map4999.pk3"), ElementsAre("map4999.pk3"));
  EXPECT_THAT(variants("map5000.pk3"), ElementsAre());
  EXPECT_THAT(variants("map7.pk"), ElementsAre());
  EXPECT_THAT(variants(""), ElementsAre(""));
  // Names added after the first lookup, past the table's first size, are found as well.
  for (int i = 5000; i < 12000; ++i) index.Add("MAP" + std::to_string(i) + ".HPA");
  EXPECT_THAT(variants("map11999.hpa"), ElementsAre("MAP11999.HPA"));
  EXPECT_THAT(variants("map7.pk3"), ElementsAre("MAP7.pk3", "Map7.PK3", "map7.pk3"));
}

TEST(Lookup, AnEnumeratedNameStaysOneComponent) {
  GameDir dir;
  dir.File("main/a\\..\\b.pk3", "odd");
  dir.File("outside.hpa", "keep");
  PosixFileSystem files(dir.Root());
  std::vector<std::string> names;
  ASSERT_TRUE(files.Enumerate({"main"}, ".pk3", names));
  ASSERT_THAT(names, ElementsAre("a\\..\\b.pk3"));
  EXPECT_TRUE(files.Rename({"main", names[0]}, {"main", "a\\..\\b.hpa"}));
  EXPECT_THAT(dir.List("main"), ElementsAre("a\\..\\b.hpa"));
  for (const RelPath& escaping : {RelPath{"main", ".."}, RelPath{"main", "../outside.hpa"}, RelPath{"main", "."},
                                  RelPath{"..", "x"}, RelPath{"main", ""}}) {
    SCOPED_TRACE(::testing::PrintToString(escaping.parts));
    EXPECT_FALSE(files.Rename({"main", "a\\..\\b.hpa"}, escaping));
    EXPECT_FALSE(files.Copy({"main", "a\\..\\b.hpa"}, escaping));
    EXPECT_FALSE(files.Remove(escaping));
  }
  EXPECT_FALSE(files.Remove({"..", "outside.hpa"}));
  EXPECT_EQ(dir.Read("outside.hpa"), "keep");
  EXPECT_THAT(dir.List("main"), ElementsAre("a\\..\\b.hpa"));
}

TEST(Enumerate, PlainFilesWithTheExtensionInAnyCase) {
  GameDir dir;
  dir.File("main/a.pk3");
  dir.File("main/B.PK3");
  dir.File("main/c.Pk3.txt");
  dir.File("main/d.hpa");
  dir.Folder("main/folder.pk3");
  dir.File("elsewhere/target.bin");
  symlink((dir.Root() + "/elsewhere/target.bin").c_str(), (dir.Root() + "/main/link.pk3").c_str());
  symlink((dir.Root() + "/elsewhere").c_str(), (dir.Root() + "/main/dirlink.pk3").c_str());
  PosixFileSystem files(dir.Root());
  std::vector<std::string> names;
  ASSERT_TRUE(files.Enumerate({"MAIN"}, ".pk3", names));
  EXPECT_THAT(names, UnorderedElementsAre("a.pk3", "B.PK3", "link.pk3"));
  EXPECT_TRUE(files.Enumerate({"missing"}, ".pk3", names));
  EXPECT_TRUE(names.empty());
}

TEST(Rename, NeverReplacesAnyCaseVariant) {
  GameDir dir;
  dir.File("main/foo.pk3", "active");
  dir.File("main/FOO.HPA", "parked");
  dir.Folder("main/maps");
  dir.File("main/maps/m.bsp", "map");
  dir.Folder("main/Xmaps");
  PosixFileSystem files(dir.Root());
  EXPECT_FALSE(files.Rename({"main", "foo.pk3"}, {"main", "foo.hpa"}));
  EXPECT_FALSE(files.Rename({"main", "maps"}, {"main", "Xmaps"}));
  EXPECT_FALSE(files.Rename({"main", "missing.pk3"}, {"main", "missing.hpa"}));
  EXPECT_EQ(dir.Read("main/foo.pk3"), "active");
  EXPECT_EQ(dir.Read("main/FOO.HPA"), "parked");
  EXPECT_EQ(dir.Read("main/maps/m.bsp"), "map");
}

// A target created behind the launcher's back, with the folder's time put back so that
// nothing the launcher kept can notice it: only the kernel's refusal keeps its bytes.
TEST(Rename, TheKernelRefusesToReplaceATargetCreatedBehindTheLaunchersBack) {
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copy" : "rename");
    GameDir dir;
    dir.File("main/foo.pk3", "active");
    dir.File("main/other.pk3", "other");
    PosixFileSystem files(dir.Root());
    std::vector<std::string> names;
    ASSERT_TRUE(files.Enumerate({"main"}, ".pk3", names));
    ASSERT_TRUE(files.Rename({"main", "other.pk3"}, {"main", "other.hpa"}));
    const timespec time = FolderTime(dir, "main");
    dir.File("main/foo.hpa", "late");
    PutFolderTimeBack(dir, "main", time);
    EXPECT_FALSE(copy ? files.Copy({"main", "foo.pk3"}, {"main", "foo.hpa"})
                      : files.Rename({"main", "foo.pk3"}, {"main", "foo.hpa"}));
    EXPECT_EQ(dir.Read("main/foo.hpa"), "late");
    EXPECT_EQ(dir.Read("main/foo.pk3"), "active");
    EXPECT_THAT(dir.List(), ElementsAre("foo.hpa", "foo.pk3", "other.hpa"));
  }
}

// A file system that refuses no-replace renames: files move by link and unlink.
int RefuseNoReplace(int, const char*, int, const char*, unsigned) {
  errno = EINVAL;
  return -1;
}
std::string gUnlinkRefused;  // the name whose unlink fails with EPERM
int UnlinkRefusing(int dir, const char* name, int flags) {
  if (gUnlinkRefused == name) {
    errno = EPERM;
    return -1;
  }
  return unlinkat(dir, name, flags);
}

TEST(Rename, MovesByLinkAndUnlinkWhereNoReplaceRenamesAreRefused) {
  struct Case {
    const char* name;
    bool noReplace;          // the file system supports no-replace renames
    const char* refused;     // the name whose unlink fails, "" for none
    const char* hardLinked;  // a second name of foo.pk3 made before the move, "" for none
    const char* other;       // an unrelated file of the target's name, "" for none
    bool succeeds;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"a plain move", false, "", "", "", true, {"foo.hpa"}},
      {"the old name cannot be removed", false, "foo.pk3", "", "", false, {"foo.pk3"}},
      {"the target is taken", false, "", "", "taken", false, {"foo.hpa", "foo.pk3"}},
      {"an interrupted move", false, "", "foo.hpa", "", true, {"foo.hpa"}},
      {"an interrupted move, no-replace renames", true, "", "foo.hpa", "", true, {"foo.hpa"}},
      {"an interrupted move whose old name cannot be removed",
       false,
       "foo.pk3",
       "foo.hpa",
       "",
       false,
       {"foo.hpa", "foo.pk3"}},
      {"the target is taken, no-replace renames", true, "", "", "taken", false, {"foo.hpa", "foo.pk3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir dir;
    dir.File("main/foo.pk3", "archive");
    if (*c.hardLinked != '\0') {
      ASSERT_EQ(link(dir.Path("main/foo.pk3").c_str(), dir.Path(std::string("main/") + c.hardLinked).c_str()), 0);
    }
    if (*c.other != '\0') dir.File("main/foo.hpa", c.other);
    gUnlinkRefused = c.refused;
    PosixNameCalls calls;
    if (!c.noReplace) calls.renameat2 = RefuseNoReplace;
    calls.unlinkat = UnlinkRefusing;
    PosixFileSystem files(dir.Root(), calls);
    EXPECT_EQ(files.Rename({"main", "foo.pk3"}, {"main", "foo.hpa"}), c.succeeds);
    gUnlinkRefused.clear();
    EXPECT_EQ(dir.List(), c.after);
    EXPECT_EQ(dir.Read("main/foo.pk3"), dir.Has("main/foo.pk3") ? "archive" : "");
    EXPECT_EQ(dir.Read("main/foo.hpa"), !dir.Has("main/foo.hpa") ? "" : *c.other != '\0' ? c.other : "archive");
  }
}

// Mod Play after a move that was cut short between its link and its unlink completes it.
TEST(Rename, ModPlayCompletesAMoveCutShortBetweenLinkAndUnlink) {
  Rig rig;
  rig.dir.File("main/custom.pk3", "custom");
  rig.dir.File("main/zzz_kolv2_pak1.hpa", "kolv");
  ASSERT_EQ(link(rig.dir.Path("main/custom.pk3").c_str(), rig.dir.Path("main/custom.hpa").c_str()), 0);
  ASSERT_EQ(link(rig.dir.Path("main/zzz_kolv2_pak1.hpa").c_str(), rig.dir.Path("main/zzz_kolv2_pak1.pk3").c_str()), 0);
  rig.windows.ticked = true;
  rig.folder.ActivateMod();
  EXPECT_EQ(rig.Messages(), 0);
  EXPECT_THAT(rig.dir.List(), ElementsAre("custom.hpa", "zzz_kolv2_pak1.pk3"));
  EXPECT_EQ(rig.dir.Read("main/custom.hpa"), "custom");
  EXPECT_EQ(rig.module.ActiveGameStatus, kStatusMod);
}

// More folders than the file system keeps open: a call never loses a descriptor it holds.
TEST(Folders, MoreFoldersThanTheBoundNeverCloseOneInUse) {
  GameDir dir;
  const size_t count = 3 * PosixFileSystem::kKeptFolders;
  for (size_t i = 0; i < count; ++i) {
    dir.File("from" + std::to_string(i) + "/a.pk3", "a" + std::to_string(i));
    dir.File("copy" + std::to_string(i) + "/b.pk3", "b" + std::to_string(i));
    dir.Folder("to" + std::to_string(i));
  }
  PosixFileSystem files(dir.Root());
  for (size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_TRUE(files.Rename({"from" + n, "a.pk3"}, {"to" + n, "a.hpa"})) << n;
    EXPECT_TRUE(files.Copy({"copy" + n, "b.pk3"}, {"to" + n, "b.pk3"})) << n;
    EXPECT_LE(files.KeptFolders(), PosixFileSystem::kKeptFolders);
  }
  for (size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(dir.Read("to" + n + "/a.hpa"), "a" + n);
    EXPECT_EQ(dir.Read("to" + n + "/b.pk3"), "b" + n);
  }
}

// One listing per enumeration, none per rename or lookup.
TEST(Rename, ListsTheFolderOncePerEnumeration) {
  GameDir dir;
  const size_t count = 1500;
  for (size_t i = 0; i < count; ++i) dir.File("main/map" + std::to_string(i) + ".pk3");
  PosixFileSystem files(dir.Root());
  std::vector<std::string> names;
  for (const auto& [from, to] : {std::pair{".pk3", ".hpa"}, {".hpa", ".pk3"}, {".pk3", ".hpa"}}) {
    SCOPED_TRACE(std::string(from) + " to " + to);
    ASSERT_TRUE(files.Enumerate({"main"}, from, names));
    ASSERT_EQ(names.size(), count);
    for (const std::string& name : names)
      ASSERT_TRUE(files.Rename({"main", name}, {"main", name.substr(0, name.size() - 4) + to}));
    ASSERT_TRUE(files.Enumerate({"main"}, from, names));
    EXPECT_TRUE(names.empty());
  }
  EXPECT_TRUE(files.ExistsAsFile({"main", "MAP7.HPA"}));  // case-insensitive lookups still resolve
  EXPECT_FALSE(files.Rename({"main", "map7.hpa"}, {"main", "MAP8.hpa"}));
  EXPECT_EQ(files.Listings(), 6);
  EXPECT_EQ(dir.List().size(), count);
}

// After an enumeration a run of renames in that folder costs the renames alone: the folder is
// neither stat'ed nor listed again for each, and the letter-case rules still hold: a variant
// of the target refuses the rename, and a renamed name is found under any case afterwards.
TEST(Rename, ARunOfRenamesAfterAnEnumerationTakesNoFolderStatAndKeepsTheLetterCaseRules) {
  GameDir dir;
  const int count = 200;
  for (int i = 0; i < count; ++i) dir.File("main/map" + std::to_string(i) + ".pk3");
  dir.File("main/twin.pk3", "active");
  dir.File("main/TWIN.HPA", "parked");
  PosixFileSystem files(dir.Root());
  std::vector<std::string> names;
  ASSERT_TRUE(files.Enumerate({"main"}, ".pk3", names));
  const int stats = files.FolderStats();
  const int listings = files.Listings();
  for (const std::string& name : names) {
    const std::string target = name.substr(0, name.size() - 4) + ".hpa";
    EXPECT_EQ(files.Rename({"main", name}, {"main", target}), name != "twin.pk3") << name;
  }
  EXPECT_EQ(files.FolderStats(), stats);
  EXPECT_EQ(files.Listings(), listings);
  EXPECT_EQ(dir.Read("main/twin.pk3"), "active");
  EXPECT_EQ(dir.Read("main/TWIN.HPA"), "parked");
  // Gone sources and taken targets are the kernel's to refuse.
  EXPECT_FALSE(files.Rename({"main", "map0.pk3"}, {"main", "other.hpa"}));
  dir.File("main/late.pk3", "late");
  EXPECT_FALSE(files.Rename({"main", "late.pk3"}, {"main", "map1.hpa"}));
  EXPECT_EQ(dir.Read("main/late.pk3"), "late");
  // A renamed name is found without regard to case, and refuses a variant of itself.
  EXPECT_TRUE(files.ExistsAsFile({"main", "MAP7.HPA"}));
  EXPECT_FALSE(files.Rename({"main", "late.pk3"}, {"main", "Map7.hpa"}));
  EXPECT_EQ(dir.List().size(), static_cast<size_t>(count + 3));
}

// A folder this object renames is not reached under its old name afterwards, although folders
// seen since the last enumeration are not looked at again.
TEST(Folders, AFolderRenamedByTheLauncherIsNotReachedUnderItsOldName) {
  GameDir dir;
  dir.File("main/maps/inside.bsp", "map");
  dir.File("main/a.pk3");
  PosixFileSystem files(dir.Root());
  std::vector<std::string> names;
  ASSERT_TRUE(files.Enumerate({"main"}, ".pk3", names));
  ASSERT_TRUE(files.ExistsAsFile({"main", "maps", "inside.bsp"}));
  ASSERT_TRUE(files.Rename({"main", "maps"}, {"main", "Xmaps"}));
  EXPECT_FALSE(files.ExistsAsFile({"main", "maps", "inside.bsp"}));
  EXPECT_FALSE(files.Rename({"main", "maps", "inside.bsp"}, {"main", "maps", "moved.bsp"}));
  EXPECT_TRUE(files.ExistsAsFile({"main", "Xmaps", "inside.bsp"}));
  dir.Folder("main/maps");
  EXPECT_TRUE(files.Copy({"main", "Xmaps", "inside.bsp"}, {"main", "maps", "copy.bsp"}));
  EXPECT_EQ(dir.Read("main/maps/copy.bsp"), "map");
  EXPECT_FALSE(dir.Has("main/Xmaps/copy.bsp"));
}

TEST(Enumerate, ReadsTheFolderAfreshEvenWhenItsTimeSaysNothingChanged) {
  GameDir dir;
  dir.File("main/a.pk3");
  dir.File("main/b.pk3");
  PosixFileSystem files(dir.Root());
  std::vector<std::string> names;
  ASSERT_TRUE(files.Enumerate({"main"}, ".pk3", names));
  ASSERT_TRUE(files.Rename({"main", "a.pk3"}, {"main", "a.hpa"}));
  const timespec time = FolderTime(dir, "main");
  dir.File("main/foreign.pk3", "foreign");
  dir.File("main/Other.PK3", "other");
  PutFolderTimeBack(dir, "main", time);
  ASSERT_TRUE(files.Enumerate({"main"}, ".pk3", names));
  EXPECT_THAT(names, UnorderedElementsAre("b.pk3", "foreign.pk3", "Other.PK3"));
  // And the index that the enumeration read answers lookups without regard to case.
  EXPECT_TRUE(files.ExistsAsFile({"main", "other.pk3"}));
}

// Mod Play parks an archive that another program created behind the launcher's back, in the
// same tick of the folder's clock as the launcher's own renames.
TEST(Enumerate, ModPlayParksAnArchiveCreatedBehindItsBack) {
  Rig rig;
  rig.dir.File("main/first.pk3", "first");
  rig.windows.ticked = true;
  rig.folder.ActivateMod();
  ASSERT_TRUE(rig.dir.Has("main/first.hpa"));
  const timespec time = FolderTime(rig.dir, "main");
  rig.dir.File("main/second.pk3", "second");
  PutFolderTimeBack(rig.dir, "main", time);
  rig.folder.ActivateMod();
  EXPECT_THAT(rig.dir.List(), ElementsAre("first.hpa", "second.hpa"));
  EXPECT_EQ(rig.Messages(), 0);
}

// The exact spelling wins; a name that several variants match, none exactly, is ambiguous,
// and every operation on it fails without touching any of them.
TEST(Lookup, LetterCaseTwinsAreAmbiguousUnlessTheExactNameExists) {
  struct Case {
    const char* name;
    std::function<bool(PosixFileSystem&)> operation;
    bool succeeds;
    std::vector<std::string> after;  // main/video afterwards
  };
  const Case cases[] = {
      {"existence, ambiguous",
       [](PosixFileSystem& f) {
         return f.FilePresence({"main", "video", "intro.roq"}) == Presence::Ambiguous;
       },
       true,
       {"INTRO.ROQ", "intro.RoQ", "other.RoQ"}},
      {"existence, ambiguous, is not a yes",
       [](PosixFileSystem& f) {
         return f.ExistsAsFile({"main", "video", "intro.roq"});
       },
       false,
       {"INTRO.ROQ", "intro.RoQ", "other.RoQ"}},
      {"existence of a folder, ambiguous",
       [](PosixFileSystem& f) {
         return f.EntryPresence({"main", "ViDeO", "intro.RoQ"}) == Presence::Ambiguous;
       },
       true,
       {"INTRO.ROQ", "intro.RoQ", "other.RoQ"}},
      {"existence, exact",
       [](PosixFileSystem& f) {
         return f.FilePresence({"main", "video", "INTRO.ROQ"}) == Presence::Present;
       },
       true,
       {"INTRO.ROQ", "intro.RoQ", "other.RoQ"}},
      {"one entry, one spelling resolved",
       [](PosixFileSystem& f) {
         return f.SameEntry({"main", "video", "OTHER.roq"}, {"main", "video", "other.RoQ"});
       },
       true,
       {"INTRO.ROQ", "intro.RoQ", "other.RoQ"}},
      {"two entries, both spelled exactly",
       [](PosixFileSystem& f) {
         return f.SameEntry({"main", "video", "INTRO.ROQ"}, {"main", "video", "intro.RoQ"});
       },
       false,
       {"INTRO.ROQ", "intro.RoQ", "other.RoQ"}},
      {"one entry spelled exactly, a twin beside it: deleting it frees nothing",
       [](PosixFileSystem& f) {
         return f.SameEntry({"main", "video", "intro.RoQ"}, {"main", "video", "intro.RoQ"});
       },
       false,
       {"INTRO.ROQ", "intro.RoQ", "other.RoQ"}},
      {"one entry spelled exactly, no twin",
       [](PosixFileSystem& f) {
         return f.SameEntry({"main", "video", "other.RoQ"}, {"main", "video", "other.RoQ"});
       },
       true,
       {"INTRO.ROQ", "intro.RoQ", "other.RoQ"}},
      {"one entry, ambiguous spelling",
       [](PosixFileSystem& f) {
         return f.SameEntry({"main", "video", "intro.roq"}, {"main", "video", "intro.RoQ"});
       },
       false,
       {"INTRO.ROQ", "intro.RoQ", "other.RoQ"}},
      {"delete, ambiguous",
       [](PosixFileSystem& f) {
         return f.Remove({"main", "video", "intro.roq"});
       },
       false,
       {"INTRO.ROQ", "intro.RoQ", "other.RoQ"}},
      {"delete, exact",
       [](PosixFileSystem& f) {
         return f.Remove({"main", "video", "intro.RoQ"});
       },
       true,
       {"INTRO.ROQ", "other.RoQ"}},
      {"rename source, ambiguous",
       [](PosixFileSystem& f) {
         return f.Rename({"main", "video", "Intro.roq"}, {"main", "video", "moved.RoQ"});
       },
       false,
       {"INTRO.ROQ", "intro.RoQ", "other.RoQ"}},
      {"rename source, exact",
       [](PosixFileSystem& f) {
         return f.Rename({"main", "video", "INTRO.ROQ"}, {"main", "video", "moved.RoQ"});
       },
       true,
       {"intro.RoQ", "moved.RoQ", "other.RoQ"}},
      {"copy source, ambiguous",
       [](PosixFileSystem& f) {
         return f.Copy({"main", "video", "intro.roq"}, {"main", "video", "copy.RoQ"});
       },
       false,
       {"INTRO.ROQ", "intro.RoQ", "other.RoQ"}},
      {"copy target, ambiguous",
       [](PosixFileSystem& f) {
         return f.Copy({"main", "video", "other.RoQ"}, {"main", "video", "intro.roq"});
       },
       false,
       {"INTRO.ROQ", "intro.RoQ", "other.RoQ"}},
      {"rename target, ambiguous",
       [](PosixFileSystem& f) {
         return f.Rename({"main", "video", "other.RoQ"}, {"main", "video", "intro.roq"});
       },
       false,
       {"INTRO.ROQ", "intro.RoQ", "other.RoQ"}},
      {"length, ambiguous",
       [](PosixFileSystem& f) {
         std::uint64_t bytes = 0;
         return f.Length({"main", "video", "Intro.RoQ"}, bytes);
       },
       false,
       {"INTRO.ROQ", "intro.RoQ", "other.RoQ"}},
      {"a folder in the path, ambiguous",
       [](PosixFileSystem& f) {
         return f.Remove({"main", "vIDEO", "other.RoQ"});
       },
       false,
       {"INTRO.ROQ", "intro.RoQ", "other.RoQ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir dir;
    dir.File("main/video/intro.RoQ", "game movie");
    dir.File("main/video/INTRO.ROQ", "player movie");
    dir.File("main/video/other.RoQ", "other movie");
    dir.File("main/Video/unrelated.txt");
    dir.File("main/VIDEO/unrelated.txt");
    PosixFileSystem files(dir.Root());
    EXPECT_EQ(c.operation(files), c.succeeds);
    EXPECT_EQ(dir.List("main/video"), c.after);
    for (const char* name : {"intro.RoQ", "INTRO.ROQ"}) {
      SCOPED_TRACE(name);
      const std::string path = std::string("main/video/") + name;
      if (dir.Has(path)) {
        EXPECT_EQ(dir.Read(path), name == std::string("intro.RoQ") ? "game movie" : "player movie");
      }
    }
  }
}

// On a disk that tells letter case apart, a player's own file may differ from a name the
// launcher uses only in letter case: the
// exact spelling wins; several variants, none exact, are ambiguous, and the step that meets
// them fails and touches none of them.
TEST(LetterCaseTwins, AreNeverTouchedThroughAnAmbiguousName) {
  enum class Run { Mod, Standard, RestoreOnExit };
  struct Case {
    const char* name;
    std::vector<Run> runs;                                   // one after the other, on the same folder
    std::vector<const char*> removed;                        // fixture files taken away
    std::vector<std::pair<const char*, const char*>> files;  // extra or replaced files
    std::vector<std::pair<const char*, const char*>> after;  // files and their bytes afterwards
    int messages;
  };
  const Case cases[] = {
      {"an exact intro beside a twin, mod play",
       {Run::Mod},
       {},
       {{"main/video/Intro.roq", "player movie"}},
       {{"main/video/intro.RoQ", "game movie"}, {"main/video/Intro.roq", "player movie"}},
       0},
      {"twins without the exact intro, mod play",
       {Run::Mod},
       {"main/video/intro.RoQ"},
       {{"main/video/Intro.roq", "game movie"}, {"main/video/INTRO.ROQ", "player movie"}},
       {{"main/video/Intro.roq", "game movie"}, {"main/video/INTRO.ROQ", "player movie"}},
       1},  // the intro's length test fails, so the folder checkpoint stops Mod Play
      {"an exact intro beside a twin, standard play",
       {Run::Standard},
       {},
       {{"main/video/intro.RoQ", "kolv movie, longer"}, {"main/video/INTRO.ROQ", "player movie"}},
       {{"main/video/intro.RoQ", "kolv movie, longer"}, {"main/video/INTRO.ROQ", "player movie"}},
       0},
      {"twins without the exact intro, standard play",
       {Run::Standard},
       {"main/video/intro.RoQ"},
       {{"main/video/Intro.RoQ", "kolv movie, longer"}, {"main/video/INTRO.ROQ", "player movie"}},
       {{"main/video/Intro.RoQ", "kolv movie, longer"}, {"main/video/INTRO.ROQ", "player movie"}},
       1},
      {"twins without the exact intro, restore on exit",
       {Run::RestoreOnExit},
       {"main/video/intro.RoQ"},
       {{"main/video/Intro.RoQ", "kolv movie, longer"}, {"main/video/INTRO.ROQ", "player movie"}},
       {{"main/video/Intro.RoQ", "kolv movie, longer"}, {"main/video/INTRO.ROQ", "player movie"}},
       0},
      {"the intro's two exact spellings, mod play",
       {Run::Mod},
       {},
       {{"main/video/intro.roq", "player movie"}},
       {{"main/video/intro.roq", "player movie"}, {"main/video/intro.RoQ", "game movie"}},
       0},
      {"the intro's two exact spellings, restore on exit",
       {Run::RestoreOnExit},
       {},
       {{"main/video/intro.RoQ", "kolv movie, longer"}, {"main/video/intro.roq", "player movie"}},
       {{"main/video/intro.roq", "player movie"}, {"main/video/intro.RoQ", "kolv movie, longer"}},
       0},
      {"a logo's two exact spellings, standard play",
       {Run::Standard},
       {},
       {{"main/video/2015intro.Roq", "player logo"}, {"main/video/2015intro.RoQ", "stray logo"}},
       {{"main/video/2015intro.Roq", "player logo"},
        {"main/video/2015intro.RoQ", "stray logo"},
        {"main/video/2015intro.RoX", "logo 2015"}},
       0},
      {"theme twins",
       {Run::Mod},
       {},
       {{"main/sound/music/mus_MainThemeORIGINAL1.mp3", "game theme"},
        {"main/sound/music/ss_kolv_main.mp3", "kolv theme"},
        {"main/sound/music/SS_KOLV_MAIN.mp3", "player theme"}},
       {{"main/sound/music/ss_kolv_main.mp3", "kolv theme"}, {"main/sound/music/SS_KOLV_MAIN.mp3", "player theme"}},
       1},
      // A twin beside the exact name: deleting the exact one frees nothing for the copy that
      // follows, and would leave the twin to be taken for that name, and deleted, next time.
      {"the theme beside a twin, mod play twice",
       {Run::Mod, Run::Mod},
       {},
       {{"main/sound/music/mus_MainThemeORIGINAL1.mp3", "game theme"},
        {"main/sound/music/mus_MainTheme.mp3", "game theme"},
        {"main/sound/music/MUS_MAINTHEME.mp3", "player theme"},
        {"main/sound/music/SS_KOLV_Main.mp3", "kolv theme"}},
       {{"main/sound/music/mus_MainTheme.mp3", "game theme"}, {"main/sound/music/MUS_MAINTHEME.mp3", "player theme"}},
       2},
      {"the theme beside a twin, standard play twice",
       {Run::Standard, Run::Standard},
       {},
       {{"main/sound/music/mus_MainThemeORIGINAL1.mp3", "game theme"},
        {"main/sound/music/mus_MainTheme.mp3", "kolv theme"},
        {"main/sound/music/Mus_MainTheme.MP3", "player theme"}},
       {{"main/sound/music/mus_MainTheme.mp3", "kolv theme"}, {"main/sound/music/Mus_MainTheme.MP3", "player theme"}},
       2},
      {"the intro's sound beside a twin, mod play then standard play",
       {Run::Mod, Run::Standard},
       {},
       {{"main/video/Intro.MP3", "player sound"}},
       {{"main/video/intro.mp3", "game sound"}, {"main/video/Intro.MP3", "player sound"}},
       0},
      {"a parked logo beside a twin, standard play then mod play",
       {Run::Standard, Run::Mod},
       {},
       {{"main/video/intro.RoQ", "kolv movie, longer"}, {"main/video/2015INTRO.rox", "player logo"}},
       {{"main/video/2015intro.RoX", "logo 2015"},
        {"main/video/2015INTRO.rox", "player logo"},
        {"main/video/EAlogo.RoX", "logo ea"}},
       0},
      {"a logo beside a twin, mod play then standard play",
       {Run::Mod, Run::Standard},
       {},
       {{"main/video/2015INTRO.ROQ", "player logo"}},
       {{"main/video/2015intro.RoQ", "logo 2015"},
        {"main/video/2015INTRO.ROQ", "player logo"},
        {"main/video/EAlogo.RoQ", "logo ea"}},
       0},
      {"twins of the modification's sound beside a copy of its length, standard play",
       {Run::Standard},
       {"main/video/KOLVintro.mp3"},
       {{"main/video/intro.RoQ", "kolv movie, longer"},
        {"main/video/ORGintro.mp3", "kolv sound track"},
        {"main/video/kolvintro.MP3", "kolv sound track"},
        {"main/video/KOLVINTRO.mp3", "kolv sound track"}},
       {{"main/video/intro.mp3", "game sound"}, {"main/video/intro.RoQ", "game movie"}},
       0},
      {"parked folder twins",
       {Run::Standard},
       {},
       {{"main/Xmaps/a.bsp", "kolv map"}, {"main/XMAPS/a.bsp", "player map"}},
       {{"main/Xmaps/a.bsp", "kolv map"}, {"main/XMAPS/a.bsp", "player map"}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameWithIntros(rig.dir);
    if (c.runs.front() != Run::Mod)
      std::filesystem::rename(rig.dir.Path("main/video/2015intro.RoQ"), rig.dir.Path("main/video/2015intro.RoX"));
    for (const char* name : c.removed) std::filesystem::remove(rig.dir.Path(name));
    for (const auto& [name, bytes] : c.files) rig.dir.File(name, bytes);
    for (const Run run : c.runs) {
      if (run == Run::Mod) rig.folder.ActivateMod();
      if (run == Run::Standard) rig.folder.ActivateStandard();
      if (run == Run::RestoreOnExit) {
        rig.windows.answers = {BoxAnswer::No};
        rig.folder.RestoreGameFolder();
      }
    }
    for (const auto& [name, bytes] : c.after) {
      EXPECT_TRUE(rig.dir.Has(name)) << name;
      EXPECT_EQ(rig.dir.Read(name), bytes) << name;
    }
    EXPECT_EQ(rig.Messages(), c.messages);
  }
}

// At start-up, letter-case twins of the modification's intro files, none spelled exactly,
// leave open whether the intro in place is the modification's: no copy of it is taken.
TEST(LetterCaseTwins, StartUpTakesNoIntroCopyWhileTheModificationsFileIsAmbiguous) {
  GameDir dir;
  dir.File("mohaa.exe");
  for (const char* name : {"intro.RoQ", "kolvintro.roq", "KOLVINTRO.ROQ"})
    dir.File(std::string("main/video/") + name, "kolv movie");
  for (const char* name : {"intro.mp3", "KolvIntro.mp3", "KOLVintro.MP3"})
    dir.File(std::string("main/video/") + name, "kolv sound");
  std::unique_ptr<FileSystem> files = MakeGameFileSystem(dir.Root());
  RecordingWindows windows;
  RecordingStarter process;
  Launcher launcher{*files, process, windows};
  launcher.Main(dir.Root(), "");
  EXPECT_THAT(dir.List("main/video"), ElementsAre("KOLVINTRO.ROQ", "KOLVintro.MP3", "KolvIntro.mp3", "intro.RoQ",
                                                  "intro.mp3", "kolvintro.roq"));
}

TEST(Copy, PlacesACompleteFileAndNeverReplaces) {
  GameDir dir;
  const std::string big(300000, 'm');
  dir.File("main/video/KOLVintro.RoQ", big);
  dir.File("main/video/intro.RoQ", "old");
  PosixFileSystem files(dir.Root());
  EXPECT_FALSE(files.Copy({"main", "video", "kolvintro.roq"}, {"main", "video", "INTRO.roq"}));
  EXPECT_EQ(dir.Read("main/video/intro.RoQ"), "old");
  EXPECT_TRUE(files.Copy({"main", "video", "kolvintro.roq"}, {"main", "video", "copy.RoQ"}));
  EXPECT_EQ(dir.Read("main/video/copy.RoQ"), big);
  EXPECT_FALSE(files.Copy({"main", "video", "missing.RoQ"}, {"main", "video", "x.RoQ"}));
  EXPECT_FALSE(files.Copy({"main", "video"}, {"main", "x.RoQ"}));
  EXPECT_THAT(dir.List("main/video"), ElementsAre("KOLVintro.RoQ", "copy.RoQ", "intro.RoQ"));
}

// Runs `body` in a child process and returns its exit status (-1 when it did not exit).
int InChildOf(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Copy, AFullDiskLeavesNeitherAPartialFileNorATemporaryOne) {
  GameDir dir;
  dir.File("main/video/KOLVintro.RoQ", std::string(200000, 'k'));
  // A file size limit makes every write past 64 KiB fail, as a full disk would.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{65536, 65536};
    setrlimit(RLIMIT_FSIZE, &limit);
    PosixFileSystem files(dir.Root());
    _exit(files.Copy({"main", "video", "KOLVintro.RoQ"}, {"main", "video", "intro.RoQ"}) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the copy must fail";
  EXPECT_THAT(dir.List("main/video"), ElementsAre("KOLVintro.RoQ"));
}

// Each failure says why, from the system's own answer: a taken name, no permission, a missing
// file, a file too large for the limits; and the box names the files as they are on disk.
TEST(FailureCauses, TheSystemsAnswerIsTheCause) {
  GameDir dir;
  dir.File("main/a.pk3");
  dir.File("main/a.hpa");
  dir.File("main/video/big.RoQ", std::string(200000, 'k'));
  PosixFileSystem files(dir.Root());
  EXPECT_FALSE(files.Rename({"main", "a.pk3"}, {"main", "A.HPA"}));
  EXPECT_EQ(files.LastFailure().cause, FailureCause::Taken);
  EXPECT_FALSE(files.Remove({"main", "gone.pk3"}));
  EXPECT_EQ(files.LastFailure().cause, FailureCause::Missing);
  EXPECT_FALSE(files.Copy({"main", "a.pk3"}, {"main", "A.hpa"}));
  EXPECT_EQ(files.LastFailure().cause, FailureCause::Taken);

  // No write permission in main, for a user whom permission bits bind.
  const int denied = InChildOf([&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 100;
    if (geteuid() != 0 && chmod(dir.Path("main").c_str(), 0555) != 0) return 100;
    PosixFileSystem asUser(dir.Root());
    if (asUser.Rename({"main", "a.pk3"}, {"main", "b.pk3"})) return 1;
    return asUser.LastFailure().cause == FailureCause::Denied ? 0 : 2;
  });
  chmod(dir.Path("main").c_str(), 0755);
  if (denied != 100) {
    EXPECT_EQ(denied, 0);
  }

  // A write past the file size limit fails with the system's own words.
  const int tooLarge = InChildOf([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{65536, 65536};
    setrlimit(RLIMIT_FSIZE, &limit);
    PosixFileSystem limited(dir.Root());
    if (limited.Copy({"main", "video", "big.RoQ"}, {"main", "video", "intro.RoQ"})) return 1;
    const FileFailure failure = limited.LastFailure();
    return failure.cause == FailureCause::Unknown && failure.detail == "File too large" ? 0 : 2;
  });
  EXPECT_EQ(tooLarge, 0);
}

TEST(FailureCauses, TheBoxNamesBothFilesAsTheyAreOnDisk) {
  Rig rig;
  rig.dir.Folder("main/Maps");
  rig.dir.Folder("main/xMAPS");
  rig.dir.File("main/User_Map.pk3", "new");
  rig.dir.File("main/user_map.HPA", "old");
  rig.folder.ActivateMod();
  EXPECT_THAT(rig.windows.events,
              ElementsAre("box ok none: " + std::string(kRenameFailureMessage) +
                          "\r\nmain/User_Map.pk3 could not be renamed to User_Map.hpa: main/user_map.HPA already "
                          "exists. The archive User_Map is there twice, active (.pk3) and parked (.hpa): keep the one "
                          "you want, delete the other or move it out of the folder, then try again"));
  rig.windows.events.clear();
  rig.dir.File("main/user_map.HPA", "old");
  std::filesystem::remove(rig.dir.Path("main/User_Map.pk3"));
  rig.windows.ticked = true;
  rig.folder.ActivateMod();
  EXPECT_THAT(rig.windows.events,
              ElementsAre("box ok none: " + std::string(kRenameFailureMessage) +
                          "\r\nmain/Maps could not be renamed to Xmaps: main/xMAPS already exists"));
}

// ---- the game folder is the current directory, opened once ----

// Runs `body` in a child process and returns its exit status (-1 when it did not exit).
int InChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What start-up shows in the current directory, as the launcher's own main would open it,
// after Mod Play with only-activate ticked; then the game's start through `starter` when given.
std::vector<std::string> StartUpEvents(std::unique_ptr<FileSystem>& files, std::string& gameRoot,
                                       ProcessStarter* starter = nullptr) {
  files = OpenCurrentGameFolder(gameRoot);
  RecordingWindows windows;
  RecordingStarter recorded;
  Launcher launcher(*files, starter != nullptr ? *starter : recorded, windows);
  launcher.Main(gameRoot, "");
  if (!windows.events.empty() && windows.events[0] == "load") {
    windows.ticked = true;
    launcher.Folder().ActivateMod();
    // A start that fails says so in a box, which shows among the events.
    if (starter != nullptr) launcher.Folder().StartGame();
  }
  return windows.events;
}

// Starts for real and keeps what it was asked to start.
class PassingStarter : public ProcessStarter {
 public:
  explicit PassingStarter(ProcessStarter& real) : real_(real) {}
  std::vector<GameStart> starts;
  bool Start(const GameStart& start, std::string& reason) override {
    starts.push_back(start);
    return real_.Start(start, reason);
  }

 private:
  ProcessStarter& real_;
};

const std::vector<std::string> kStarted = {"load", "show", "activated mod"};
const std::vector<std::string> kNotFound = {"box ok critical: Mohaa.exe not found! Application terminated!"};

TEST(CurrentFolder, AGameFolderWhosePathIsLongerThanPathMaxWorksAndItsGameStarts) {
  GameDir dir;
  const int top = open(dir.Root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(top, 0);
  const std::string part(200, 'd');
  int deep = dup(top);
  for (size_t length = dir.Root().size(); length <= PATH_MAX; length += part.size() + 1) {
    ASSERT_EQ(mkdirat(deep, part.c_str(), 0755), 0);
    const int next = openat(deep, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    close(deep);
    deep = next;
    ASSERT_GE(deep, 0);
  }
  // The game notes in its folder that it ran.
  const int game = openat(deep, "mohaa.exe", O_CREAT | O_WRONLY | O_CLOEXEC, 0755);
  ASSERT_GE(game, 0);
  const std::string script = "#!/bin/sh\necho ran > started\n";
  ASSERT_EQ(write(game, script.data(), script.size()), static_cast<ssize_t>(script.size()));
  close(game);
  ASSERT_EQ(mkdirat(deep, "main", 0755), 0);
  close(openat(deep, "main/custom.pk3", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));

  const int status = InChild([&] {
    if (fchdir(deep) != 0) return 10;
    std::unique_ptr<FileSystem> files;
    std::string gameRoot;
    const std::unique_ptr<ProcessStarter> real = MakeProcessStarter();
    PassingStarter starter(*real);
    if (StartUpEvents(files, gameRoot, &starter) != kStarted) return 1;
    if (gameRoot.size() <= PATH_MAX || gameRoot.rfind(dir.Root() + "/", 0) != 0) return 2;
    // The start is reported with the game's full path, however long.
    if (starter.starts.size() != 1 || starter.starts[0].program != gameRoot + "/mohaa.exe" ||
        starter.starts[0].commandLine.rfind(gameRoot + "/mohaa.exe ", 0) != 0)
      return 3;
    return 0;
  });
  struct stat info {};
  const bool parked = fstatat(deep, "main/custom.hpa", &info, 0) == 0;
  // The game runs on its own; a generous wait for it.
  bool started = false;
  for (int wait = 0; wait < 200 && !started; ++wait) {
    started = fstatat(deep, "started", &info, 0) == 0 && info.st_size > 0;
    if (!started) usleep(50000);
  }
  close(deep);
  RemoveTree(top, part);
  close(top);
  EXPECT_EQ(status, 0) << "1: start-up, Mod Play or the game's start failed; 2: the game root; 3: the start line";
  EXPECT_TRUE(parked);
  EXPECT_TRUE(started) << "the game in a folder deeper than PATH_MAX did not run";
}

// A game folder that the player may search but not list (mode 0311): names are looked up by
// name, so the game and the main folder are found.
TEST(CurrentFolder, AGameFolderThatMayBeSearchedButNotListedWorks) {
  GameDir dir;
  dir.File("mohaa.exe");
  dir.File("main/custom.pk3");
  ASSERT_EQ(chmod(dir.Root().c_str(), 0311), 0);
  const int status = InChild([&] {
    // Without the rights that let an administrator read any folder.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return 10;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
      data[capability / 32].effective &= ~(1u << (capability % 32));
    if (syscall(SYS_capset, &header, data) != 0) return 11;
    const int readable = open(dir.Root().c_str(), O_RDONLY | O_DIRECTORY);
    if (readable >= 0) return 12;  // the folder can still be listed: nothing would be tested
    if (chdir(dir.Root().c_str()) != 0) return 13;
    std::unique_ptr<FileSystem> files;
    std::string gameRoot;
    if (StartUpEvents(files, gameRoot) != kStarted) return 1;
    if (gameRoot != dir.Root()) return 2;
    return 0;
  });
  ASSERT_EQ(chmod(dir.Root().c_str(), 0755), 0);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(dir.Has("main/custom.hpa"));
}

// A current directory that was removed cannot be named: the game is not found, and the
// root folder, here one that holds a game, is never taken in its place.
TEST(CurrentFolder, ARemovedCurrentDirectoryIsNeverTheRootFolder) {
  GameDir dir;
  dir.File("mohaa.exe", "game");
  dir.File("main/custom.pk3");
  const int status = InChild([&] {
    // The root folder holds a game wherever the test may change it.
    const bool ownRoot = chroot(dir.Root().c_str()) == 0 && chdir("/") == 0;
    const std::string gone = ownRoot ? "/gone" : dir.Root() + "/gone";
    if (mkdir(gone.c_str(), 0755) != 0 || chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0) return 10;
    std::unique_ptr<FileSystem> files;
    std::string gameRoot;
    if (StartUpEvents(files, gameRoot) != kNotFound) return 1;
    if (!gameRoot.empty()) return 2;
    if (files->Exists({"main"}) || files->Exists({"tmp"}) || files->Exists({"proc"})) return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(dir.Has("main/custom.pk3"));
}

TEST(ProcessStart, RunsTheGameWithoutAShellAndSplitsTheWindowsWay) {
  GameDir dir;
  dir.File(
      "Mohaa.exe",
      "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > args.tmp; pwd >> args.tmp; mv args.tmp args.log\n");
  chmod((dir.Root() + "/Mohaa.exe").c_str(), 0755);
  PosixFileSystem files(dir.Root());
  const std::string before = CurrentDirectory();
  ASSERT_EQ(chdir(dir.Root().c_str()), 0);
  GameStart start;
  start.program = files.FullPath({"mohaa.exe"});
  start.arguments = "+set name \"A B\" $(touch pwned) ;x";
  start.commandLine = start.program + " " + start.arguments;
  std::string reason;
  EXPECT_TRUE(MakeProcessStarter()->Start(start, reason)) << reason;
  const std::string log = dir.WaitForLines("args.log", 1);
  ASSERT_EQ(chdir(before.c_str()), 0);
  EXPECT_EQ(log, "[+set][name][A B][$(touch][pwned)][;x]" + dir.Root() + "\n");
  EXPECT_FALSE(dir.Has("pwned"));
}

TEST(ProcessStart, AProgramTheKernelRefusesGoesThroughWine) {
  GameDir dir;
  dir.File("game/mohaa.exe", "MZ not a Linux program");
  dir.File(
      "bin/wine",
      "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > wine.tmp; echo >> wine.tmp; mv wine.tmp wine.log\n");
  chmod((dir.Root() + "/bin/wine").c_str(), 0755);
  const std::string before = CurrentDirectory();
  const std::string path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (dir.Root() + "/bin:" + path).c_str(), 1);
  ASSERT_EQ(chdir(dir.Root().c_str()), 0);
  GameStart start;
  start.program = dir.Root() + "/game/mohaa.exe";
  start.arguments = "+set developer 0";
  std::string reason;
  EXPECT_TRUE(MakeProcessStarter()->Start(start, reason)) << reason;
  const std::string log = dir.WaitForLines("wine.log", 1);
  setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(chdir(before.c_str()), 0);
  EXPECT_EQ(log, "[" + start.program + "][+set][developer][0]\n");
}

}  // namespace
}  // namespace kolv2::test
