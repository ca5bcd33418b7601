# Release archives, built with CPack: what a player copies into the game's root folder, with the
# players' README.txt. The Windows build gives kolv2-<version>-windows-x86.zip, the Linux build
# kolv2-<version>-linux-x86_64.tar.gz. scripts/package.sh builds the programs, runs CPack in both
# build trees and gathers the archives and their SHA256SUMS in dist/.

# Packaging takes the programs as they are built: installing must not build every test and
# benchmark first (scripts/package.sh builds exactly the programs it ships).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

if(WIN32)
  set(kolv2_readme_newlines CRLF)
  set(kolv2_package_system windows-x86)
else()
  set(kolv2_readme_newlines UNIX)
  set(kolv2_package_system linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY
               NEWLINE_STYLE ${kolv2_readme_newlines})

# Every file lies at the top of the archive, as it lies in the game's root folder.
set(kolv2_programs kolv2-headless)
if(TARGET kolv2)
  list(PREPEND kolv2_programs kolv2)
endif()
install(TARGETS ${kolv2_programs} RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION .)
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icon.png DESTINATION . RENAME kolv2.png)
  install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/add-menu-entry.sh DESTINATION .)
endif()

set(CPACK_PACKAGE_NAME kolv2)
set(CPACK_PACKAGE_VENDOR "Varrowmere 2.0")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Launcher of the Varrowmere 2.0 modification")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME kolv2-${PROJECT_VERSION}-${kolv2_package_system})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_SOURCE_GENERATOR "")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_STRIP_FILES ON)
endif()
include(CPack)
