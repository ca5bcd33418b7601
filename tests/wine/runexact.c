/* Starts a program with a command line given verbatim, as the shell's "runas" request does:
     runexact.exe FOLDER COMMAND_LINE
   runs COMMAND_LINE (the program's path first) in FOLDER and waits for it. Exit status: the
   program's, or 127 when it could not be started. */
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    fputs("usage: runexact.exe FOLDER COMMAND_LINE\n", stderr);
    return 2;
  }
  STARTUPINFOW startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessW(NULL, argv[2], NULL, NULL, FALSE, 0, NULL, argv[1], &startup, &process)) {
    fprintf(stderr, "runexact: cannot start (error %lu)\n", (unsigned long)GetLastError());
    return 127;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 127;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return (int)status;
}
