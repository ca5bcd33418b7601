// Times Mod Play (only activate) on a main folder of N foreign archives against a plain loop
// that lists the folder once and makes the same N renames with renameat2, in the order the
// listing gives them (as the engine does), in the same run, and prints the ratio.
// Usage: activate_bench [N...]   (default 10000 40000)
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/GameFolder.h"
#include "engine/posix/PosixFileSystem.h"

namespace {
namespace fs = std::filesystem;
using kolv2::BoxAnswer;
using kolv2::BoxButtons;
using kolv2::BoxIcon;

class QuietWindows : public kolv2::WindowSide {
 public:
  int messages = 0;
  BoxAnswer ShowBox(std::string_view, BoxButtons, BoxIcon) override {
    ++messages;
    return BoxAnswer::Ok;
  }
  void ShowIntroNotice(bool) override {}
  bool OnlyActivateTicked() override { return true; }
  void GameLaunching(kolv2::Game) override {}
  void GameActivated(kolv2::Game) override {}
  void ClosingPhase() override {}
};

class NoStart : public kolv2::ProcessStarter {
 public:
  bool Start(const kolv2::GameStart&, std::string&) override { return true; }
};

fs::path MakeFolder(const fs::path& root, int count) {
  fs::remove_all(root);
  fs::create_directories(root / "main");
  for (int i = 0; i < count; ++i) {
    const std::string name = (root / "main" / ("custom_map_" + std::to_string(i) + ".pk3")).string();
    const int fd = open(name.c_str(), O_CREAT | O_WRONLY, 0644);
    close(fd);
  }
  return root;
}

// Processor time of this process (user and system): what the work costs, less disturbed by
// other programs on a shared machine than the wall clock.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double EngineRun(const fs::path& root, int count, int& listings, int& enumerations) {
  MakeFolder(root, count);
  kolv2::Kolv2Module module;
  for (size_t i = 0; i < kolv2::kOriginalPaks.size(); ++i)
    module.OriginalPaks[i] = std::string(kolv2::kOriginalPaks[i]);
  module.ModPakPrefix = std::string(kolv2::kModPakPrefix);
  module.GameRoot = root.string();
  kolv2::PosixFileSystem files(root.string());
  QuietWindows windows;
  NoStart process;
  kolv2::GameFolder folder(module, files, windows, process);
  sync();
  const double start = CpuSeconds();
  folder.ActivateMod();
  const double seconds = CpuSeconds() - start;
  listings = files.Listings();
  enumerations = static_cast<int>(files.Enumerations());
  if (windows.messages != 0 || module.ActiveGameStatus != kolv2::kStatusMod) {
    std::fprintf(stderr, "Mod Play did not complete\n");
    std::exit(1);
  }
  return seconds;
}

double BaselineRun(const fs::path& root, int count) {
  MakeFolder(root, count);
  const int dir = open((root / "main").c_str(), O_RDONLY | O_DIRECTORY);
  sync();
  const double start = CpuSeconds();
  std::vector<std::string> names;
  DIR* listing = fdopendir(dup(dir));
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pk3") == 0) names.push_back(name);
  }
  closedir(listing);
  for (const std::string& from : names) {
    const std::string to = from.substr(0, from.size() - 4) + ".hpa";
    if (renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) != 0) std::exit(1);
  }
  const double seconds = CpuSeconds() - start;
  close(dir);
  if (static_cast<int>(names.size()) != count) std::exit(1);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {10000, 40000};
  const fs::path root = fs::temp_directory_path() / ("kolv2-bench-" + std::to_string(getpid()));
  std::printf("%8s %12s %12s %8s %9s %13s   (processor time, best of 5)\n", "archives", "engine_ms", "renameat2_ms",
              "ratio", "listings", "enumerations");
  for (const int count : counts) {
    // Best of five of each, alternating, so both see the same machine.
    double engine = 1e9;
    double baseline = 1e9;
    int listings = 0;
    int enumerations = 0;
    for (int round = 0; round < 5; ++round) {
      // Alternate which goes first, so neither always follows the other's clean-up.
      double b = 0;
      double e = 0;
      if (round % 2 == 0) {
        b = BaselineRun(root, count);
        e = EngineRun(root, count, listings, enumerations);
      } else {
        e = EngineRun(root, count, listings, enumerations);
        b = BaselineRun(root, count);
      }
      if (std::getenv("KOLV2_BENCH_VERBOSE"))
        std::fprintf(stderr, "  round %d: engine %.1f ms, baseline %.1f ms\n", round, e * 1000, b * 1000);
      baseline = std::min(baseline, b);
      engine = std::min(engine, e);
    }
    std::printf("%8d %12.1f %12.1f %8.2f %9d %13d\n", count, engine * 1000, baseline * 1000, engine / baseline,
                listings, enumerations);
  }
  fs::remove_all(root);
  return 0;
}
