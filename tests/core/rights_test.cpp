// Whether the launcher may change the game's main folder, on Linux: the check itself, and the
// whole start of kolv2-headless in a main folder that refuses changes.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "TestSupport.h"

namespace kolv2::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Makes a folder refuse changes for as long as it lives: with a file flag for root, whom
// permission bits do not stop (immutable: nothing changes; append-only: new entries may be
// made, but nothing is renamed or deleted), without write permission for anyone else.
class Refusing {
 public:
  explicit Refusing(const std::string& folder, int rootFlag = FS_IMMUTABLE_FL) : folder_(folder), flag_(rootFlag) {
    if (geteuid() == 0) {
      immutable_ = SetImmutable(true);
      active_ = immutable_;
    } else {
      active_ = chmod(folder_.c_str(), 0555) == 0;
    }
  }
  ~Refusing() {
    if (immutable_) SetImmutable(false);
    if (!immutable_ && active_) chmod(folder_.c_str(), 0755);
  }
  Refusing(const Refusing&) = delete;
  Refusing& operator=(const Refusing&) = delete;

  bool Active() const { return active_; }
  // What the message must name as missing.
  const char* Missing() const {
    if (!immutable_) return "write permission";
    return flag_ == FS_APPEND_FL ? "append-only" : "immutable";
  }
  bool ByFlag() const { return immutable_; }

 private:
  bool SetImmutable(bool on) {
    const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | flag_) : (flags & ~flag_);
      done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
  }

  std::string folder_;
  int flag_;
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

// An append-only folder takes new entries but lets none go: the check leaves no entry there.
TEST(FolderRights, AFolderThatRefusesChangesIsNamedWithWhatIsMissing) {
  for (const int flag : {FS_IMMUTABLE_FL, FS_APPEND_FL}) {
    SCOPED_TRACE(flag == FS_APPEND_FL ? "append-only" : "immutable");
    GameDir dir;
    dir.File("main/custom.pk3");
    const std::string main = dir.Path("main").string();
    FolderRights rights;
    {
      Refusing refusing(main, flag);
      if (!refusing.Active()) GTEST_SKIP() << "this file system cannot make a folder refuse changes";
      if (flag == FS_APPEND_FL && !refusing.ByFlag()) continue;  // only root sets the flag
      rights = CheckFolderRights(main);
      EXPECT_THAT(rights.message, HasSubstr(refusing.Missing()));
    }
    EXPECT_FALSE(rights.mayChange);
    EXPECT_THAT(rights.message, HasSubstr("The launcher may not change files in the folder \"" + main + "\""));
    EXPECT_THAT(rights.message, HasSubstr("move the game to a folder of your own"));
    EXPECT_THAT(dir.List(), ElementsAre("custom.pk3"));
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
