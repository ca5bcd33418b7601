# Cross build for 32-bit Windows with Debian's MinGW-w64 (win32 thread flavour), tests run
# under Wine through tests/wine/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(KOLV2_MINGW_TRIPLE i686-w64-mingw32)
# The -win32 names pick the native-threads runtime whatever the alternatives point at: it needs
# no winpthread DLL and links fully static.
set(CMAKE_C_COMPILER ${KOLV2_MINGW_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${KOLV2_MINGW_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER ${KOLV2_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${KOLV2_MINGW_TRIPLE}-gcc-ar-win32 CACHE FILEPATH "")
set(CMAKE_RANLIB ${KOLV2_MINGW_TRIPLE}-gcc-ranlib-win32 CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${KOLV2_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: the .exe runs on a bare Windows (and under Wine) without MinGW DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Unicode Win32 API by default (the W functions).
set(CMAKE_C_FLAGS_INIT "-DUNICODE -D_UNICODE")
set(CMAKE_CXX_FLAGS_INIT "-DUNICODE -D_UNICODE")

# ctest runs the test programs under Wine.
get_filename_component(KOLV2_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/wine-run.sh ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KOLV2_WINE_RUN})
