# SPDX-License-Identifier: MIT
# Installation and the Debian package. `cmake --install` puts in place the
# program (stripped in optimised builds), its compressed manual page, the
# bash completion and the copyright and changelog; `cpack -G DEB` packages
# the same tree, with the library dependencies found by dpkg-shlibdeps.
include(GNUInstallDirs)

option(QUILLMOOR_INSTALL_STRIP "Strip the installed program in Release, RelWithDebInfo and MinSizeRel builds" ON)
set(QUILLMOOR_MAINTAINER "" CACHE STRING
  "The Debian package's maintainer, as \"Name <address>\"; needed by cpack -G DEB")

find_program(GZIP_PROGRAM gzip REQUIRED)

# Files shipped compressed, as Debian wants them: best compression and no
# name or time stamp in the header, so a rebuild gives the same bytes.
function(quillmoor_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}.tmp
    COMMAND ${GZIP_PROGRAM} -9 -n -f ${output}.tmp
    COMMAND ${CMAKE_COMMAND} -E rename ${output}.tmp.gz ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

# The manual page carries the project version.
configure_file(doc/quillmoor.1.in ${CMAKE_CURRENT_BINARY_DIR}/generated/quillmoor.1 @ONLY)
quillmoor_gzip(${CMAKE_CURRENT_BINARY_DIR}/generated/quillmoor.1 ${CMAKE_CURRENT_BINARY_DIR}/generated/quillmoor.1.gz)

# The Debian changelog's latest entry names the package's version: the
# project's version and a Debian revision.
file(STRINGS debian/changelog quillmoor_changelog_top LIMIT_COUNT 1)
if(NOT quillmoor_changelog_top MATCHES "^quillmoor \\(([0-9.]+)-([0-9]+)\\) ")
  message(FATAL_ERROR "debian/changelog does not start with an entry \"quillmoor (VERSION-REVISION) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog's latest entry is for ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}: add an entry for it")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
quillmoor_gzip(${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog ${CMAKE_CURRENT_BINARY_DIR}/generated/changelog.Debian.gz)

add_custom_target(quillmoor_compressed_docs ALL DEPENDS
  ${CMAKE_CURRENT_BINARY_DIR}/generated/quillmoor.1.gz
  ${CMAKE_CURRENT_BINARY_DIR}/generated/changelog.Debian.gz)

# `cmake --install` strips the program of an optimised build unless told
# with --strip itself; the build tree keeps its debug information.
if(QUILLMOOR_INSTALL_STRIP)
  install(CODE [[
    if(NOT DEFINED CMAKE_INSTALL_DO_STRIP AND CMAKE_INSTALL_CONFIG_NAME MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
      set(CMAKE_INSTALL_DO_STRIP TRUE)
    endif()
  ]])
endif()
install(TARGETS quillmoor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/generated/quillmoor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES completion/quillmoor.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME quillmoor)
install(FILES debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quillmoor)
install(FILES debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/generated/changelog.Debian.gz README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME quillmoor)
set(CPACK_PACKAGE_VENDOR "The Quillmoor developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [[
Quillmoor opens a league of a football-management game (a league file,
which it only reads, and the player file of the same name), works out which
players no team's roster names, and lists the rookies and the free agents in
an 80 x 25 character-mode editor with keyboard and mouse. An edited player is
saved by rewriting his one record in place; no other byte changes.
.
--check, --list and --import work without a terminal, for scripts: a
summary of every problem found; a pool as CSV for a spreadsheet; and that
CSV, edited, imported back, every row checked before any record is written.]])
set(CPACK_PACKAGE_INSTALL_DIRECTORY quillmoor)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLMOOR_MAINTAINER}")
# Read by cpack itself: lets `cpack -D QUILLMOOR_MAINTAINER=...` name the
# maintainer too, and refuses a package without one.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/PackageMaintainer.cmake)
include(CPack)
