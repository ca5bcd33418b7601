// Times Mod Play (only activate) on Windows, under Wine in the Windows test step, on a main
// folder of N foreign archives against the floor: a plain loop that lists the folder once and
// moves each archive with one MoveFileExW (no replace), on the same folder in the same run.
// Two comparisons, wall clock, best of three:
//   in process    the engine's ActivateMod against the loop, both in this program;
//   whole program kolv2-headless.exe (only-activate, then mod) against this program started
//                 again as the loop alone (--floor FOLDER), both from start to exit.
// It prints the ratios and fails only when a run did not do its work, never on a time.
// Usage: win32_activate_bench KOLV2_HEADLESS_EXE [N...]   (default 1000 3000; a Unix path to
// the program is taken as Wine's Z: drive)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/GameFolder.h"
#include "engine/Platform.h"
#include "engine/win32/WinText.h"

namespace {

using kolv2::bench::BestOf;
using kolv2::bench::NoStart;
using kolv2::bench::QuietWindows;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::exit(1);
}

double Seconds() {
  LARGE_INTEGER now;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = folder + L"\\" + name;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(child);
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

void MakeFile(const std::wstring& path, const char* bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("cannot create a file");
  DWORD written = 0;
  WriteFile(file, bytes, static_cast<DWORD>(std::strlen(bytes)), &written, nullptr);
  CloseHandle(file);
}

// A game folder whose main holds `count` foreign archives, and the folders every game has.
void MakeGameFolder(const std::wstring& root, int count) {
  RemoveTree(root);
  for (const wchar_t* folder : {L"", L"\\main", L"\\main\\video", L"\\main\\sound", L"\\main\\sound\\music"}) {
    if (!CreateDirectoryW((root + folder).c_str(), nullptr)) Fail("cannot create the game folder");
  }
  MakeFile(root + L"\\mohaa.exe", "game");
  for (int i = 0; i < count; ++i) MakeFile(root + L"\\main\\custom_map_" + std::to_wstring(i) + L".pk3", "");
}

// The floor: one listing, one MoveFileExW per archive. Returns how many archives it moved.
int FloorLoop(const std::wstring& main) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileExW((main + L"\\*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return -1;
  do {
    const std::wstring name = entry.cFileName;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, L".pk3") == 0) names.push_back(name);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  for (const std::wstring& name : names) {
    const std::wstring from = main + L"\\" + name;
    const std::wstring to = main + L"\\" + name.substr(0, name.size() - 4) + L".hpa";
    if (!MoveFileExW(from.c_str(), to.c_str(), 0)) return -1;
  }
  return static_cast<int>(names.size());
}

bool Parked(const std::wstring& root) {
  const std::wstring main = root + L"\\main\\";
  return GetFileAttributesW((main + L"custom_map_0.hpa").c_str()) != INVALID_FILE_ATTRIBUTES &&
         GetFileAttributesW((main + L"custom_map_0.pk3").c_str()) == INVALID_FILE_ATTRIBUTES;
}

double EngineRun(const std::wstring& root, int count) {
  MakeGameFolder(root, count);
  kolv2::Kolv2Module module;
  module.GameRoot = kolv2::Utf8Text(root);
  const std::unique_ptr<kolv2::FileSystem> files = kolv2::MakeGameFileSystem(module.GameRoot);
  QuietWindows windows;
  NoStart process;
  kolv2::GameFolder folder(module, *files, windows, process);
  const double start = Seconds();
  folder.ActivateMod();
  const double seconds = Seconds() - start;
  if (windows.messages != 0 || module.ActiveGameStatus != kolv2::kStatusMod || !Parked(root))
    Fail("Mod Play did not complete");
  return seconds;
}

double FloorRun(const std::wstring& root, int count) {
  MakeGameFolder(root, count);
  const double start = Seconds();
  const int moved = FloorLoop(root + L"\\main");
  const double seconds = Seconds() - start;
  if (moved != count) Fail("the floor loop did not move every archive");
  return seconds;
}

// Runs `commandLine` in `folder` with the file `input` (or nothing) on its standard input and
// its output thrown away; the time from the start request to its end.
double RunProgram(const std::wstring& commandLine, const std::wstring& folder, const std::wstring& input) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in = CreateFileW(input.empty() ? L"NUL" : input.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                          OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE) Fail("cannot open the standard handles");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = out;
  PROCESS_INFORMATION process{};
  std::wstring line = commandLine;
  const double start = Seconds();
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, folder.c_str(), &startup,
                      &process))
    Fail("cannot start a program");
  WaitForSingleObject(process.hProcess, INFINITE);
  const double seconds = Seconds() - start;
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(in);
  CloseHandle(out);
  if (code != 0) Fail("a program failed");
  return seconds;
}

double ProgramRun(const std::wstring& root, int count, const std::wstring& headless, const std::wstring& script) {
  MakeGameFolder(root, count);
  const double seconds = RunProgram(L"\"" + headless + L"\"", root, script);
  if (!Parked(root)) Fail("kolv2-headless did not park the archives");
  return seconds;
}

double FloorProgramRun(const std::wstring& root, int count, const std::wstring& self) {
  MakeGameFolder(root, count);
  const double seconds = RunProgram(L"\"" + self + L"\" --floor \"" + root + L"\\main\"", root, L"");
  if (!Parked(root)) Fail("the floor program did not park the archives");
  return seconds;
}

std::wstring WindowsPath(const std::string& given) {
  std::wstring path = kolv2::WideText(given);
  if (!path.empty() && path[0] == L'/') {
    for (wchar_t& c : path)
      if (c == L'/') c = L'\\';
    path = L"Z:" + path;
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--floor") return FloorLoop(WindowsPath(argv[2])) > 0 ? 0 : 1;
  if (argc < 2) Fail("usage: win32_activate_bench KOLV2_HEADLESS_EXE [N...]");
  const std::wstring headless = WindowsPath(argv[1]);
  std::vector<int> counts;
  for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {1000, 3000};

  wchar_t buffer[MAX_PATH + 1];
  const DWORD selfLength = GetModuleFileNameW(nullptr, buffer, MAX_PATH + 1);
  if (selfLength == 0 || selfLength > MAX_PATH) Fail("cannot name this program");
  const std::wstring self(buffer, selfLength);
  const DWORD tempLength = GetTempPathW(MAX_PATH + 1, buffer);
  if (tempLength == 0 || tempLength > MAX_PATH) Fail("no temporary folder");
  const std::wstring temp(buffer, tempLength);
  const std::wstring root = temp + L"kolv2-bench-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring script = root + L"-script.txt";
  DeleteFileW(script.c_str());
  MakeFile(script, "only-activate\r\nmod\r\n");

  std::printf("In process: ActivateMod against the MoveFileExW loop (wall clock, best of 3)\n");
  std::printf("%8s %12s %12s %8s\n", "archives", "engine_ms", "loop_ms", "ratio");
  for (const int count : counts) {
    double engine = 0;
    double loop = 0;
    BestOf(
        3, [&] { return EngineRun(root, count); }, [&] { return FloorRun(root, count); }, engine, loop);
    std::printf("%8d %12.1f %12.1f %8.2f\n", count, engine * 1000, loop * 1000, engine / loop);
    std::fflush(stdout);
  }
  std::printf("\nWhole program: kolv2-headless.exe against the loop as a program (wall clock, best of 3)\n");
  std::printf("%8s %12s %12s %8s\n", "archives", "program_ms", "floor_ms", "ratio");
  for (const int count : counts) {
    double program = 0;
    double floor = 0;
    BestOf(
        3, [&] { return ProgramRun(root, count, headless, script); },
        [&] { return FloorProgramRun(root, count, self); }, program, floor);
    std::printf("%8d %12.1f %12.1f %8.2f\n", count, program * 1000, floor * 1000, program / floor);
    std::fflush(stdout);
  }
  RemoveTree(root);
  DeleteFileW(script.c_str());
  return 0;
}
