/* Stands in for the game in tests: appends to stub-game.log in its current folder what it was
   started with, one line each:
     the command line exactly as received
     show=N        (the show state asked for, or show=default when none was)
     cwd=FOLDER    (the current folder)
   then exits. All text is UTF-8. */
#include <stdio.h>
#include <windows.h>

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

  fclose(log);
  return 0;
}
