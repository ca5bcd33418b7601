// Times Mod Play (only activate) on a main folder of N foreign archives against the floor: a
// plain loop that lists the folder once and makes the same N renames with renameat2, in the
// order the listing gives them (as the engine does), on the same folder in the same run, and
// prints the ratios. Two comparisons:
//   in process    the engine's ActivateMod against the loop, both in this process;
//   whole program kolv2-headless (only-activate, then mod) against this program started again
//                 as the loop alone (--floor FOLDER), both as processes from exec to exit.
// Usage: activate_bench [N...]   (default 10000 40000)
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/GameFolder.h"
#include "engine/linux/PosixFileSystem.h"

namespace {
namespace fs = std::filesystem;
using kolv2::bench::BestOf;
using kolv2::bench::NoStart;
using kolv2::bench::QuietWindows;

fs::path MakeFolder(const fs::path& root, int count) {
  fs::remove_all(root);
  // The folders every game folder has: a lookup in a missing one would list main instead.
  fs::create_directories(root / "main" / "video");
  fs::create_directories(root / "main" / "sound" / "music");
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

// The floor: one listing, one renameat2 per archive. Returns how many archives it moved.
int FloorLoop(int dir) {
  std::vector<std::string> names;
  DIR* listing = fdopendir(dup(dir));
  if (listing == nullptr) return -1;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pk3") == 0) names.push_back(name);
  }
  closedir(listing);
  for (const std::string& from : names) {
    const std::string to = from.substr(0, from.size() - 4) + ".hpa";
    if (renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) != 0) return -1;
  }
  return static_cast<int>(names.size());
}

double BaselineRun(const fs::path& root, int count) {
  MakeFolder(root, count);
  const int dir = open((root / "main").c_str(), O_RDONLY | O_DIRECTORY);
  sync();
  const double start = CpuSeconds();
  const int moved = FloorLoop(dir);
  const double seconds = CpuSeconds() - start;
  close(dir);
  if (moved != count) std::exit(1);
  return seconds;
}

struct ProcessTimes {
  double cpu = 0;   // user and system time of the process
  double wall = 0;  // from before fork to after its exit
};

double WallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs `argv` in `folder` with `input` on its standard input and its output thrown away.
ProcessTimes RunProcess(const fs::path& folder, const std::vector<std::string>& argv, const std::string& input) {
  int feed[2];
  if (pipe(feed) != 0) std::exit(1);
  const double start = WallSeconds();
  const pid_t child = fork();
  if (child == 0) {
    dup2(feed[0], 0);
    close(feed[0]);
    close(feed[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(feed[0]);
  if (write(feed[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::exit(1);
  close(feed[1]);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0].c_str());
    std::exit(1);
  }
  ProcessTimes times;
  times.wall = WallSeconds() - start;
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  times.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return times;
}

// The whole launcher: kolv2-headless ticks only activate and clicks Mod Play.
ProcessTimes ProgramRun(const fs::path& root, int count) {
  MakeFolder(root, count);
  std::ofstream(root / "mohaa.exe") << "game";
  sync();
  const ProcessTimes times = RunProcess(root, {KOLV2_HEADLESS}, "only-activate\nmod\n");
  if (!fs::exists(root / "main" / "custom_map_0.hpa") || fs::exists(root / "main" / "custom_map_0.pk3")) {
    std::fprintf(stderr, "kolv2-headless did not park the archives\n");
    std::exit(1);
  }
  return times;
}

ProcessTimes FloorProgramRun(const fs::path& root, int count, const std::string& self) {
  MakeFolder(root, count);
  sync();
  return RunProcess(root, {self, "--floor", (root / "main").string()}, "");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--floor") == 0) {
    const int dir = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return dir >= 0 && FloorLoop(dir) > 0 ? 0 : 1;
  }
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {10000, 40000};
  const std::string self = fs::canonical("/proc/self/exe").string();
  const fs::path root = fs::temp_directory_path() / ("kolv2-bench-" + std::to_string(getpid()));

  std::printf("In process: ActivateMod against the loop (processor time, best of 5)\n");
  std::printf("%8s %12s %12s %8s %9s %13s\n", "archives", "engine_ms", "renameat2_ms", "ratio", "listings",
              "enumerations");
  for (const int count : counts) {
    int listings = 0;
    int enumerations = 0;
    double engine = 0;
    double baseline = 0;
    BestOf(
        5, [&] { return EngineRun(root, count, listings, enumerations); }, [&] { return BaselineRun(root, count); },
        engine, baseline);
    std::printf("%8d %12.1f %12.1f %8.2f %9d %13d\n", count, engine * 1000, baseline * 1000, engine / baseline,
                listings, enumerations);
  }

  std::printf("\nWhole program: kolv2-headless against the loop as a program (best of 5 each)\n");
  std::printf("%8s %12s %12s %8s %12s %12s %8s\n", "archives", "program_cpu", "floor_cpu", "ratio", "program_ms",
              "floor_ms", "ratio");
  for (const int count : counts) {
    double programCpu = 0;
    double floorCpu = 0;
    double programWall = 0;
    double floorWall = 0;
    BestOf(
        5, [&] { return ProgramRun(root, count).cpu; }, [&] { return FloorProgramRun(root, count, self).cpu; },
        programCpu, floorCpu);
    BestOf(
        5, [&] { return ProgramRun(root, count).wall; }, [&] { return FloorProgramRun(root, count, self).wall; },
        programWall, floorWall);
    std::printf("%8d %12.1f %12.1f %8.2f %12.1f %12.1f %8.2f\n", count, programCpu * 1000, floorCpu * 1000,
                programCpu / floorCpu, programWall * 1000, floorWall * 1000, programWall / floorWall);
  }
  fs::remove_all(root);
  return 0;
}
