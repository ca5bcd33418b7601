# Release archives, built with CPack: what a player copies into the game's root folder, with the
# players' README.txt. The Windows build gives kolv2-<version>-windows-x86.zip, the Linux build
# kolv2-<version>-linux-x86_64.tar.gz (everything in its folder kolv2-<version>). scripts/package.sh builds the programs, runs CPack in both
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

# The Windows archive holds the files at its top, as they lie in the game's root folder (its
# players extract it there). The Linux archive unpacks into one folder of its own, named after
# the program and the version, so that "tar -xzf" in any folder spills nothing around it.
if(WIN32)
  set(kolv2_package_folder .)
else()
  set(kolv2_package_folder kolv2-${PROJECT_VERSION})
endif()
set(kolv2_programs kolv2-headless)
if(TARGET kolv2)
  list(PREPEND kolv2_programs kolv2)
endif()
install(TARGETS ${kolv2_programs} RUNTIME DESTINATION ${kolv2_package_folder})
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION ${kolv2_package_folder})
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icon.png DESTINATION ${kolv2_package_folder} RENAME kolv2.png)
  install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/add-menu-entry.sh DESTINATION ${kolv2_package_folder})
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
