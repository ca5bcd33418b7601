#pragma once

#include <memory>
#include <string>

#include "FileSystem.h"
#include "FolderRights.h"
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

// Finds out whether this process may create, rename and delete entries in `folder` (a full
// path) by doing so with an empty file of a unique name, which it removes again. A missing
// folder, or a failure that is not about rights (a full disk), counts as "may change": the
// usual failure policy then answers for it.
FolderRights CheckFolderRights(const std::string& folder);

// True when the process runs with administrator rights that it could not gain by asking.
// Platforms without elevation answer false.
bool ProcessElevated();

// Asks the system to start this program again with administrator rights, with `arguments` as
// its command line after the program's name and `folder` as its working folder. True once the
// new instance has started; false when the request was declined, is impossible, or the platform
// has no such request.
bool RestartElevated(const std::string& arguments, const std::string& folder);

// A full path outside the game folder (a theme to play) as it exists on disk. A game folder
// copied from Windows may hold names that differ from what the launcher asks for only in
// letter case: where the file system tells letter case apart, returns `path` itself when it
// exists, otherwise the existing path whose components match `path`'s without regard to ASCII
// case (an exact component wins over a case variant). Returns `path` unchanged when no such
// path exists, and always where the file system ignores letter case anyway.
std::string ResolveLetterCase(const std::string& path);

// Makes `folder` the current directory; false when it cannot.
bool EnterFolder(const std::string& folder);

// The file system below `gameRoot`, and the process start of this platform.
std::unique_ptr<FileSystem> MakeGameFileSystem(const std::string& gameRoot);

// The game folder: the current directory, opened once, so that it works however long its
// path is. Sets `gameRoot` to its full path as CurrentDirectory gives it. When the current
// directory cannot be named (it was removed), the file system holds no folder at all, so
// nothing is found in it; the root folder is never taken in its place.
std::unique_ptr<FileSystem> OpenCurrentGameFolder(std::string& gameRoot);
std::unique_ptr<ProcessStarter> MakeProcessStarter();

}  // namespace kolv2
