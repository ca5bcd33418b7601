// Whether the launcher may change the game's main folder, on Linux: the check itself, and the
// whole start of kolv2-headless in a main folder that refuses changes.
#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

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

// A game folder with a main folder holding one archive, at a short path or deeper than
// PATH_MAX (made one name at a time, as its full path is too long to use at once).
class MainFolder {
 public:
  explicit MainFolder(bool deep) : game_(dir_.Root()), top_(OpenWalking(game_)) {
    int folder = top_ >= 0 ? dup(top_) : -1;
    while (deep && folder >= 0 && game_.size() <= PATH_MAX) {
      const int next = mkdirat(folder, kPart.c_str(), 0755) == 0
                           ? openat(folder, kPart.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                           : -1;
      close(folder);
      folder = next;
      game_ += "/" + kPart;
    }
    if (folder < 0) return;
    if (mkdirat(folder, "main", 0755) == 0) {
      close(openat(folder, "main/custom.pk3", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
      main_ = openat(folder, "main", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    close(folder);
  }
  ~MainFolder() {
    if (main_ >= 0) {
      fchmod(main_, 0755);
      close(main_);
    }
    if (top_ >= 0) {
      RemoveTree(top_, kPart);
      close(top_);
    }
  }
  MainFolder(const MainFolder&) = delete;
  MainFolder& operator=(const MainFolder&) = delete;

  bool Made() const { return main_ >= 0; }
  std::string Path() const { return game_ + "/main"; }
  int Fd() const { return main_; }

 private:
  const std::string kPart = std::string(200, 'g');
  GameDir dir_;
  std::string game_;
  int top_;
  int main_ = -1;
};

TEST(FolderRights, AFolderThatRefusesChangesIsNamedWithWhatIsMissing) {
  // A game folder deeper than PATH_MAX is checked as well as any other. An append-only folder
  // would keep a file created to find out.
  struct Case {
    const char* name;
    bool deep;
    int mark;  // for root
  };
  for (const Case& c : {Case{"a folder of a short path", false, FS_IMMUTABLE_FL},
                        Case{"a folder deeper than PATH_MAX", true, FS_IMMUTABLE_FL},
                        Case{"an append-only folder", false, FS_APPEND_FL}}) {
    SCOPED_TRACE(c.name);
    MainFolder main(c.deep);
    ASSERT_TRUE(main.Made());
    FolderRights rights;
    {
      Refusing refusing(main.Path(), c.mark);
      if (!refusing.Active()) GTEST_SKIP() << "this file system cannot make a folder refuse changes";
      rights = CheckFolderRights(main.Path());
      EXPECT_THAT(rights.message, HasSubstr(refusing.Missing()));
    }
    EXPECT_FALSE(rights.mayChange);
    EXPECT_THAT(rights.message, HasSubstr("The launcher may not change files in the folder \"" + main.Path() + "\""));
    EXPECT_THAT(rights.message, HasSubstr("move the game to a folder of your own"));
    EXPECT_THAT(Names(main.Fd()), ElementsAre("custom.pk3"));
  }
}

// CheckFolderRights as a user whom permission bits bind (nobody, when the tests run as root,
// with the folder made its own): whether it may change the folder, and the message.
std::pair<bool, std::string> CheckAsUser(const std::string& folder, int folderFd) {
  const uid_t nobody = 65534;
  struct stat owner {};
  if (geteuid() == 0 && (fstat(folderFd, &owner) != 0 || owner.st_uid != nobody) &&
      fchown(folderFd, nobody, nobody) != 0)
    return {true, "the folder could not be given away"};
  int report[2];
  if (pipe(report) != 0) return {true, "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(2);
    const FolderRights rights = CheckFolderRights(folder);
    const std::string text = rights.message;
    if (write(report[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
    _exit(rights.mayChange ? 0 : 1);
  }
  close(report[1]);
  std::string message;
  char buffer[512];
  for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;)
    message.append(buffer, static_cast<size_t>(got));
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return {true, "the check did not run as the user"};
  return {WEXITSTATUS(status) == 0, message};
}

// The permission named is the one missing, and a folder that may not be listed but may be
// changed passes; at a short path and deeper than PATH_MAX.
TEST(FolderRights, ThePermissionThatIsMissingIsNamed) {
  struct Case {
    mode_t mode;
    const char* name;
    const char* missing;  // nullptr: may change
  };
  for (const bool deep : {false, true}) {
    for (const Case& c : {Case{0644, "0644", "search (execute) permission for it is missing"},
                          Case{0555, "0555", "write permission for it is missing"}, Case{0311, "0311", nullptr}}) {
      SCOPED_TRACE(std::string(deep ? "deeper than PATH_MAX, mode " : "short path, mode ") + c.name);
      MainFolder main(deep);
      ASSERT_TRUE(main.Made());
      ASSERT_EQ(fchmod(main.Fd(), c.mode), 0);
      const auto [mayChange, message] = CheckAsUser(main.Path(), main.Fd());
      if (c.missing == nullptr) {
        EXPECT_TRUE(mayChange) << message;
      } else {
        EXPECT_FALSE(mayChange);
        EXPECT_THAT(message, HasSubstr("\"" + main.Path() + "\": " + std::string(c.missing)));
      }
      ASSERT_EQ(fchmod(main.Fd(), 0755), 0);
      EXPECT_THAT(Names(main.Fd()), ElementsAre("custom.pk3"));
    }
  }
}

// Names created in, moved into, out of or deleted from a folder while it is watched.
class NameWatch {
 public:
  explicit NameWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~NameWatch() {
    if (fd_ >= 0) close(fd_);
  }
  NameWatch(const NameWatch&) = delete;
  NameWatch& operator=(const NameWatch&) = delete;

  bool Watching() const { return fd_ >= 0; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        names.push_back(event->len > 0 ? event->name : "");
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  int fd_;
};

// The check never puts a name in the folder: a launcher killed during it leaves nothing, an
// append-only folder that may not be listed keeps nothing, and no name left there by anyone
// decides the answer. A folder that refuses changes still gets the rights message, one that
// may be changed still passes.
TEST(FolderRights, TheCheckNeverPutsANameInTheFolder) {
  struct Case {
    const char* name;
    mode_t mode;
    int mark;             // set by root before the check
    const char* missing;  // nullptr: may change
  };
  const Case cases[] = {
      {"may be changed", 0755, 0, nullptr},
      {"may be changed but not listed", 0311, 0, nullptr},
      {"append-only, not listed", 0311, FS_APPEND_FL, "immutable or append-only"},
      {"append-only, write-only", 0333, FS_APPEND_FL, "immutable or append-only"},
      {"immutable", 0755, FS_IMMUTABLE_FL, "immutable or append-only"},
      {"without write permission", 0555, 0, "write permission for it is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainFolder main(false);
    ASSERT_TRUE(main.Made());
    // Leftovers of other runs, under the names that a check by name would pick.
    for (int i = 0; i < 64; ++i) {
      const std::string leftover = ".~kolv2-probe-" + std::to_string(getpid() + i) + "-" + std::to_string(i) + ".tmp";
      close(openat(main.Fd(), leftover.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    }
    const std::vector<std::string> before = Names(main.Fd());
    NameWatch watch(main.Path());
    ASSERT_TRUE(watch.Watching());
    ASSERT_EQ(fchmod(main.Fd(), c.mode), 0);
    std::pair<bool, std::string> result;
    {
      std::unique_ptr<Refusing> refusing;
      if (c.mark != 0) {
        // A marked folder cannot be given away: it goes to the checking user first.
        if (geteuid() == 0) {
          ASSERT_EQ(fchown(main.Fd(), 65534, 65534), 0);
        }
        refusing = std::make_unique<Refusing>(main.Path(), c.mark);
        if (!refusing->Active() || geteuid() != 0) GTEST_SKIP() << "marks need root and a file system that has them";
      }
      result = CheckAsUser(main.Path(), main.Fd());
    }
    ASSERT_EQ(fchmod(main.Fd(), 0755), 0);
    const auto& [mayChange, message] = result;
    if (c.missing == nullptr) {
      EXPECT_TRUE(mayChange) << message;
    } else {
      EXPECT_FALSE(mayChange);
      EXPECT_THAT(message, HasSubstr(c.missing));
      EXPECT_THAT(message, HasSubstr("The launcher may not change files in the folder \"" + main.Path() + "\""));
    }
    EXPECT_THAT(watch.Names(), ElementsAre());
    EXPECT_EQ(Names(main.Fd()), before);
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
    // The exit status tells a script that the folder may not be changed.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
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
