/* Stands in for the game in tests: appends to stub-game.log in its current folder what it was
   started with, one line each:
     the command line exactly as received
     show=N        (the show state asked for, or show=default when none was)
     cwd=FOLDER    (the current folder)
     std=I,O,E     (what its standard handles are: char for a device such as NUL, pipe, disk,
                   none, or unknown for a handle value that names nothing)
     handle=open   (or closed; only when KOLV2_STUB_HANDLE holds a handle value in decimal:
                   whether that value names a handle in this process)
   then exits. All text is UTF-8. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

static const char* HandleKind(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle == NULL || handle == INVALID_HANDLE_VALUE) return "none";
  switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR: return "char";
    case FILE_TYPE_PIPE: return "pipe";
    case FILE_TYPE_DISK: return "disk";
    default: return "unknown";
  }
}

static void WriteUtf8(FILE* out, const wchar_t* text) {
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
  if (length <= 1) return;
  char* bytes = (char*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)length);
  if (bytes == NULL) return;
  WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, length, NULL, NULL);
  fputs(bytes, out);
  HeapFree(GetProcessHeap(), 0, bytes);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  (void)instance;
  (void)previous;
  (void)commandLine;
  (void)show;
  FILE* log = _wfopen(L"stub-game.log", L"ab");
  if (log == NULL) return 1;

  WriteUtf8(log, GetCommandLineW());
  fputc('\n', log);

  STARTUPINFOW startup;
  GetStartupInfoW(&startup);
  if (startup.dwFlags & STARTF_USESHOWWINDOW) {
    fprintf(log, "show=%u\n", (unsigned)startup.wShowWindow);
  } else {
    fputs("show=default\n", log);
  }

  wchar_t folder[32768];
  DWORD length = GetCurrentDirectoryW(32768, folder);
  fputs("cwd=", log);
  if (length > 0 && length < 32768) WriteUtf8(log, folder);
  fputc('\n', log);

  fprintf(log, "std=%s,%s,%s\n", HandleKind(STD_INPUT_HANDLE), HandleKind(STD_OUTPUT_HANDLE),
          HandleKind(STD_ERROR_HANDLE));
  char value[32];
  if (GetEnvironmentVariableA("KOLV2_STUB_HANDLE", value, sizeof(value)) > 0) {
    DWORD flags = 0;
    HANDLE handle = (HANDLE)(ULONG_PTR)strtoul(value, NULL, 10);
    fprintf(log, "handle=%s\n", GetHandleInformation(handle, &flags) ? "open" : "closed");
  }

  fclose(log);
  return 0;
}
