#pragma once

#include <memory>
#include <string>

#include "FileSystem.h"
#include "ProcessStarter.h"

namespace kolv2 {

// Facts of the running process and the platform's implementations of the engine's seams.
// Each platform provides these in its own source files.

// The current directory as a full path without a trailing separator (a root keeps none
// either: "/" becomes ""). Empty too when it cannot be read.
std::string CurrentDirectory();

// The folder that holds the running executable, without a trailing separator.
std::string ExecutableFolder();

// The launcher's own command line: the text after the program's name. POSIX joins the
// arguments with single blanks, each quoted the way `SplitCommandLine` reads it back where it
// holds a blank, a tab or a double quote or is empty; Windows takes the process's command line
// as it stands.
std::string LauncherCommandLine(int argc, char** argv);

char PathSeparator();

// The file system below `gameRoot`, and the process start of this platform.
std::unique_ptr<FileSystem> MakeGameFileSystem(const std::string& gameRoot);

// The game folder: the current directory, opened once, so that it works however long its
// path is. Sets `gameRoot` to its full path as CurrentDirectory gives it. When the current
// directory cannot be named (it was removed), the file system holds no folder at all, so
// nothing is found in it; the root folder is never taken in its place.
std::unique_ptr<FileSystem> OpenCurrentGameFolder(std::string& gameRoot);
std::unique_ptr<ProcessStarter> MakeProcessStarter();

}  // namespace kolv2
