/* Holds a file open without sharing, as a virus scanner or an indexer does, for a while:
     holdfile.exe FILE MILLISECONDS SIGNAL_FOLDER
   Once FILE is open it creates SIGNAL_FOLDER\held; once it has closed FILE again it creates
   SIGNAL_FOLDER\released. Exit status 0, or 1 when FILE could not be opened. */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

static void Signal(const wchar_t* folder, const wchar_t* name) {
  wchar_t path[32768];
  swprintf(path, 32768, L"%ls\\%ls", folder, name);
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    fputs("usage: holdfile.exe FILE MILLISECONDS SIGNAL_FOLDER\n", stderr);
    return 2;
  }
  HANDLE held = CreateFileW(argv[1], GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (held == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "holdfile: cannot open the file (error %lu)\n", (unsigned long)GetLastError());
    return 1;
  }
  Signal(argv[3], L"held");
  Sleep((DWORD)wcstoul(argv[2], NULL, 10));
  CloseHandle(held);
  Signal(argv[3], L"released");
  return 0;
}
