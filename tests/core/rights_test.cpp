// Whether the launcher may change the game's main folder, on Linux: the check itself, and the
// whole start of kolv2-headless in a main folder that refuses changes.
#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "TestSupport.h"

namespace kolv2::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Opens a folder by its full path one name at a time, so that a path longer than PATH_MAX
// opens too.
int OpenWalking(const std::string& path) {
  int current = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (size_t start = 1; current >= 0 && start < path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) {
      const int next = openat(current, path.substr(start, end - start).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(current);
      current = next;
    }
    start = end + 1;
  }
  return current;
}

// The names in an open folder, sorted.
std::vector<std::string> Names(int folder) {
  std::vector<std::string> names;
  DIR* listing = fdopendir(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// Makes a folder refuse changes for as long as it lives: with a mark for root, whom permission
// bits do not stop (immutable: no new entries, renames or deletions; append-only: new entries
// but neither renames nor deletions), without write permission for anyone else.
class Refusing {
 public:
  explicit Refusing(const std::string& folder, int mark = FS_IMMUTABLE_FL) : fd_(OpenWalking(folder)), mark_(mark) {
    if (fd_ < 0) return;
    if (geteuid() == 0) {
      immutable_ = SetImmutable(true);
      active_ = immutable_;
    } else {
      active_ = fchmod(fd_, 0555) == 0;
    }
  }
  ~Refusing() {
    if (immutable_) SetImmutable(false);
    if (!immutable_ && active_) fchmod(fd_, 0755);
    if (fd_ >= 0) close(fd_);
  }
  Refusing(const Refusing&) = delete;
  Refusing& operator=(const Refusing&) = delete;

  bool Active() const { return active_; }
  // What the message must name as missing.
  const char* Missing() const { return immutable_ ? "immutable" : "write permission"; }

 private:
  bool SetImmutable(bool on) {
    int flags = 0;
    if (ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return false;
    flags = on ? (flags | mark_) : (flags & ~mark_);
    return ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
  }

  int fd_;
  int mark_;
  bool active_ = false;
  bool immutable_ = false;
};

TEST(FolderRights, AFolderThatMayBeChangedPassesAndKeepsNoTrace) {
  GameDir dir;
  dir.File("main/custom.pk3");
  const FolderRights rights = CheckFolderRights(dir.Path("main").string());
  EXPECT_TRUE(rights.mayChange);
  EXPECT_TRUE(rights.message.empty());
  EXPECT_THAT(dir.List(), ElementsAre("custom.pk3"));
  // Nothing to protect where there is no folder: the usual failure policy answers for it.
  EXPECT_TRUE(CheckFolderRights(dir.Path("missing").string()).mayChange);
}

TEST(FolderRights, AFolderThatRefusesChangesIsNamedWithWhatIsMissing) {
  // A game folder deeper than PATH_MAX is checked as well as any other: its full path is too
  // long to open at once. An append-only folder would keep a file created to find out.
  struct Case {
    const char* name;
    bool deep;
    int mark;  // for root
  };
  for (const Case& c : {Case{"a folder of a short path", false, FS_IMMUTABLE_FL},
                        Case{"a folder deeper than PATH_MAX", true, FS_IMMUTABLE_FL},
                        Case{"an append-only folder", false, FS_APPEND_FL}}) {
    SCOPED_TRACE(c.name);
    const bool deep = c.deep;
    GameDir dir;
    std::string game = dir.Root();
    const int top = OpenWalking(game);
    ASSERT_GE(top, 0);
    int folder = top;
    const std::string part(200, 'g');
    while (deep && game.size() <= PATH_MAX) {
      ASSERT_EQ(mkdirat(folder, part.c_str(), 0755), 0);
      const int next = openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder != top) close(folder);
      ASSERT_GE(next, 0);
      folder = next;
      game += "/" + part;
    }
    ASSERT_EQ(mkdirat(folder, "main", 0755), 0);
    close(openat(folder, "main/custom.pk3", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    const std::string main = game + "/main";
    const int mainFolder = openat(folder, "main", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder != top) close(folder);
    ASSERT_GE(mainFolder, 0);
    FolderRights rights;
    {
      Refusing refusing(main, c.mark);
      if (!refusing.Active()) {
        close(mainFolder);
        close(top);
        GTEST_SKIP() << "this file system cannot make a folder refuse changes";
      }
      rights = CheckFolderRights(main);
      EXPECT_THAT(rights.message, HasSubstr(refusing.Missing()));
    }
    EXPECT_FALSE(rights.mayChange);
    EXPECT_THAT(rights.message, HasSubstr("The launcher may not change files in the folder \"" + main + "\""));
    EXPECT_THAT(rights.message, HasSubstr("move the game to a folder of your own"));
    EXPECT_THAT(Names(mainFolder), ElementsAre("custom.pk3"));
    close(mainFolder);
    if (deep) RemoveTree(top, part);
    close(top);
  }
}

// The whole start in a main folder that refuses changes: one critical message naming the
// folder, then the end; no window, no music, nothing changed, nothing started.
TEST(FolderRights, TheScriptedFrontEndEndsWithOneMessageAndChangesNothing) {
  for (const char* arguments : {"", "-kolvdev"}) {
    SCOPED_TRACE(arguments);
    GameDir dir;
    dir.File("mohaa.exe", "#!/bin/sh\necho started > \"$(dirname \"$0\")/started.log\"\n");
    chmod(dir.Path("mohaa.exe").c_str(), 0755);
    dir.File("main/custom.pk3");
    dir.File("main/zzz_kolv2_pak1.hpa");
    dir.Folder("main/Xmaps");
    dir.File("main/video/intro.RoQ", "game movie");
    const std::vector<std::string> before = dir.List();
    const std::string out = dir.Root() + ".out";
    int status = -1;
    {
      Refusing refusing(dir.Path("main").string());
      if (!refusing.Active()) GTEST_SKIP() << "this file system cannot make a folder refuse changes";
      const std::string command = "cd '" + dir.Root() + "' && printf 'mod\\nanswer no\\nexit\\n' | '" +
                                  std::string(KOLV2_HEADLESS) + "' " + arguments + " > '" + out + "' 2>&1";
      status = std::system(command.c_str());
    }
    std::vector<std::string> lines;
    {
      std::ifstream in(out);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    std::remove(out.c_str());
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 1u) << "one message and nothing else";
    EXPECT_THAT(lines[0], HasSubstr("box ok critical: The launcher may not change files in the folder \"" +
                                    dir.Path("main").string() + "\""));
    EXPECT_EQ(dir.List(), before);
    EXPECT_THAT(dir.List("main/video"), ElementsAre("intro.RoQ"));
    EXPECT_FALSE(dir.Has("started.log"));
  }
}

}  // namespace
}  // namespace kolv2::test
