// The POSIX game folder: letter case, names that stay one component, no replacing, safe
// copies, and starting the game without a shell.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "TestSupport.h"
#include "engine/posix/PosixFileSystem.h"

namespace kolv2::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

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
  // A name that appeared behind the listing's back is still never replaced.
  EXPECT_TRUE(files.Rename({"main", "foo.pk3"}, {"main", "bar.pk3"}));
  dir.File("main/late.hpa", "late");
  EXPECT_FALSE(files.Rename({"main", "bar.pk3"}, {"main", "late.hpa"}));
  EXPECT_EQ(dir.Read("main/late.hpa"), "late");
}

TEST(Rename, ListsTheFolderAConstantNumberOfTimes) {
  GameDir dir;
  const size_t count = 1500;  // enough for the kept listing to drop its old entries on the way
  for (size_t i = 0; i < count; ++i) dir.File("main/map" + std::to_string(i) + ".pk3");
  PosixFileSystem files(dir.Root());
  std::vector<std::string> names;
  for (const auto& [from, to] : {std::pair{".pk3", ".hpa"}, {".hpa", ".pk3"}, {".pk3", ".hpa"}}) {
    ASSERT_TRUE(files.Enumerate({"main"}, from, names));
    ASSERT_EQ(names.size(), count);
    for (const std::string& name : names)
      ASSERT_TRUE(files.Rename({"main", name}, {"main", name.substr(0, name.size() - 4) + to}));
    ASSERT_TRUE(files.Enumerate({"main"}, from, names));
    EXPECT_TRUE(names.empty());
  }
  EXPECT_TRUE(files.ExistsAsFile({"main", "MAP7.HPA"}));  // case-insensitive lookups still resolve
  EXPECT_FALSE(files.Rename({"main", "map7.hpa"}, {"main", "MAP8.hpa"}));
  EXPECT_EQ(files.Listings(), 1);
  EXPECT_EQ(dir.List().size(), count);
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
